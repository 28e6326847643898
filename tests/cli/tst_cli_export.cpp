// korvel-cli export: the letters written as mail and read back by other
// programs (Python's mail parser, mblaze), as text files, and never half
// written.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimeZone>

#include <filesystem>

#include "cli_run.h"
#include "letters_fixture.h"
#include "mail_read_back.h"
#include "tst_cli_export.h"

using namespace korvel;
using namespace korvel::test;

namespace korvel::test {

// Exports a small set of awkward letters and checks the result with independent readers, the
// folder's entries and the command's own messages. init() writes these letters into one temporary
// folder and keeps a second one for output; Export() runs the command on the first and starts it
// in the second. The tables of targets() and refusals() carry functions that prepare the output
// folder before the run and inspect it afterwards. The letters bring Latin-1 text, lines starting
// with "From ", a missing header block, quotes in a name, an unreadable date, a subject that looks
// encoded and an overlong line.
Letters ExportedLetters() {
    return {
        {"0001.msg", Letter("Aldric Thornwood", "Welcome to the Ember Coast")},
        {"0006.msg",
         Letter("S\xE9verine d'Aubrac", "Caf\xE9 au lait \xE0 la taverne", "Fri Dec 18, 2026 10:45",
                "From the harbour,\r\n>From me\r\n\xE9t\xE9\r\n")},
        {"0007.msg", "no header block here\r\nsecond line\r\n"},
        {"0008.msg", Letter("Harbour \"Watch\"", "Storm", "Mon sometime soon")},
        {"0009.msg", Letter("Quartermaster Brede", "=?utf-8?q?not_a_word?=",
                            "Mon Dec 14, 2026 05:12", QByteArray(1200, 'w') + " \xE9\r\n")},
    };
}

}  // namespace korvel::test

namespace {

// The file must be open for setFileTime() to work, and ReadWrite opens it without emptying it.
void SetModified(const std::string& path, std::int64_t seconds) {
    QFile file(PathAsText(path));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC),
                             QFileDevice::FileModificationTime));
}

}  // namespace

