// korvel-cli list: the window's rows in three formats, every unreadable
// letter told, and the mail directory found as the window finds it.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <filesystem>

#include "cli_run.h"
#include "letters_fixture.h"
#include "mailstore/mail_directory.h"
#include "mailstore/typed_path.h"
#include "support/doubles.h"
#include "ui/message_list_model.h"

using namespace korvel;
using namespace korvel::test;

// Runs the list command on small mail directories and compares exit status and output with fixed
// rows or, in one test, with the rows of the window's own model. Qt Test calls a slot once for
// each row of the table filled by the slot of the same name ending in _data, and QFETCH finds a
// column by name and type, so the two must agree. The directories are made inside the test slots,
// so no state passes between rows or tests. Terminal width, saved settings and Wine prefix are set
// in a CliPlace for RunCliIn; tests without them use RunCliOn.
class TestCliList : public QObject {
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void tsvIsTheWindowsRows();
    void jsonCarriesTheTexts();
    void rowsFitTheTerminal_data();
    void rowsFitTheTerminal();
    void findsTheMailDirectory_data();
    void findsTheMailDirectory();
    void driveThroughTheWinePrefix();
};

// Here out is the whole of standard output, line by line, while err is a part of standard error,
// or empty where nothing may be written there. A command line that is refused gives status 2 and
// no output lines.
void TestCliList::rows_data() {
    QTest::addColumn<Letters>("letters");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("out");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    // The short form of Letter leaves the date to the fixture, and the rows below expect it as
    // "Dec 14, 2026 05:12". The weekday is not listed: "Mon Dec 14, 2026 09:40" comes out as "Dec
    // 14, 2026 09:40".
    const QByteArray a = Letter("Aldric", "Harbour");
    const QByteArray b = Letter("Ysolde Marrow", "Re: Harbour", "Mon Dec 14, 2026 09:40");
    // The letters are written as 3, 1, 2 to show that the rows are sorted by number. A column is
    // as wide as its longest cell, plus two spaces: "Ysolde Marrow" has 13 characters, so "Aldric"
    // with 6 is followed by 7 + 2 = 9 spaces.
    QTest::newRow("list order, aligned")
        << Letters{{"0003.msg", b}, {"0001.msg", a}, {"0002.msg", b}} << QStringList{}
        << QStringList{"0001  Aldric         Harbour      Dec 14, 2026 05:12",
                       "0002  Ysolde Marrow  Re: Harbour  Dec 14, 2026 09:40",
                       "0003  Ysolde Marrow  Re: Harbour  Dec 14, 2026 09:40"}
        << 0 << QString();
    QTest::newRow("tab-separated, with the file")
        << Letters{{"0001.msg", a}} << QStringList{"--tsv"}
        << QStringList{"0001\tAldric\tHarbour\tDec 14, 2026 05:12\t0001.msg"} << 0 << QString();
    // The bytes E9 and 80 stand in the letter as Windows-1252 and must come out as é and €. Read
    // as Latin-1, 80 would be a control character instead of the euro sign.
    QTest::newRow("Windows-1252")
        << Letters{{"0006.msg", Letter("S\xE9verine", "Caf\xE9 \x80 5")}} << QStringList{"--tsv"}
        << QStringList{u"0006\tSéverine\tCafé € 5\tDec 14, 2026 05:12\t0006.msg"_qs} << 0
        << QString();
    // (Letters that share a number come in the order the directory lists
    // them, as in the window: tsvIsTheWindowsRows.)
    QTest::newRow("10000 on")
        << Letters{{"0999.msg", a}, {"10000.msg", b}} << QStringList{"--tsv"}
        << QStringList{"0999\tAldric\tHarbour\tDec 14, 2026 05:12\t0999.msg",
                       "1000\tYsolde Marrow\tRe: Harbour\tDec 14, 2026 09:40\t10000.msg"}
        << 0 << QString();
    QTest::newRow("controls shown, never sent")
        << Letters{{"0001.msg", Letter("Al\tdric\x1B[2J", "x")}} << QStringList{"--tsv"}
        << QStringList{"0001\tAl^Idric^[[2J\tx\tDec 14, 2026 05:12\t0001.msg"} << 0 << QString();
    QTest::newRow("a date with a NUL ends there")
        << Letters{{"0001.msg", Letter("A", "B", B("Mon Dec 14\0 2026"))}} << QStringList{"--tsv"}
        << QStringList{"0001\tA\tB\tDec 14\t0001.msg"} << 0 << QString();
    // An empty directory still gives a JSON document, the empty array, and status 0, so a script
    // can parse the output without a special case.
    QTest::newRow("no letters") << Letters{} << QStringList{"--json"} << QStringList{"[]"} << 0
                                << QString();
    QTest::newRow("two formats") << Letters{} << QStringList{"--tsv", "--json"} << QStringList{}
                                 << 2 << "--tsv and --json exclude each other";
    QTest::newRow("an argument") << Letters{} << QStringList{"0001"} << QStringList{} << 2
                                 << "list takes no arguments";
}

