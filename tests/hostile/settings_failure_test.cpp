// Saving the mail directory path when the disk refuses the write: the error
// reaches the caller with the file layer's text and the settings file that
// was there stays byte for byte as it was, with no stray file beside it.

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include <QtTest>

#include "disk_snapshot.h"
#include "mail_fixture.h"
#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"

using namespace korvel;
using namespace korvel::hostile;

namespace {

const std::string kOldSettings = "D:\\OLD\\MAIL\r\nsecond line\r\n";

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the `failAt`-th write (counting from 1) of the file layer fail with `err`.
void FailWrite(int failAt, int err) {
    auto calls = std::make_shared<int>(0);
    SetWriteFaultHookForTesting([=](std::size_t) { return ++*calls == failAt ? err : 0; });
}

}  // namespace

class SettingsFailureTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { SetWriteFaultHookForTesting(nullptr); }

    void saveOntoFailingDisk_data() {
        QTest::addColumn<bool>("hadSettings");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("pathLength");
        QTest::newRow("disk full") << true << 1 << ENOSPC << "Disk full" << 20;
        QTest::newRow("disk full part-way") << true << 2 << ENOSPC << "Disk full" << 10000;
        QTest::newRow("device error part-way") << true << 2 << EIO << "I/O error 1117" << 10000;
        QTest::newRow("read-only file system") << true << 1 << EROFS << "I/O error 19" << 20;
        QTest::newRow("quota, no settings before") << false << 1 << EDQUOT << "Disk full" << 20;
    }
    void saveOntoFailingDisk() {
        QFETCH(bool, hadSettings);
        QFETCH(int, failAt);
        QFETCH(int, err);
        QFETCH(QString, error);
        QFETCH(int, pathLength);
        MailFixture start;
        QVERIFY(start.IsValid());
        const std::string settings = start.PathOf(kSettingsFileName);
        if (hadSettings) start.Write(kSettingsFileName, kOldSettings);
        const std::string workingDirectory = CurrentDirectory();

        MemoryPathText path;
        MemoryMessageList list;
        MailDirectory mail(path, list);
        mail.SetStartDirectory(start.Path());
        path.text = "E:\\" + std::string(static_cast<std::size_t>(pathLength), 'N');

        const DiskSnapshot before = TakeSnapshot(start.Path());
        FailWrite(failAt, err);
        QString thrown;
        try {
            mail.SaveMailDirectory();
        } catch (const IoError& e) {
            thrown = QString::fromStdString(e.what());
        }
        SetWriteFaultHookForTesting(nullptr);
        QCOMPARE(thrown, error);
        QCOMPARE(DescribeDifferences(before, TakeSnapshot(start.Path())), std::string());
        if (hadSettings) QCOMPARE(ReadBytes(settings), kOldSettings);
        QCOMPARE(CurrentDirectory(), workingDirectory);

        // The old setting still loads, and the disk working again lets Save
        // replace it.
        if (hadSettings) {
            mail.LoadMailDirectory();
            QCOMPARE(path.text, std::string("D:\\OLD\\MAIL"));
        }
        path.text = "D:\\NEW";
        mail.SaveMailDirectory();
        QCOMPARE(ReadBytes(settings), std::string("D:\\NEW\r\n"));
    }

    // First start-up in a directory where the default settings file cannot be
    // written: the error comes out, nothing is left behind, no path is set.
    void startupCannotWriteDefault() {
        MailFixture start;
        QVERIFY(start.IsValid());
        const std::string workingDirectory = CurrentDirectory();
        QVERIFY(::chdir(start.Path().c_str()) == 0);
        MemoryPathText path;
        MemoryMessageList list;
        MailDirectory mail(path, list);
        FailWrite(1, ENOSPC);
        QString thrown;
        try {
            mail.ReadStartupSettings();
        } catch (const IoError& e) {
            thrown = QString::fromStdString(e.what());
        }
        SetWriteFaultHookForTesting(nullptr);
        QVERIFY(::chdir(workingDirectory.c_str()) == 0);
        QCOMPARE(thrown, QString("Disk full"));
        QCOMPARE(path.text, std::string());
        QVERIFY(list.rows.empty());
        QVERIFY(TakeSnapshot(start.Path()).empty());
    }
};

QTEST_GUILESS_MAIN(SettingsFailureTest)
#include "settings_failure_test.moc"