// Qt Test calls this before each test row, so no row sees the files of another.
void TestCliExport::init() {
    mail_ = std::make_unique<MailFixture>();
    out_ = std::make_unique<MailFixture>();
    QVERIFY(mail_->IsValid() && out_->IsValid());
    // The letters come first and their times after, since writing a file sets its modification
    // time anew.
    WriteLetters(*mail_, ExportedLetters());
    // 2027-01-15 08:00 UTC: the date of the letters without one.
    SetModified(mail_->PathOf("0007.msg"), 1'800'000'000);
    SetModified(mail_->PathOf("0008.msg"), 1'800'000'000);
}

void TestCliExport::cleanup() {
    mail_.reset();
    out_.reset();
}

// The output folder is where the command starts, so a relative target such as "old.mbox" lands in
// it.
CliRun TestCliExport::Export(const QStringList& arguments) const {
    return RunCliOn(mail_->Path(), QStringList{"export"} + arguments, out_->Path());
}

// The kind serves twice: with "--" in front it is the command's option, and ReadBack() takes it to
// choose how to read the target.
void TestCliExport::mailReadBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("mbox") << "mbox";
    QTest::newRow("Maildir") << "maildir";
}

// Every header, name, subject, date and body as another parser reads them,
// with no defect, one message per letter, in list order.
void TestCliExport::mailReadBack() {
    QFETCH(QString, kind);
    const std::string target = out_->PathOf(kind == u"mbox" ? "letters.mbox" : "Mail");
    const CliRun run = Export({"--" + kind, QString::fromStdString(target)});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, "5 letters exported to " + QByteArray::fromStdString(target) + "\n");
    const QJsonArray messages = ReadBack(kind, target);
    // An empty result is taken to mean that Python is missing. The status and the summary line
    // have been checked by then, so a skip loses only the reading back.
    if (messages.isEmpty()) QSKIP("Python's mail parser is not here");
    QCOMPARE(messages.size(), 5);
    const auto message = [&](int i) { return messages.at(i).toObject(); };
    for (int i = 0; i < 5; ++i) QCOMPARE(message(i)["defects"].toArray(), QJsonArray{});

    // Messages are found by position: index 0 is 0001.msg, index 1 is 0006.msg, and so on to index
    // 4 for 0009.msg.
    const QJsonObject aldric = message(0);
    QCOMPARE(aldric["from"].toObject()["name"].toString(), QString("Aldric Thornwood"));
    QCOMPARE(aldric["from"].toObject()["address"].toString(),
             QString("aldric.thornwood@meridian.invalid"));
    QCOMPARE(aldric["to"].toObject()["name"].toString(), QString("Ysolde Marrow"));
    QCOMPARE(aldric["subject"].toString(), QString("Welcome to the Ember Coast"));
    QCOMPARE(aldric["date"].toString(),
             QString("2026-12-14T05:12:00+01:00"));  // TZ is Europe/Berlin here
    QCOMPARE(aldric["file"].toString(), QString("0001.msg"));
    QCOMPARE(aldric["charset"].toString(), QString("utf-8"));
    QCOMPARE(aldric["body"].toString(), QString("Body text.\n"));

    // The address is made from the name: "Séverine d'Aubrac" loses its accent and capitals, and
    // the space and the apostrophe become dots. In the mbox "From the harbour," gains one ">" and
    // ">From me" becomes ">>From me"; the parser does not take the quoting off, so the expected
    // body shows it. The letter's Latin-1 bytes and CRLF line ends come back as plain text with
    // "\n".
    const QJsonObject severine = message(1);
    QCOMPARE(severine["from"].toObject()["name"].toString(), u"Séverine d'Aubrac"_qs);
    QCOMPARE(severine["from"].toObject()["address"].toString(),
             QString("severine.d.aubrac@meridian.invalid"));
    QCOMPARE(severine["subject"].toString(), u"Café au lait à la taverne"_qs);
    QCOMPARE(severine["date"].toString(), QString("2026-12-18T10:45:00+01:00"));
    // mboxrd quotes "From " lines; a Maildir keeps them.
    QCOMPARE(severine["body"].toString(), kind == u"mbox"
                                              ? u">From the harbour,\n>>From me\nété\n"_qs
                                              : u"From the harbour,\n>From me\nété\n"_qs);

    // 0007.msg has no header block, so no recipient is known and the subject is empty. The seventh
    // character of "no header block here" is the "d" of "header", which leaves "der block here"
    // and from it the address der.block.here. The whole text, first line included, is still the
    // body.
    const QJsonObject plain = message(2);
    QVERIFY(plain["to"].isNull());
    // The sender is the one the list shows: line 1 from its seventh character.
    QCOMPARE(plain["from"].toObject()["address"].toString(),
             QString("der.block.here@meridian.invalid"));
    QCOMPARE(plain["subject"].toString(), QString());
    QCOMPARE(plain["body"].toString(), QString("no header block here\nsecond line\n"));

    const QJsonObject watch = message(3);
    QCOMPARE(watch["from"].toObject()["name"].toString(), QString("Harbour \"Watch\""));
    // "Mon sometime soon" cannot be read as a date, so the time set in init() stands in: 08:00 UTC
    // is 09:00 in Berlin in January.
    QCOMPARE(watch["date"].toString(), QString("2027-01-15T09:00:00+01:00"));  // the file's time

    // A line longer than mail allows comes back whole; a subject that looks
    // like an encoded word stays what it says.
    const QJsonObject brede = message(4);
    QCOMPARE(brede["subject"].toString(), QString("=?utf-8?q?not_a_word?="));
    // The 1200 letters exceed the 998 characters that a mail line may have, and the "é" after them
    // is not ASCII, so the line cannot go out as it stands and must still be read back unbroken.
    QCOMPARE(brede["body"].toString(), QString(1200, u'w') + u" é\n"_qs);

    // The same letter keeps its Message-ID on the next export.
    const std::string again = out_->PathOf("again");
    // The second export goes to another target and holds this one letter, hence index 0. An ID
    // drawn from the clock, from chance or from the target's name would differ here.
    QCOMPARE(Export({"--" + kind, QString::fromStdString(again), "0001"}).status, 0);
    QCOMPARE(ReadBack(kind, again).at(0).toObject()["message_id"], aldric["message_id"]);
    QVERIFY(aldric["message_id"].toString().endsWith(".korvel@meridian.invalid>"));
}