void TestCliList::rows() {
    QFETCH(Letters, letters);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, out);
    QFETCH(int, status);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, letters);
    const CliRun run = RunCliOn(mail.Path(), QStringList{"list"} + arguments);
    QCOMPARE(Lines(run.out), out);
    QCOMPARE(run.status, status);
    // An expected error is looked for inside standard error, because other text, such as a usage
    // line, may stand around it. Without one, standard error has to be empty, so a stray warning
    // fails the row.
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    else
        QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
}

// The rows of a directory with odd letters are the window's rows, and an
// unreadable letter, which stops the window's list, is told and left out.
void TestCliList::tsvIsTheWindowsRows() {
    MailFixture mail;
    QVERIFY(mail.IsValid());
    // Names and contents at the edges: an extension in capitals, a letter among the digits, a name
    // longer than four characters, a file with one unfinished line, an empty file and texts of 80
    // characters. No row is spelled out here; what counts is that both programs make the same of
    // them.
    WriteLetters(mail, {{"0042.msg", Letter("Ilse", "Grain")},
                        {"0a17.MSG", Letter("Brannoc", "Upper case")},
                        {"0001a.msg", Letter("\xC6lfwine", "Sh\xE6red")},
                        {"0001.msg", "From: short\r"},
                        {"7.msg", ""},
                        {"10000.msg", Letter("Ten", "Thousand")},
                        {"0005.msg", Letter(QByteArray(80, 'x'), QByteArray(80, 'y'))}});
    QVERIFY(MakeDirectoryWithAMessage(mail.PathOf("0009.msg")));

    const CliRun run = RunCliOn(mail.Path(), {"list", "--tsv"});
    // Status 1 tells a script that the list is incomplete, although the readable letters are still
    // printed.
    QCOMPARE(run.status, 1);
    QCOMPARE(Lines(run.err), QStringList{"korvel-cli: 0009.msg: a directory, not a letter"});

    // The window, without the unreadable entry (which ends its list).
    QVERIFY(std::filesystem::remove_all(FsPath(mail.PathOf("0009.msg"))) > 0);
    // The window's side without a window: the path text is held in memory, the scan runs on it,
    // and the rows are then read from the model. The text has to be set before the scan.
    MemoryPathText path;
    MessageListModel model;
    MailDirectory directory(path, model, mail.Path());
    path.SetText(mail.Path());
    directory.ScanMailDirectory();
    QStringList window;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < MessageListModel::ColumnCount; ++column)
            cells << model.index(row, column).data().toString();
        // The file name is not one of the model's columns, so it is taken from the row itself and
        // added as the last cell, where --tsv puts it.
        cells << QString::fromStdString(std::string(model.Row(row).FileName));
        window << cells.join(u'\t');
    }
    // The lists are compared in order, so the command must agree with the window on the sequence
    // of the rows as well as on their texts.
    QCOMPARE(Lines(run.out), window);
}

void TestCliList::jsonCarriesTheTexts() {
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, {{"0002.msg", Letter("Al\tdric \"the\" \xE9", "Sub\\ject")}});
    const CliRun run = RunCliOn(mail.Path(), {"list", "--json"});
    QCOMPARE(run.status, 0);
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(run.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject expected{{"number", "0002"},
                               {"from", u"Al\tdric \"the\" é"_qs},
                               {"subject", "Sub\\ject"},
                               {"date", "Dec 14, 2026 05:12"},
                               {"file", "0002.msg"}};
    // An array that holds exactly one object with these five keys; a further key or a second row
    // would fail.
    QCOMPARE(json.array(), QJsonArray{expected});
}

