// korvel-cli stopped by Ctrl-C (SIGINT) or SIGTERM part way through an
// export or an archive, as a process of its own: it ends as the signal ends
// a program, and leaves no temporary file, no torn mbox and no lock behind
// (an archive's journal stays for the next run to clear).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <QProcess>
#include <QTest>

#include <memory>

#include "letters_fixture.h"

using namespace korvel;
using namespace korvel::test;

class TestCliSignals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void stopped_data();
    void stopped();

private:
    std::unique_ptr<MailFixture> mail_;
};

namespace {

// Enough letters that the program is still writing when the test sees it
// start.
constexpr int kLetters = 30000;

// Whether the folder `path` holds an entry whose name starts with `start`:
// the program has begun writing.
bool HasEntryStartingWith(const std::string& path, const QString& start) {
    for (const QString& name : EntryNames(path))
        if (name.startsWith(start)) return true;
    return false;
}

QProcessEnvironment Environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return environment;
}

}  // namespace

void TestCliSignals::initTestCase() {
    mail_ = std::make_unique<MailFixture>();
    QVERIFY(mail_->IsValid());
    for (int i = 1; i <= kLetters; ++i) {
        const std::string number = QString::number(i).rightJustified(5, u'0').toStdString();
        mail_->Write(number + ".msg",
                     S(Letter("Aldric Thornwood", "Letter " + QByteArray::fromStdString(number))));
    }
}

void TestCliSignals::stopped_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("writing");  // what the folder holds once writing started
    QTest::newRow("export, Ctrl-C") << "export" << SIGINT << ".letters.mbox.tmp";
    QTest::newRow("export, SIGTERM") << "export" << SIGTERM << ".letters.mbox.tmp";
    QTest::newRow("archive, Ctrl-C") << "archive" << SIGINT << ".letters.mbox.korvel-undo";
    QTest::newRow("archive, SIGTERM") << "archive" << SIGTERM << ".letters.mbox.korvel-undo";
}

// An export leaves nothing; an archive of one letter stays as it was.
void TestCliSignals::stopped() {
    QFETCH(QString, command);
    QFETCH(int, signal);
    QFETCH(QString, writing);
    MailFixture out;
    QVERIFY(out.IsValid());
    const QString mbox = PathAsText(out.PathOf("letters.mbox"));
    const QStringList start{"--dir", PathAsText(mail_->Path()), command, "--mbox", mbox};
    QStringList before;
    std::string bytes;
    if (command == u"archive") {
        QProcess first;
        first.setProcessEnvironment(Environment());
        first.start(QStringLiteral(KORVEL_CLI), start + QStringList{"00001.msg"});
        QVERIFY(first.waitForFinished(60000) && first.exitCode() == 0);
        before = EntryNames(out.Path());
        bytes = ReadBytes(out.PathOf("letters.mbox"));
    }

    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(QStringLiteral(KORVEL_CLI), start);
    QVERIFY(process.waitForStarted());
    // As soon as it writes: the test looks as fast as it can, with no
    // deadline of its own but the program's end.
    while (!HasEntryStartingWith(out.Path(), writing)) {
        QVERIFY2(process.state() == QProcess::Running,
                 "the program ended before the test saw it write");
    }
    QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    if (command == u"export") {
        QCOMPARE(EntryNames(out.Path()), QStringList{});
        return;
    }
    // The mbox is cut back at once; its journal stays for the next run,
    // which finds nothing to cut and removes it.
    QVERIFY(ReadBytes(out.PathOf("letters.mbox")) == bytes);
    QStringList left = before + QStringList{writing};
    left.sort();
    QCOMPARE(EntryNames(out.Path()), left);
    QProcess next;
    next.setProcessEnvironment(Environment());
    next.start(QStringLiteral(KORVEL_CLI), start + QStringList{"00001.msg"});
    QVERIFY(next.waitForFinished(60000));
    QCOMPARE(next.readAllStandardOutput(),
             "0 letters added to " + mbox.toUtf8() + " (1 already there)\n");
    QCOMPARE(EntryNames(out.Path()), before);
    QVERIFY(ReadBytes(out.PathOf("letters.mbox")) == bytes);
}

QTEST_GUILESS_MAIN(TestCliSignals)
#include "tst_cli_signals.moc"