// mblaze lists the Maildir with every sender, subject and date; exporting
// again replaces the files, and they are in cur/, seen.
void TestCliExport::maildirListedByAMailTool() {
    const std::string maildir = out_->PathOf("Mail");
    const std::string cur = JoinPath(maildir, "cur");
    QCOMPARE(Export({"--maildir", QString::fromStdString(maildir)}).status, 0);
    // The separator is asked for instead of written as ":", which Windows does not allow in file
    // names.
    const QString separator = QChar::fromLatin1(MaildirInfoSeparator());
    const QString seen = separator + "2,S";
    const QStringList first = EntryNames(cur);
    QCOMPARE(first.size(), 5);
    for (const QString& name : first) QVERIFY2(name.endsWith(seen), qPrintable(name));
    // A mail program flags one (":2,S" becomes ":2,FS") and moves another
    // back into new/: exported again, each is replaced where it is, under
    // its name, rather than copied.
    const QString flagged = first.at(0).chopped(seen.size()) + separator + "2,FS";
    // A message in new/ has no flags yet, so its name is the unique part alone, without the
    // separator and "2,S".
    const QString unseen = first.at(1).chopped(seen.size());
    std::filesystem::rename(FsPath(JoinPath(cur, first.at(0).toStdString())),
                            FsPath(JoinPath(cur, flagged.toStdString())));
    std::filesystem::rename(FsPath(JoinPath(cur, first.at(1).toStdString())),
                            FsPath(JoinPath(JoinPath(maildir, "new"), unseen.toStdString())));
    // With other content in the file, the check for "From: " below can pass only if the export
    // really wrote it again.
    WriteBytes(JoinPath(cur, flagged.toStdString()), "changed by the test");
    QCOMPARE(Export({"--maildir", QString::fromStdString(maildir)}).status, 0);
    // The flagged file keeps its place at the front, as only the end of its name changed;
    // first.mid(2) is the three files nobody touched. A copy under the old name would show up as
    // an extra entry.
    QCOMPARE(EntryNames(cur), (QStringList{flagged} + first.mid(2)));
    QCOMPARE(EntryNames(JoinPath(maildir, "new")), QStringList{unseen});
    // Messages are built in tmp/ and moved from there, so anything still in it would be a leftover
    // of an export.
    QCOMPARE(EntryNames(JoinPath(maildir, "tmp")), QStringList{});
    QVERIFY(ReadBytes(JoinPath(cur, flagged.toStdString())).starts_with("From: "));

    const QString mlist = QStandardPaths::findExecutable(QStringLiteral("mlist"));
    const QString mscan = QStandardPaths::findExecutable(QStringLiteral("mscan"));
    // Everything above holds without mblaze, so the skip comes only here.
    if (mlist.isEmpty() || mscan.isEmpty()) QSKIP("mblaze is not here");
    QProcess list;
    QProcess scan;
    // mlist names the message files and mscan reads those names from its standard input. The two
    // processes must be joined before either is started.
    list.setStandardOutputProcess(&scan);
    list.start(mlist, {PathAsText(maildir)});
    // The widths are larger than any sender or subject here, so nothing is cut; the padding they
    // add is trimmed off below. The "|" does not occur in the letters and so separates the columns
    // reliably.
    scan.start(mscan, {QStringLiteral("-f"), QStringLiteral("%200f|%200s|%19D")});
    QVERIFY(list.waitForFinished(30000) && scan.waitForFinished(30000));
    QStringList lines;
    for (const QString& line : Lines(scan.readAllStandardOutput())) {
        QStringList parts = line.split(u'|');
        for (QString& part : parts) part = part.trimmed();
        lines << parts.join(u'|');
    }
    // mlist need not follow the order of the letters, so the lines are sorted. The comparison is
    // by character code, which puts "der block here" after the names with a capital.
    lines.sort();
    QCOMPARE(lines,
             (QStringList{"Aldric Thornwood|Welcome to the Ember Coast|2026-12-14 05:12:00",
                          "Harbour \"Watch\"|Storm|2027-01-15 09:00:00",
                          "Quartermaster Brede|=?utf-8?q?not_a_word?=|2026-12-14 05:12:00",
                          u"Séverine d'Aubrac|Café au lait à la taverne|2026-12-18 10:45:00"_qs,
                          "der block here||2027-01-15 09:00:00"}));
}