void TestCliList::rowsFitTheTerminal_data() {
    QTest::addColumn<int>("columns");  // of the terminal; 0: a pipe
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("out");

    // 4 + 2 + 13 + 2 + 24 + 2 + 18 = 65 columns wide.
    QTest::newRow("wide enough: as on a pipe")
        << 65 << QStringList{}
        << QStringList{"0001  Aldric         The harbour master's tax  Dec 14, 2026 05:12",
                       "0002  Ysolde Marrow  Re: Harbour               Dec 14, 2026 09:40"};
    // The rows are 65 - 60 = 5 columns too wide, so the subject column goes from 24 to 19: 18
    // characters of the text and the ellipsis. "Re: Harbour" fits and is only padded less.
    QTest::newRow("the subject shrinks first")
        << 60 << QStringList{}
        << QStringList{u"0001  Aldric         The harbour master…  Dec 14, 2026 05:12"_qs,
                       "0002  Ysolde Marrow  Re: Harbour          Dec 14, 2026 09:40"};
    // Now 65 - 48 = 17 columns have to go. The subject gives 14 and stops at 10, and the sender
    // gives the other 3, from 13 to 10.
    QTest::newRow("then the sender")
        << 48 << QStringList{}
        << QStringList{u"0001  Aldric      The harbo…  Dec 14, 2026 05:12"_qs,
                       u"0002  Ysolde Ma…  Re: Harbo…  Dec 14, 2026 09:40"_qs};
    // The sender stops at 8 and the subject at 10, so the row stays 4 + 2 + 8 + 2 + 10 + 2 + 18 =
    // 46 columns wide even on a terminal of 20.
    QTest::newRow("the number and the date never")
        << 20 << QStringList{}
        << QStringList{u"0001  Aldric    The harbo…  Dec 14, 2026 05:12"_qs,
                       u"0002  Ysolde …  Re: Harbo…  Dec 14, 2026 09:40"_qs};
    QTest::newRow("a pipe: whole") << 0 << QStringList{}
                                   << QStringList{
                                          "0001  Aldric         The harbour master's tax  "
                                          "Dec 14, 2026 05:12",
                                          "0002  Ysolde Marrow  Re: Harbour               "
                                          "Dec 14, 2026 09:40"};
    // The width is ignored for --tsv, since a script needs the whole texts.
    QTest::newRow("--tsv: whole")
        << 20 << QStringList{"--tsv"}
        << QStringList{"0001\tAldric\tThe harbour master's tax\tDec 14, 2026 05:12\t0001.msg",
                       "0002\tYsolde Marrow\tRe: Harbour\tDec 14, 2026 09:40\t0002.msg"};
}

// On a terminal the plain rows fit its width, each one screen line.
void TestCliList::rowsFitTheTerminal() {
    QFETCH(int, columns);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, out);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail,
                 {{"0001.msg", Letter("Aldric", "The harbour master's tax")},
                  {"0002.msg", Letter("Ysolde Marrow", "Re: Harbour", "Mon Dec 14, 2026 09:40")}});
    CliPlace place;
    place.start = mail.Path();
    place.columns = columns;
    const CliRun run = RunCliIn(
        place, QStringList{"--dir", QString::fromStdString(mail.Path()), "list"} + arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(Lines(run.out), out);
}

// The order of the sources: --dir, then the settings file of the working directory, then that of
// the menu, then the default path. Where two sources are given they name different directories, so
// the result shows which one was taken.
void TestCliList::findsTheMailDirectory_data() {
    QTest::addColumn<bool>("giveDir");  // --dir names the mail directory
    QTest::addColumn<QString>(
        "savedHere");  // KORVEL.INI of the working directory: "mail", "other" or none
    QTest::addColumn<QString>("savedInMenu");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    QTest::newRow("--dir before what is saved") << true << "other"
                                                << "other" << 0 << QString();
    QTest::newRow("KORVEL.INI here") << false << "mail"
                                     << "other" << 0 << QString();
    QTest::newRow("KORVEL.INI of the menu") << false << QString() << "mail" << 0 << QString();
    // The menu's file names a directory that would work, yet the command has to fail: the first
    // saved path found is final, and a bad one is not passed over for the next.
    QTest::newRow("a saved directory that is missing")
        << false << "missing"
        << "mail" << 1 << "cannot open the mail directory";
    QTest::newRow("nothing saved: the default path")
        << false << QString() << QString() << 1 << "C:\\MERIDIAN\\MAIL\\";
}

