// korvel-cli show: a letter's text as the message pane shows it, the letter
// found by number or file name, and every letter it cannot show told.

#include <QTest>

#include "cli_run.h"
#include "letters_fixture.h"

using namespace korvel;
using namespace korvel::test;

// Runs korvel-cli show on small folders of letters and compares its output byte for byte, along
// with its exit status and error text. Each row of show_data() carries its own letters as well as
// the arguments, and show() writes them into a fresh folder before the run, so rows cannot affect
// each other. The rows cover how a letter is named, how its bytes are turned into text and what is
// told when it cannot be shown.
class TestCliShow : public QObject {
    Q_OBJECT

private slots:
    void show_data();
    void show();
};

void TestCliShow::show_data() {
    QTest::addColumn<Letters>("letters");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    // The names are chosen to collide: 0001.msg and 0001a.msg share a number, 1000.msg is the
    // start of 10000.msg, and 0011.MSG has its ending in capitals.
    const Letters letters{{"0010.msg", "From: Brede\r\nline two\r\n"},
                          {"0011.MSG", "eleven\r\n"},
                          {"0001.msg", "one\r\n"},
                          {"0001a.msg", "one a\r\n"},
                          {"10000.msg", "ten thousand\r\n"},
                          {"1000.msg", "one thousand\r\n"}};
    QTest::newRow("by number") << letters << QStringList{"0010"}
                               << QByteArray("From: Brede\nline two\n") << 0 << QString();
    QTest::newRow("by the number's value")
        << letters << QStringList{"10"} << QByteArray("From: Brede\nline two\n") << 0 << QString();
    QTest::newRow("by file name, any case")
        << letters << QStringList{"0011.msg"} << QByteArray("eleven\n") << 0 << QString();
    // Reading only the first four digits would find 1000.msg and print "one thousand" instead.
    QTest::newRow("10000 on, by its whole number")
        << letters << QStringList{"10000"} << QByteArray("ten thousand\n") << 0 << QString();
    QTest::newRow("a shared number names the files")
        << letters << QStringList{"0001"} << QByteArray() << 1
        << "korvel-cli: 0001: letters 0001.msg, 0001a.msg share this number; name one by its file";
    // Both names have the value 7, so even the argument 7, which spells one of them exactly, is
    // refused and nothing is printed.
    QTest::newRow("a number that could name two letters names the files")
        << Letters{{"0007.msg", "seven\r\n"}, {"7.msg", "also seven\r\n"}} << QStringList{"7"}
        << QByteArray() << 1
        << "korvel-cli: 7: letters 0007.msg, 7.msg share this number; name one by its file";
    // The missing letter in the middle does not stop the run: 0011 is still shown after it, and
    // only the status, 1, and the error output tell of 0099. A blank line parts one letter from
    // the next heading.
    QTest::newRow("several, headed, the missing one told")
        << letters << QStringList{"0001a.msg", "0099", "0011"}
        << QByteArray("==> 0001a.msg <==\none a\n\n==> 0011.MSG <==\neleven\n") << 1
        << "korvel-cli: 0099: no such letter";
    // Byte E9 comes out as é in UTF-8 and the tab stays, while 01 becomes ^A and 1B becomes ^[, so
    // the letter cannot send the terminal an escape sequence. LF followed by CR counts as two line
    // ends, and a last line without one gets it.
    QTest::newRow("Windows-1252 and controls as the pane shows them")
        << Letters{{"0006.msg", "Caf\xE9\tau\x01lait\x1B[2J\n\rend"}} << QStringList{"6"}
        << QByteArray("Café\tau^Alait^[[2J\n\nend\n") << 0 << QString();
    QTest::newRow("a NUL ends the text")
        << Letters{{"0006.msg", B("shown\0hidden")}} << QStringList{"0006"} << QByteArray("shown\n")
        << 0 << QString();
    // 1048575 letters and a line feed make exactly 1048576 bytes, the largest size shown; the text
    // already ends its line, so nothing is added.
    QTest::newRow("1 MiB is shown")
        << Letters{{"0007.msg", QByteArray(1024 * 1024 - 1, 'x') + "\n"}} << QStringList{"7"}
        << QByteArray(1024 * 1024 - 1, 'x') + "\n"
        << 0 << QString();
    // One byte over the limit, 1048577, is refused whole rather than cut short.
    QTest::newRow("more than 1 MiB is not")
        << Letters{{"0007.msg", QByteArray(1024 * 1024 + 1, 'x')}} << QStringList{"7"}
        << QByteArray() << 1 << "korvel-cli: 0007.msg: larger than 1 MiB";
    QTest::newRow("no letter") << letters << QStringList{} << QByteArray() << 2
                               << "no letter named";
}

void TestCliShow::show() {
    QFETCH(Letters, letters);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(int, status);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteLetters(mail, letters);
    const CliRun run = RunCliOn(mail.Path(), QStringList{"show"} + arguments);
    QCOMPARE(run.out, out);
    QCOMPARE(run.status, status);
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    else
        QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliShow)
#include "tst_cli_show.moc"
