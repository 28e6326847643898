// korvel-cli search: exactly the letters whose sender, subject or text holds
// the text, in any letter case, printed as list prints them.

#include <QTest>

#include "cli_run.h"
#include "letters_fixture.h"

using namespace korvel;
using namespace korvel::test;

// Runs korvel-cli search over folders of prepared letters and checks which letters it prints, its
// exit status and its error output. search_data() supplies the rows and Qt Test calls search()
// once for each, on a fresh folder holding the same six letters, so a row's expected numbers make
// sense only beside the letters written there. findsExactlyTheLettersHoldingAWord() fills a larger
// folder of its own and compares whole tab-separated rows instead of numbers.
class TestCliSearch : public QObject {
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void findsExactlyTheLettersHoldingAWord();
};

namespace {

// The number column of each line of a list's plain output.
QStringList Numbers(const QByteArray& out) {
    // Cuts each line at its first space, so a row that begins "0002  Aldric" yields "0002".
    QStringList numbers;
    for (const QString& line : Lines(out)) numbers << line.section(u' ', 0, 0);
    return numbers;
}

}  // namespace

void TestCliSearch::search_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    QTest::newRow("sender, subject and text")
        << QStringList{"vault"} << QStringList{"0001", "0002", "0003"} << 0 << QString();
    // The needle is in capitals while 0004.msg holds the word in small letters with é as the byte
    // E9, so a hit needs both the decoding and case folding beyond ASCII.
    QTest::newRow("Unicode case folding")
        << QStringList{u"ÉTÉ"_qs} << QStringList{"0004"} << 0 << QString();
    QTest::newRow("only the sender")
        << QStringList{"--in", "from", "VAULT"} << QStringList{"0001"} << 0 << QString();
    QTest::newRow("subject and text") << QStringList{"--in", "subject,text", "vault"}
                                      << QStringList{"0002", "0003"} << 0 << QString();
    QTest::newRow("the text is below the header")
        << QStringList{"--in", "text", "Ysolde"} << QStringList{} << 0 << QString();
    QTest::newRow("nothing found") << QStringList{"dragon"} << QStringList{} << 0 << QString();
    // A wrong call ends with status 2 and prints no rows, while a search that finds nothing, as in
    // the row above, still ends with 0.
    QTest::newRow("an unknown field") << QStringList{"--in", "body", "x"} << QStringList{} << 2
                                      << "'body' is not one of from, subject, to, text";
    QTest::newRow("the recipients, when asked")
        << QStringList{"--in", "to", "THORNWOOD"} << QStringList{"0006"} << 0 << QString();
    // 0002 and 0003 match by their sender, 0006 by its To line alone, since its sender is Brede.
    QTest::newRow("the recipients and the sender")
        << QStringList{"--in", "from,to", "aldric"} << QStringList{"0002", "0003", "0006"} << 0
        << QString();
    // Thornwood stands only in the To line of 0006, so a hit here would mean that the default
    // fields include the recipients.
    QTest::newRow("not the recipients unless asked")
        << QStringList{"Thornwood"} << QStringList{} << 0 << QString();
    QTest::newRow("no text") << QStringList{} << QStringList{} << 2 << "no text to search for";
    QTest::newRow("several words: quote them")
        << QStringList{"the", "vault"} << QStringList{} << 2
        << "search takes one TEXT; to find the words together, quote them: korvel-cli search "
           "\"the vault\"";
}

void TestCliSearch::search() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, numbers);
    QFETCH(int, status);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    // The word vault stands in the sender of 0001, the subject of 0002 and the text of 0003, once
    // each, so a row that narrows the fields shows by number which field was searched. Changing a
    // letter here can change the result of several rows.
    WriteLetters(mail, {{"0001.msg", Letter("Vault Keeper", "Hello")},
                        {"0002.msg", Letter("Aldric", "The vault")},
                        {"0003.msg", Letter("Aldric", "Gold", "Mon Dec 14, 2026 05:12",
                                            "Meet me at the guild VAULT.\r\n")},
                        {"0004.msg", Letter("S\xE9verine", "Caf\xE9", "Mon Dec 14, 2026 05:12",
                                            "Un \xE9t\xE9 chaud.\r\n")},
                        {"0005.msg", Letter("Brede", "Rope")},
                        {"0006.msg",
                         "From: Brede\r\nTo: Aldric Thornwood\r\nSubject: Rope\r\n"
                         "Date: Mon Dec 14, 2026 05:12\r\n----------\r\nBody.\r\n"}});
    const CliRun run = RunCliOn(mail.Path(), QStringList{"search"} + arguments);
    QCOMPARE(Numbers(run.out), numbers);
    QCOMPARE(run.status, status);
    // A row without an error text demands an empty error output; otherwise its text need only
    // occur somewhere in it.
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    else
        QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
}

// Among many letters, search finds those and only those that hold the word,
// printed as list prints their rows; an unreadable letter is told and the
// search goes on.
void TestCliSearch::findsExactlyTheLettersHoldingAWord() {
    MailFixture mail;
    QVERIFY(mail.IsValid());
    QStringList expected;
    for (int i = 1; i <= 600; ++i) {
        const QByteArray number = QByteArray::number(i).rightJustified(4, '0');
        // Letters 7, 14 and so on up to 595 hold the word, 85 of the 600.
        const bool holds = i % 7 == 0;
        mail.Write((number + ".msg").toStdString(),
                   S(Letter("Sender " + number, "Subject", "Mon Dec 14, 2026 05:12",
                            holds ? "the griffin flew\r\n" : "nothing here\r\n")));
        // One arg() call fills every %1, so letter 7 expects 0007, Sender 0007 and 0007.msg in its
        // row. The rows are added in rising order, and the comparison below depends on that order
        // too.
        if (holds)
            expected << QString::fromLatin1("%1\tSender %1\tSubject\tDec 14, 2026 05:12\t%1.msg")
                            .arg(QString::fromLatin1(number));
    }
    // 700 lies past the last letter written, so the directory replaces none of them.
    QVERIFY(MakeDirectoryWithAMessage(mail.PathOf("0700.msg")));
    const CliRun run = RunCliOn(mail.Path(), {"search", "--tsv", "GRIFFIN"});
    QCOMPARE(Lines(run.out), expected);
    // One unreadable entry makes the status 1 even though every matching row was printed.
    QCOMPARE(run.status, 1);
    QCOMPARE(Lines(run.err), QStringList{"korvel-cli: 0700.msg: a directory, not a letter"});
}

QTEST_GUILESS_MAIN(TestCliSearch)
#include "tst_cli_search.moc"
