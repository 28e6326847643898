// korvel-cli on a real terminal (a pseudo-terminal), as a player runs it:
// rows that fit the terminal's width, accented letters whole, and a
// question whose line ends when input ends. (Windows' console under Wine:
// console_under_wine.py.)

#include <QFile>
#include <QTest>

#include "letters_fixture.h"
#include "terminal_run.h"

using namespace korvel;
using namespace korvel::test;

class TestCliTerminal : public QObject {
    Q_OBJECT

private slots:
    void onTheTerminal_data();
    void onTheTerminal();
    void endOfInputEndsThePromptLine();
};

namespace {

void WriteSampleLetters(const MailFixture& mail) {
    WriteLetters(mail, {{"0001.msg", Letter("J\xFCrgen M\xFCller",
                                            "Caf\xE9 at the harbour, tomorrow at "
                                            "noon, bring the ledger")},
                        {"0002.msg", Letter("S\xE9verine of the Western Reaches and the Isles",
                                            "\x93Quotes\x94 from the council of the seven towers")},
                        {"0003.msg", Letter("Aldric", "Harbour")}});
}

}  // namespace

void TestCliTerminal::onTheTerminal_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("columns");           // of the terminal
    QTest::addColumn<QString>("columnsValue");  // COLUMNS; unset when empty
    QTest::addColumn<int>("widest");            // the widest line it may write
    QTest::addColumn<QStringList>("shown");     // what the screen holds

    QTest::newRow("list fits 80 columns")
        << QStringList{"list"} << 80 << QString() << 80
        << QStringList{u"0001  Jürgen Müller"_qs, u"0002  Séverine"_qs, "0003  Aldric",
                       "Dec 14, 2026 05:12"};
    QTest::newRow("COLUMNS before the terminal's own")
        << QStringList{"list"} << 80 << "50" << 50
        << QStringList{u"0001  Jürgen"_qs, "Dec 14, 2026 05:12"};
    QTest::newRow("search fits too") << QStringList{"search", "harbour"} << 60 << QString() << 60
                                     << QStringList{u"0001  Jürgen"_qs, "0003  Aldric"};
    QTest::newRow("show, accents whole")
        << QStringList{"show", "1"} << 80 << QString() << 80
        << QStringList{u"From: Jürgen Müller"_qs, u"Subject: Café at the harbour"_qs};
}

void TestCliTerminal::onTheTerminal() {
    QFETCH(QStringList, arguments);
    QFETCH(int, columns);
    QFETCH(QString, columnsValue);
    QFETCH(int, widest);
    QFETCH(QStringList, shown);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteSampleLetters(mail);
    const TerminalRun run =
        RunOnTerminal(QStringLiteral(KORVEL_CLI), QStringList{"--dir", "."} + arguments,
                      PathAsText(mail.Path()), columns, columnsValue);
    QCOMPARE(run.status, 0);
    for (const QString& line : run.screen.split(u'\n'))
        QVERIFY2(line.size() <= widest, qPrintable(line));
    for (const QString& text : shown) QVERIFY2(run.screen.contains(text), qPrintable(run.screen));
    QVERIFY2(!run.screen.contains(QChar::ReplacementCharacter), qPrintable(run.screen));
}

// The end of input typed at delete's question (Ctrl-D) deletes nothing and
// ends the question's line, so that the shell's prompt starts on a line of
// its own.
void TestCliTerminal::endOfInputEndsThePromptLine() {
    MailFixture mail;
    QVERIFY(mail.IsValid());
    WriteSampleLetters(mail);
    const QString prompt = QStringLiteral("Delete 0003.msg? [y/N] ");
    const TerminalRun run =
        RunOnTerminal(QStringLiteral(KORVEL_CLI), {"--dir", ".", "delete", "3"},
                      PathAsText(mail.Path()), 80, QString(), prompt, EndOfInput());
    QCOMPARE(run.status, 0);
    QVERIFY2(run.screen.endsWith(prompt + u'\n'), qPrintable(run.screen));
    QVERIFY(QFile::exists(PathAsText(mail.PathOf("0003.msg"))));
}

QTEST_GUILESS_MAIN(TestCliTerminal)
#include "tst_cli_terminal.moc"
