// Deleting on POSIX systems: permission bits and an ordinary user's rights,
// symbolic links, FIFOs, and a listed directory renamed or removed after
// the scan.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTest>

#include "mailstore/errors.h"
#include "mailstore/mail_directory.h"
#include "support/doubles.h"
#include "support/fixture_posix.h"
#include "tst_delete_message.h"

using namespace korvel;
using namespace korvel::test;

class TestDeleteMessagePosix : public TestDeleteMessage {
    Q_OBJECT

private slots:
    void deletesFromTheListedDirectoryWhereverItWent();
};

namespace korvel::test {

void AddPlatformRemovalRows() {
    // Only a file that grants nobody write permission counts as read-only.
    QTest::newRow("writable by its group only")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string&) {
               QVERIFY(::chmod((mail + "/0042.msg").c_str(), 0464) == 0);
           })
        << "0042.msg";
    // A link goes itself; what it leads to stays.
    QTest::newRow("symbolic link to a file elsewhere")
        << "0070.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::symlink((root + "/x.msg").c_str(), (mail + "/0070.msg").c_str()) == 0);
           })
        << "0070.msg";
    QTest::newRow("symbolic link to a read-only file")
        << "0070.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::chmod((root + "/x.msg").c_str(), 0444) == 0);
               QVERIFY(::symlink((root + "/x.msg").c_str(), (mail + "/0070.msg").c_str()) == 0);
           })
        << "0070.msg";
    QTest::newRow("symbolic link to a letter beside it")
        << "0071.msg" << Prepare([](const std::string& mail, const std::string&) {
               QVERIFY(::symlink("0042.msg", (mail + "/0071.msg").c_str()) == 0);
           })
        << "0071.msg";
    QTest::newRow("dangling symbolic link")
        << "0072.msg" << Prepare([](const std::string& mail, const std::string&) {
               QVERIFY(::symlink("nowhere.msg", (mail + "/0072.msg").c_str()) == 0);
           })
        << "0072.msg";
}

void AddPlatformRefusalRows() {
    const QString denied = "File access denied";
    const DropRights ordinaryUser = [](const std::string&) { return ActAsOrdinaryUser(); };
    // A link that leads to what would be refused is refused like it.
    QTest::newRow("symbolic link to a directory")
        << "0071.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::symlink(root.c_str(), (mail + "/0071.msg").c_str()) == 0);
           })
        << denied << DropRights();
    QTest::newRow("symbolic link to a fifo")
        << "0073.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::mkfifo((root + "/pipe").c_str(), 0644) == 0);
               QVERIFY(::symlink((root + "/pipe").c_str(), (mail + "/0073.msg").c_str()) == 0);
           })
        << denied << DropRights();
    QTest::newRow("fifo") << "0080.msg" << Prepare([](const std::string& mail, const std::string&) {
        QVERIFY(::mkfifo((mail + "/0080.msg").c_str(), 0644) == 0);
    }) << denied << DropRights();
    QTest::newRow("file in a directory the user may not write")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::chmod(root.c_str(), 0755) == 0 && ::chmod(mail.c_str(), 0555) == 0);
           })
        << denied << ordinaryUser;
    // Read-only: no write permission for anybody. Kept for whoever runs the
    // program, root included, though the directory lets them remove it.
    QTest::newRow("read-only file")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string&) {
               QVERIFY(::chmod((mail + "/0042.msg").c_str(), 0444) == 0);
           })
        << denied << DropRights();
    QTest::newRow("read-only file, an ordinary user")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::chmod(root.c_str(), 0755) == 0 && ::chmod(mail.c_str(), 0777) == 0);
               QVERIFY(::chmod((mail + "/0042.msg").c_str(), 0444) == 0);
           })
        << denied << ordinaryUser;
}

}  // namespace korvel::test

void TestDeleteMessagePosix::deletesFromTheListedDirectoryWhereverItWent() {
    // After the scan the mail directory is renamed and a new one takes its
    // old name (a restore, a sync tool): the listed one loses the message.
    MemoryPathText path;
    MemoryMessageList list;
    MailDirectory md(path, list, root_);
    path.SetText(mail_);
    md.ScanMailDirectory();
    QVERIFY(::rename(mail_.c_str(), (root_ + "/renamed").c_str()) == 0);
    MakeDirectory(mail_);
    WriteBytes(mail_ + "/0042.msg", Message("Newcomer", "Under the old name"));
    const QStringList before = Tree(root_);

    md.DeleteMessageFile("0042.msg");

    QStringList expected = before;
    expected.removeOne("renamed/0042.msg");
    QCOMPARE(Tree(root_), expected);

    // Removed altogether: nothing is left to delete from, and nothing else goes.
    QVERIFY(::rename((root_ + "/renamed").c_str(), (root_ + "/gone").c_str()) == 0);
    QVERIFY(QDir(QString::fromStdString(root_ + "/gone")).removeRecursively());
    const QStringList left = Tree(root_);
    QVERIFY_THROWS_EXCEPTION(IoError, md.DeleteMessageFile("0043.msg"));
    QCOMPARE(Tree(root_), left);
}

QTEST_GUILESS_MAIN(TestDeleteMessagePosix)
#include "tst_delete_message_posix.moc"