void TestCliList::findsTheMailDirectory() {
    QFETCH(bool, giveDir);
    QFETCH(QString, savedHere);
    QFETCH(QString, savedInMenu);
    QFETCH(int, status);
    QFETCH(QString, err);
    MailFixture root;
    QVERIFY(root.IsValid());
    // "missing" and "no-prefix" are used below but not made here, because their rows and the
    // prefix setting depend on their absence.
    for (const char* folder : {"mail", "other", "start", "menu"})
        MakeDirectory(root.PathOf(folder));
    // The one letter lies in "mail", so a run that took "other" would list nothing and fail the
    // comparison.
    WriteBytes(JoinPath(root.PathOf("mail"), "0001.msg"), S(Letter("Aldric", "Found")));
    // An empty name writes no settings file at all, which is the case of nothing saved.
    const auto save = [&](const char* place, const QString& which) {
        if (!which.isEmpty())
            WriteBytes(JoinPath(root.PathOf(place), "korvel.ini"),
                       root.PathOf(which.toStdString()) + "\r\n");
    };
    save("start", savedHere);
    save("menu", savedInMenu);

    CliPlace place;
    place.start = root.PathOf("start");
    place.menuSettings = root.PathOf("menu");
    // A prefix that does not exist keeps the default drive path from being looked up in a Wine
    // prefix of the user who runs the test.
    place.winePrefix = root.PathOf("no-prefix");
    QStringList arguments;
    if (giveDir) arguments << "--dir" << QString::fromStdString(root.PathOf("mail"));
    const CliRun run = RunCliIn(place, arguments << "list"
                                                 << "--tsv");
    QCOMPARE(run.status, status);
    if (status == 0)
        QCOMPARE(Lines(run.out), QStringList{"0001\tAldric\tFound\tDec 14, 2026 05:12\t0001.msg"});
    QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
}

// A drive path names a directory of the Wine prefix, where drives live in
// one.
void TestCliList::driveThroughTheWinePrefix() {
    MailFixture root;
    QVERIFY(root.IsValid());
    const std::string prefix = root.PathOf("prefix");
    // If a drive path comes back unchanged, the system handles drives itself and no prefix takes
    // part, so there is nothing to test.
    if (ResolveTypedPath("C:\\MAIL", prefix) == std::optional<std::string>("C:\\MAIL"))
        QSKIP("drive paths are the system's own here");
    // Parents come before their children, as each call makes one folder. The folder drive_c lies
    // beside the prefix, not in it, so the link made next is the way to it.
    for (const char* folder :
         {"prefix", "prefix/dosdevices", "drive_c", "drive_c/Meridian", "drive_c/Meridian/Mail"})
        MakeDirectory(root.PathOf(folder));
    std::filesystem::create_directory_symlink(FsPath(root.PathOf("drive_c")),
                                              FsPath(root.PathOf("prefix/dosdevices/c:")));
    WriteBytes(root.PathOf("drive_c/Meridian/Mail/0001.msg"), S(Letter("Aldric", "Wine")));
    CliPlace place;
    place.start = root.Path();
    place.winePrefix = prefix;
    // The path is typed in capitals with backslashes and one at the end, while the folders are
    // named Meridian and Mail: the lookup must bridge both the separators and the case.
    const CliRun run = RunCliIn(place, {"--dir", "C:\\MERIDIAN\\MAIL\\", "list"});
    QCOMPARE(run.status, 0);
    QCOMPARE(Lines(run.out), QStringList{"0001  Aldric  Wine  Dec 14, 2026 05:12"});
}

// Only a QCoreApplication is made, so the test runs without a display. The moc file is included
// because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestCliList)
#include "tst_cli_list.moc"
