// korvel-cli stopped by Ctrl-C (SIGINT) or SIGTERM part way through an
// export or an archive, as a process of its own: it ends as the signal ends
// a program, and leaves no temporary file, no torn mbox and no lock behind
// (an archive's journal stays for the next run to clear).

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <QFile>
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
    const std::string target = out.PathOf("letters.mbox");
    const QString mbox = PathAsText(target);
    const QStringList start{"--dir", PathAsText(mail_->Path()), command, "--mbox", mbox};
    const auto run = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QStringLiteral(KORVEL_CLI), arguments);
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                   ? process.readAllStandardOutput()
                   : QByteArray("(did not end)");
    };
    QStringList before;
    std::string bytes;
    if (command == u"archive") {
        QVERIFY(run(start + QStringList{"00001.msg"}).startsWith("1 letter added"));
        before = EntryNames(out.Path());
        bytes = ReadBytes(target);
    }
    // Whether the mbox holds every letter: the run was done writing when
    // the signal came, so it stopped nothing.
    const auto complete = [&] {
        return QFile::exists(mbox) &&
               QByteArray::fromStdString(ReadBytes(target)).count("\nX-Korvel-File: ") == kLetters;
    };

    // The signal lands while the program writes; a program that outran the
    // test (done writing before the signal came) is started again.
    bool stoppedWhileWriting = false;
    for (int attempt = 0; attempt < 5 && !stoppedWhileWriting; ++attempt) {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.start(QStringLiteral(KORVEL_CLI), start);
        QVERIFY(process.waitForStarted());
        // As soon as it writes: the test looks as fast as it can.
        while (!HasEntryStartingWith(out.Path(), writing) && process.state() == QProcess::Running) {
        }
        if (process.state() == QProcess::Running)
            QCOMPARE(::kill(static_cast<pid_t>(process.processId()), signal), 0);
        QVERIFY(process.waitForFinished(60000));
        if (complete()) {
            // Whole, as if no signal had come: the next attempt starts from
            // where the archive was.
            if (command == u"export") {
                QVERIFY(QFile::remove(mbox));
            } else {
                WriteBytes(target, bytes);
            }
            continue;
        }
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        stoppedWhileWriting = true;
    }
    QVERIFY2(stoppedWhileWriting, "the program was done writing before every signal");

    if (command == u"export") {
        QCOMPARE(EntryNames(out.Path()), QStringList{});
        return;
    }
    // The mbox is cut back at once; its journal stays for the next run
    // (unless the signal came once the journal was gone), which finds
    // nothing to cut and removes it.
    QVERIFY(ReadBytes(target) == bytes);
    QStringList left = EntryNames(out.Path());
    left.removeAll(writing);
    QCOMPARE(left, before);
    QCOMPARE(run(start + QStringList{"00001.msg"}),
             "0 letters added to " + mbox.toUtf8() + " (1 already there)\n");
    QCOMPARE(EntryNames(out.Path()), before);
    QVERIFY(ReadBytes(target) == bytes);
}

QTEST_GUILESS_MAIN(TestCliSignals)
#include "tst_cli_signals.moc"
