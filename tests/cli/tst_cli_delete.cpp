// korvel-cli delete: exactly the named letter's file goes, after a yes on a
// terminal or with --yes; nothing goes without either.

#include <QFile>
#include <QTest>

#include "cli_run.h"
#include "letters_fixture.h"

using namespace korvel;
using namespace korvel::test;

// Runs the real command against a folder of letters and checks what is left there, the exit status
// and the standard error. The table in remove_data() gives the arguments, whether a terminal is
// there, and the answers waiting on the input; remove() builds the same five letters afresh for
// each row, 0012.msg being read-only. neverGuessesALetter() has a folder of its own, as its two
// names would make other rows ambiguous.
class TestCliDelete : public QObject {
    Q_OBJECT

private slots:
    void remove_data();
    void remove();
    void neverGuessesALetter();
};

void TestCliDelete::remove_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<QStringList>("left");  // the letters left afterwards
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");

    // Rows in which nothing may be deleted expect this whole list back.
    const QStringList all{"0001.msg", "0001a.msg", "0010.msg", "0011.msg", "0012.msg"};
    QTest::newRow("--yes") << QStringList{"--yes", "0010"} << false << QByteArray()
                           << QStringList{"0001.msg", "0001a.msg", "0011.msg", "0012.msg"} << 0
                           << QString();
    // "10" finds 0010.msg by its value and "0011.MSG" finds 0011.msg whatever the letter case. The
    // answers are used up in order: y deletes 0010.msg, n keeps 0011.msg, and a refusal by the
    // user is no failure, so the status is 0.
    QTest::newRow("asked, yes and no")
        << QStringList{"10", "0011.MSG"} << true << QByteArray("y\nn\n")
        << QStringList{"0001.msg", "0001a.msg", "0011.msg", "0012.msg"} << 0
        << "Delete 0010.msg? [y/N] Delete 0011.msg? [y/N] ";
    // The one answer goes to 0010.msg; the input is at its end when 0011.msg is asked about, which
    // counts as no.
    QTest::newRow("asked, no answer left")
        << QStringList{"0010", "0011"} << true << QByteArray("yes\n")
        << QStringList{"0001.msg", "0001a.msg", "0011.msg", "0012.msg"} << 0 << QString();
    // The waiting "y" must not be taken: without a terminal nobody was asked.
    QTest::newRow("no terminal, no --yes")
        << QStringList{"0010"} << false << QByteArray("y\n") << all << 2 << "give --yes to delete";
    QTest::newRow("a shared number deletes neither")
        << QStringList{"--yes", "0001"} << false << QByteArray() << all << 1
        << "letters 0001.msg, 0001a.msg share this number";
    // 0012 is named first and fails, yet 0011 after it is still deleted; the status tells of the
    // failure.
    QTest::newRow("a read-only letter stays")
        << QStringList{"--yes", "0012", "0011"} << false << QByteArray()
        << QStringList{"0001.msg", "0001a.msg", "0010.msg", "0012.msg"} << 1
        << "korvel-cli: 0012.msg: read-only letter";
    QTest::newRow("a missing letter") << QStringList{"--yes", "0099"} << false << QByteArray()
                                      << all << 1 << "korvel-cli: 0099: no such letter";
}

void TestCliDelete::remove() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, terminal);
    QFETCH(QByteArray, answers);
    QFETCH(QStringList, left);
    QFETCH(int, status);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    for (const char* name : {"0001.msg", "0001a.msg", "0010.msg", "0011.msg", "0012.msg"})
        mail.Write(name, S(Letter("Aldric", name)));
    const QString readOnly = PathAsText(mail.PathOf("0012.msg"));
    QVERIFY(
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    CliPlace place;
    place.start = mail.Path();
    place.terminal = terminal;
    place.input = answers;
    const CliRun run = RunCliIn(
        place, QStringList{"--dir", QString::fromStdString(mail.Path()), "delete"} + arguments);
    QCOMPARE(EntryNames(mail.Path()), left);
    QCOMPARE(run.status, status);
    // An empty err is contained in any output, so rows that give none check nothing here.
    QVERIFY2(run.err.contains(err.toUtf8()), run.err.constData());
    QVERIFY(run.out.isEmpty());
    // Windows does not delete a read-only file, so the letter is made writable again before the
    // fixture goes.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
}

// "7" could name two letters, 0007.msg (listed as 0007, of the value 7) and
// 7.msg (whose name is 7 and ".msg"): it deletes neither.
void TestCliDelete::neverGuessesALetter() {
    MailFixture mail;
    QVERIFY(mail.IsValid());
    mail.Write("0007.msg", S(Letter("Aldric", "one")));
    mail.Write("7.msg", S(Letter("Aldric", "other")));
    // With --yes given, only the ambiguity itself can stop the deletion.
    const CliRun run = RunCliOn(mail.Path(), {"delete", "--yes", "7"});
    QCOMPARE(EntryNames(mail.Path()), QStringList({"0007.msg", "7.msg"}));
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains("letters 0007.msg, 7.msg share this number"), run.err.constData());
}

QTEST_GUILESS_MAIN(TestCliDelete)
#include "tst_cli_delete.moc"