namespace {

// What stands in the output folder `out` before an export: none of these
// where a row puts nothing there.
bool AnOldMbox(const std::string& out) {
    // The content is no valid mbox, only a mark by which a later check can tell whether the file
    // was replaced. The result is true because the column's type wants a bool, which the tests
    // verify before they go on.
    WriteBytes(JoinPath(out, "old.mbox"), "old");
    return true;
}

// The old mbox beside the folder shows that a failed export to one target leaves its neighbours
// alone.
bool AFolderAndAnOldMbox(const std::string& out) {
    MakeDirectory(JoinPath(out, "folder"));
    return AnOldMbox(out);
}

// For rows whose expected list of entries already says it all.
void NothingMore(const std::string&) {}

void OldMboxKept(const std::string& out) { QCOMPARE(ReadBytes(JoinPath(out, "old.mbox")), "old"); }

// Each exported letter has one X-Korvel-File header, so five of them mean five letters. The "\n"
// in front counts the name only at the start of a line, not inside other text.
void OldMboxReplaced(const std::string& out) {
    const std::string mbox = JoinPath(out, "old.mbox");
    QCOMPARE(QByteArray::fromStdString(ReadBytes(mbox)).count("\nX-Korvel-File: "), 5);
    // Python's parser, where it is here (not under Wine).
    if (!ReadBack("mbox", mbox).isEmpty()) QCOMPARE(FilesReadBack("mbox", mbox).size(), 5);
}

// The arguments "6" and "0001.msg" show that a number and a file name both find their letter. The
// text is UTF-8 with "\n" line ends, keeps the date as the letter words it, and leaves ">From me"
// as it is, since only an mbox needs the quoting.
void TwoTextFiles(const std::string& out) {
    const std::string text = JoinPath(out, "text");
    QCOMPARE(EntryNames(text), (QStringList{"0001.txt", "0006.txt"}));
    QCOMPARE(ReadBytes(JoinPath(text, "0006.txt")),
             S(u"From: Séverine d'Aubrac\nTo: Ysolde Marrow\nSubject: Café au lait à la "
               "taverne\nDate: Fri Dec 18, 2026 10:45\n"
               "------------------------------------------------------------\n"
               "From the harbour,\n>From me\nété\n"_qs.toUtf8()));
}

}  // namespace

void TestCliExport::targets_data() {
    QTest::addColumn<MakeEntry>("before");  // what stands in the output folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QStringList>("written");  // the output folder's entries afterwards
    QTest::addColumn<Check>("check");

    // A function must be wrapped in MakeEntry or Check, because Qt Test wants the value's type to
    // be exactly that of the column.
    QTest::newRow("text files") << MakeEntry(MakeNothing)
                                << QStringList{"--text", "text", "6", "0001.msg"} << 0 << QString()
                                << QStringList{"text"} << Check(TwoTextFiles);
    QTest::newRow("an mbox that is there")
        << MakeEntry(AnOldMbox) << QStringList{"--mbox", "old.mbox"} << 1
        << "old.mbox: File exists (give --force" << QStringList{"old.mbox"} << Check(OldMboxKept);
    QTest::newRow("--force replaces it")
        << MakeEntry(AnOldMbox) << QStringList{"--mbox", "old.mbox", "--force"} << 0 << QString()
        << QStringList{"old.mbox"} << Check(OldMboxReplaced);
    // Status 1 stands for an export that failed, 2 in the rows below for a command line that makes
    // no sense and touches nothing.
    QTest::newRow("an mbox that is a folder")
        << MakeEntry(AFolderAndAnOldMbox) << QStringList{"--mbox", "folder"} << 1
        << "folder: File access denied" << QStringList{"folder", "old.mbox"} << Check(OldMboxKept);
    QTest::newRow("no target") << MakeEntry(MakeNothing) << QStringList{} << 2
                               << "give one of --mbox FILE" << QStringList{} << Check(NothingMore);
    QTest::newRow("two targets") << MakeEntry(MakeNothing)
                                 << QStringList{"--mbox", "a", "--text", "b"} << 2
                                 << "give one of --mbox FILE" << QStringList{}
                                 << Check(NothingMore);
}

void TestCliExport::targets() {
    QFETCH(MakeEntry, before);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QStringList, written);
    QFETCH(Check, check);
    QVERIFY(before(out_->Path()));
    const CliRun run = Export(arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
    // Comparing the full list also catches temporary files left beside the target.
    QCOMPARE(EntryNames(out_->Path()), written);
    check(out_->Path());
}

