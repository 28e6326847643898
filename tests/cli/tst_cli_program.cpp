// korvel-cli as a process of its own, as a terminal or a script starts it:
// its help, its usage errors, a list, a print into a PDF file (through the
// module it loads to print) and an archive (with the locks of its system),
// on Linux and, under Wine, as korvel-cli.exe.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "letters_fixture.h"

using namespace korvel;
using namespace korvel::test;

// Starts the built program through QProcess and checks what a caller can see: both output streams
// and the exit status. Each test writes one letter into a directory of its own and makes that the
// working directory, so relative file names on the command line land there. It then waits for the
// process to end before it reads the streams and the exit code. The tests differ in the
// surroundings they give the process: a runtime folder, none, or an output that cannot be written.
// Status 0 means done, 1 that the work failed, 2 that the command line was refused.
class TestCliProgram : public QObject {
    Q_OBJECT

private slots:
    void exitStatus_data();
    void exitStatus();
    void printStartsQuietly_data();
    void printStartsQuietly();
    void fullDisk();
};

// Only the start of each text is given, because some messages end in a path that changes with the
// directory and usage errors go on with more lines. An empty err is stricter: standard error must
// then be empty.
void TestCliProgram::exitStatus_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");  // the start of standard output
    QTest::addColumn<QString>("err");  // the start of standard error

    QTest::newRow("list") << QStringList{"list", "--tsv"} << 0
                          << u"0001\tSéverine\tCafé\tDec 14, 2026 05:12\t0001.msg\n"_qs
                          << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "usage: korvel-cli [--dir DIR] COMMAND"
                            << QString();
    QTest::newRow("help of a command") << QStringList{"help", "search"} << 0
                                       << "usage: korvel-cli [--dir DIR] search" << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "korvel-cli 1.0\n" << QString();
    // Without a command the general usage follows the reason; once a command is known, as in the
    // rows with --wide or --pdf below, its own usage line does.
    QTest::newRow("no command") << QStringList{} << 2 << QString()
                                << "korvel-cli: no command given\nusage: korvel-cli";
    QTest::newRow("an unknown command")
        << QStringList{"lsit"} << 2 << QString() << "korvel-cli: 'lsit' is no command\n";
    QTest::newRow("help help") << QStringList{"help", "help"} << 0
                               << "usage: korvel-cli help [COMMAND]\n"
                               << QString();
    QTest::newRow("an unknown option") << QStringList{"list", "--wide"} << 2 << QString()
                                       << "korvel-cli: unknown option '--wide'\nusage: korvel-cli "
                                          "[--dir DIR] list [--tsv | --json]\n";
    // The option stands last, so no word is left to be its value. This is found before any
    // printing, hence status 2 and not 1.
    QTest::newRow("a value missing")
        << QStringList{"print", "1", "--pdf"} << 2 << QString()
        << "korvel-cli: option '--pdf' needs a value\nusage: korvel-cli [--dir DIR] print ";
    QTest::newRow("a value not taken")
        << QStringList{"delete", "--yes=no", "1"} << 2 << QString()
        << "korvel-cli: option '--yes' takes no value\nusage: korvel-cli [--dir DIR] delete ";
    QTest::newRow("print into a PDF file") << QStringList{"print", "--pdf", "letter.pdf", "1"} << 0
                                           << "1 letter written to " << QString();
    // No letter is named, and the one in the directory is archived.
    QTest::newRow("archive into an mbox") << QStringList{"archive", "--mbox", "letters.mbox"} << 0
                                          << "1 letter added to " << QString();
    QTest::newRow("a missing letter")
        << QStringList{"show", "0002"} << 1 << QString() << "korvel-cli: 0002: no such letter\n";
}

void TestCliProgram::exitStatus() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    mail.Write("0001.msg", S(Letter("S\xE9verine", "Caf\xE9")));
    QProcess process;
    process.setWorkingDirectory(PathAsText(mail.Path()));
    // A runtime folder of its own, which Qt's platform for drawing wants.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // A process environment set by hand replaces the inherited one as a whole, so it starts as a
    // copy of the system's; otherwise PATH and the library paths would be lost to the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVEL_CLI),
                  QStringList{"--dir", PathAsText(mail.Path())} + arguments);
    // The wait also fails if the program could not be started. The limit of 60 seconds, twice Qt's
    // default, ends a run that hangs.
    QVERIFY(process.waitForFinished(60000));
    // Checked before the exit code is used, because that code means nothing after a crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString standardOut = QString::fromUtf8(process.readAllStandardOutput());
    const QString standardErr = QString::fromUtf8(process.readAllStandardError());
    // The texts are checked before the status, so that a failed run shows what the program wrote
    // and not just a number.
    QVERIFY2(standardOut.startsWith(out), qPrintable(standardOut));
    QVERIFY2(standardErr.startsWith(err), qPrintable(standardErr));
    if (err.isEmpty()) QVERIFY2(standardErr.isEmpty(), qPrintable(standardErr));
    QCOMPARE(process.exitCode(), status);
}

// Unlike in exitStatus, err is the whole of standard error here, so one extra line before or after
// the expected text fails the row.
void TestCliProgram::printStartsQuietly_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");  // standard error, whole
    QTest::newRow("a usage error")
        << QStringList{"print", "--bogus"} << 2
        << "korvel-cli: unknown option '--bogus'\nusage: korvel-cli [--dir DIR] print [--printer "
           "NAME | --pdf FILE [--force]] [--copies N] NUMBER|FILE ...\nTry 'korvel-cli help "
           "print'.\n";
    QTest::newRow("into a PDF file")
        << QStringList{"print", "--pdf", "letter.pdf", "1"} << 0 << QString();
}

// Without a desktop session (su, cron, ssh) there is no XDG_RUNTIME_DIR:
// print says nothing about that, which is no concern of the user's.
void TestCliProgram::printStartsQuietly() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    mail.Write("0001.msg", S(Letter("Aldric", "Harbour")));
    QProcess process;
    process.setWorkingDirectory(PathAsText(mail.Path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable is removed from the copy, not set to an empty text, so the test gives the same
    // result when it is run from a desktop session.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KORVEL_CLI),
                  QStringList{"--dir", PathAsText(mail.Path())} + arguments);
    QVERIFY(process.waitForFinished(60000));
    // Qt warns on standard error when it looks for the runtime folder and finds the variable
    // unset. The exact comparison catches such a line, in the usage error as well as in the
    // successful print.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
    QCOMPARE(process.exitCode(), status);
}

// Output to a full disk (/dev/full, where the system has one) is not cut
// short in silence.
void TestCliProgram::fullDisk() {
    if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full on this system");
    MailFixture mail;
    QVERIFY(mail.IsValid());
    mail.Write("0001.msg", S(Letter("Aldric", "Harbour")));
    QProcess process;
    process.setWorkingDirectory(PathAsText(mail.Path()));
    // Every write to /dev/full fails with ENOSPC, like one to a full disk. The redirection has to
    // be set before the start, and the output can then not be read back, so only standard error
    // and the status are checked.
    process.setStandardOutputFile(QStringLiteral("/dev/full"));
    process.start(QStringLiteral(KORVEL_CLI),
                  QStringList{"--dir", PathAsText(mail.Path()), "list", "--json"});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("korvel-cli: write error: No space left on device\n"));
    QCOMPARE(process.exitCode(), 1);
}

// Drawing for the PDF file happens in the started process, so the test itself needs no graphical
// application.
QTEST_GUILESS_MAIN(TestCliProgram)
#include "tst_cli_program.moc"
