// Saving the mail directory path when the disk refuses the write: the error
// reaches the caller with the file layer's text and the settings file that
// was there stays byte for byte as it was, with no stray file beside it.

#include <cerrno>
#include <string>

#include <QtTest>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "mailstore/message_list.h"
#include "support/disk_snapshot.h"
#include "support/doubles.h"
#include "support/mail_fixture_posix.h"
#include "support/write_fault.h"

using namespace korvel;
using namespace korvel::test;

namespace {

const std::string kOldSettings = "D:\\OLD\\MAIL\r\nsecond line\r\n";

}  // namespace

class SettingsFailureTest : public QObject {
    Q_OBJECT

private slots:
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
        MailFixture listed;
        QVERIFY(listed.IsValid());

        MemoryPathText path;
        MemoryMessageList list;
        MailDirectory mail(path, list, start.Path());
        path.text = listed.Path();
        mail.ScanMailDirectory();
        path.text = "E:\\" + std::string(static_cast<std::size_t>(pathLength), 'N');

        const DiskSnapshot before = TakeSnapshot(start.Path());
        const QString thrown = ErrorText([&] {
            const WriteFault fault(failAt, err);
            mail.SaveMailDirectory();
        });
        QCOMPARE(thrown, error);
        QCOMPARE(DescribeDifferences(before, TakeSnapshot(start.Path())), std::string());
        if (hadSettings) QCOMPARE(ReadBytes(settings), kOldSettings);
        // The failed Save left the start directory current: an empty path
        // lists it, not the one listed before.
        const std::string typed = path.text;
        path.text.clear();
        mail.ScanMailDirectory();
        QCOMPARE(path.text, start.Path());
        path.text = typed;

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

    // A settings file that must be rewritten in place (its directory may not
    // be written, the file may) onto a disk that fills up: the failure is
    // reported, and a later Save on a working disk writes it whole.
    void inPlaceSaveOntoFailingDisk() {
        MailFixture start;
        QVERIFY(start.IsValid());
        start.Write(kSettingsFileName, kOldSettings);
        QVERIFY(::chmod(start.PathOf(kSettingsFileName).c_str(), 0666) == 0);
        QVERIFY(::chmod(start.Path().c_str(), 0555) == 0);
        MemoryPathText path;
        MemoryMessageList list;
        MailDirectory mail(path, list, start.Path());
        path.text = "E:\\" + std::string(10000, 'N');
        if (!ActAsOrdinaryUser())
            QSKIP("running as root without the right to drop file access rights");
        const QString thrown = ErrorText([&] {
            const WriteFault fault(2, ENOSPC);
            mail.SaveMailDirectory();
        });
        path.text = "D:\\NEW";
        mail.SaveMailDirectory();
        ActAsSelf();
        QVERIFY(::chmod(start.Path().c_str(), 0755) == 0);
        QCOMPARE(thrown, QString("Disk full"));
        QCOMPARE(ReadBytes(start.PathOf(kSettingsFileName)), std::string("D:\\NEW\r\n"));
        QCOMPARE(EntryNames(start.Path()), QStringList{kSettingsFileName});
    }

    // First start-up in a directory where the default settings file cannot be
    // written: the error comes out, nothing is left behind, no path is set.
    void startupCannotWriteDefault() {
        MailFixture start;
        QVERIFY(start.IsValid());
        MemoryPathText path;
        MemoryMessageList list;
        MailDirectory mail(path, list, start.Path());
        const QString thrown = ErrorText([&] {
            const WriteFault fault(1, ENOSPC);
            mail.ReadStartupSettings();
        });
        QCOMPARE(thrown, QString("Disk full"));
        QCOMPARE(path.text, std::string());
        QVERIFY(list.rows.empty());
        QVERIFY(TakeSnapshot(start.Path()).empty());
    }
};

QTEST_GUILESS_MAIN(SettingsFailureTest)
#include "settings_failure_test.moc"