void TestCliExport::refusals_data() {
    QTest::addColumn<MakeEntry>("before");  // what stands in the output folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");  // all of standard error, "@" for the output folder
    QTest::addColumn<QString>("out");  // all of standard output
    QTest::addColumn<Check>("check");

    // Only the file in the way is refused: 0001.txt is still written next to it. The summary line
    // is missing as the export was not complete.
    QTest::newRow("a text file that is there")
        << MakeEntry([](const std::string& out) {
               MakeDirectory(JoinPath(out, "text"));
               WriteBytes(JoinPath(out, "text/0006.txt"), "old");
               return true;
           })
        << QStringList{"--text", "text", "1", "6"} << 1
        << "korvel-cli: @/text/0006.txt: File exists (give --force to replace it)\n"
        << QString() << Check([](const std::string& out) {
               QCOMPARE(EntryNames(JoinPath(out, "text")), (QStringList{"0001.txt", "0006.txt"}));
               QCOMPARE(ReadBytes(JoinPath(out, "text/0006.txt")), "old");
           });
    // Letter 1 exists and could be exported, but replacing the old mbox with a part of what was
    // asked for would lose data, so one bad name keeps the whole file. The bad name is reported
    // before the reason.
    QTest::newRow("--force with a name that names no letter")
        << MakeEntry(AnOldMbox) << QStringList{"--mbox", "old.mbox", "--force", "1", "99"} << 1
        << "korvel-cli: 99: no such letter\nkorvel-cli: @/old.mbox: left as it was, as not "
           "every letter named could be exported\n"
        << QString() << Check(OldMboxKept);
    QTest::newRow("--force with no letter found")
        << MakeEntry(AnOldMbox) << QStringList{"--mbox", "old.mbox", "--force", "98", "99"} << 1
        << "korvel-cli: 98: no such letter\nkorvel-cli: 99: no such letter\nkorvel-cli: "
           "@/old.mbox: left as it was, as not every letter named could be exported\n"
        << QString() << Check(OldMboxKept);
    // The columns must be there before the first newRow(), so the system's own rows are added
    // last, to this same table.
    AddSystemRefusals();
}

// What export will not do to a file that is there, and what it does
// instead.
void TestCliExport::refusals() {
    QFETCH(MakeEntry, before);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    QFETCH(QString, out);
    QFETCH(Check, check);
    QVERIFY(before(out_->Path()));
    // Unlike targets(), this test compares both outputs in full, so an additional message fails it
    // too. Standard error is compared before the status, as its text explains a failure better.
    const CliRun run = Export(arguments);
    // The paths as the system writes them (backslashes on Windows).
    QCOMPARE(QString::fromUtf8(run.err),
             QDir::toNativeSeparators(err.replace(u'@', PathAsText(out_->Path()))));
    QCOMPARE(QString::fromUtf8(run.out),
             QDir::toNativeSeparators(out.replace(u'@', PathAsText(out_->Path()))));
    QCOMPARE(run.status, status);
    check(out_->Path());
}

// An unreadable letter is told and left out; the others are exported, but
// no text file is replaced with --force.
void TestCliExport::goesOnPastAnUnreadableLetter() {
    // 0005.msg falls between 0001.msg and 0006.msg, so the export meets it midway and has to go on
    // past it.
    QVERIFY(MakeDirectoryWithAMessage(mail_->PathOf("0005.msg")));
    const std::string mbox = out_->PathOf("letters.mbox");
    const CliRun run = Export({"--mbox", QString::fromStdString(mbox)});
    // The status is 1 although the mbox holds every readable letter: a script must be able to tell
    // that one is missing.
    QCOMPARE(run.status, 1);
    QCOMPARE(Lines(run.err), QStringList{"korvel-cli: 0005.msg: a directory, not a letter"});
    QVERIFY(run.out.startsWith("5 letters exported"));
    QCOMPARE(QByteArray::fromStdString(ReadBytes(mbox)).count("\nX-Korvel-File: "), 5);

    // With --force no text file is replaced then: the letter is told first.
    const std::string text = out_->PathOf("text");
    MakeDirectory(text);
    WriteBytes(JoinPath(text, "0001.txt"), "old");
    // 0001.msg comes before the unreadable 0005.msg, so an export that wrote as it went would have
    // replaced 0001.txt before it met the problem. The old content below proves that the letters
    // were looked at first.
    const CliRun forced = Export({"--text", PathAsText(text), "--force"});
    QCOMPARE(forced.status, 1);
    QCOMPARE(Lines(forced.err).first(), QString("korvel-cli: 0005.msg: a directory, not a letter"));
    QCOMPARE(EntryNames(text), QStringList{"0001.txt"});
    QCOMPARE(ReadBytes(JoinPath(text, "0001.txt")), "old");
}

void TestCliExport::manyLettersAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("mbox") << "mbox";
    QTest::newRow("Maildir") << "maildir";
    QTest::newRow("text") << "text";
}

// Enough letters that several readers write at once: every letter is there
// once and whole, an mbox in list order, and exported again a Maildir's
// messages are replaced in place.
void TestCliExport::manyLettersAtOnce() {
    QFETCH(QString, kind);
    QStringList files{"0001.msg", "0006.msg", "0007.msg", "0008.msg", "0009.msg"};
    // The numbers 1000 to 1095 sort after the five fixed letters, so files is in list order with
    // 101 names. The bodies grow from 0 to 9500 characters, so a body cut short or swapped with
    // another has the wrong length.
    for (int i = 0; i < 96; ++i) {
        const QString name = QString::number(1000 + i) + ".msg";
        mail_->Write(name.toStdString(),
                     S(Letter("Clerk " + QByteArray::number(i), "Ledger " + QByteArray::number(i),
                              "Mon Dec 14, 2026 05:12", QByteArray(100 * i, 'x') + "\r\n")));
        files << name;
    }
    const std::string target = out_->PathOf(kind == u"mbox" ? "letters.mbox" : "out");
    const QStringList arguments{"--" + kind, PathAsText(target)};
    // Only a Maildir is exported twice, as it replaces its messages without being told; an mbox or
    // a text file that is there would be refused without --force.
    for (int run = 0; run < (kind == u"maildir" ? 2 : 1); ++run) {
        const CliRun exported = Export(arguments);
        QVERIFY2(exported.err.isEmpty(), exported.err.constData());
        QCOMPARE(exported.out,
                 "101 letters exported to " + QByteArray::fromStdString(target) + "\n");
    }
    if (kind == u"text") {
        const QStringList texts = EntryNames(target);
        QCOMPARE(texts.size(), 101);
        // Steps of 19 from 0 end exactly at 95, so the first and the last letter are among the six
        // looked at.
        for (int i = 0; i < 96; i += 19) {
            const std::string text = ReadBytes(JoinPath(target, std::to_string(1000 + i) + ".txt"));
            // The line end after the number keeps "Ledger 1" from matching "Ledger 19".
            QVERIFY(text.find("Ledger " + std::to_string(i) + "\n") != std::string::npos);
            QVERIFY(text.ends_with(std::string(static_cast<std::size_t>(100 * i), 'x') + "\n"));
        }
        return;
    }
    if (kind == u"maildir") {
        // Still 101 after two exports: the second run added no copies.
        QCOMPARE(EntryNames(JoinPath(target, "cur")).size(), 101);
        QCOMPARE(EntryNames(JoinPath(target, "tmp")), QStringList{});
    }
    const QJsonArray messages = ReadBack(kind, target);
    if (messages.isEmpty()) QSKIP("Python's mail parser is not here");
    QStringList read;
    for (const auto& value : messages) {
        const QJsonObject message = value.toObject();
        QCOMPARE(message["defects"].toArray(), QJsonArray{});
        read << message["file"].toString();
        // "1019.msg" gives 19 and so a body of 1900 characters; "0006.msg" gives -994, and the
        // fixed letters are passed over by the test for i >= 0.
        const int i = message["file"].toString().left(4).toInt() - 1000;
        if (i >= 0) QCOMPARE(message["body"].toString(), QString(100 * i, u'x') + u'\n');
    }
    // The order within a Maildir says nothing and is sorted away, while an mbox must already be in
    // list order.
    if (kind == u"maildir") read.sort();
    QCOMPARE(read, files);
}

QTEST_GUILESS_MAIN(TestCliExport)
