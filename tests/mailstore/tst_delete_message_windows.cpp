// Deleting on Windows: hidden and read-only files, Windows' own rule of
// letter case, the characters it forbids in names, a file another program
// holds open, and a listed directory that nobody may rename meanwhile.

#include <windows.h>

#include <QTest>
#include <filesystem>

#include "mailstore/errors.h"
#include "mailstore/mail_directory.h"
#include "support/doubles.h"
#include "support/fixture_windows.h"
#include "tst_delete_message.h"

using namespace korvel;
using namespace korvel::test;

class TestDeleteMessageWindows : public TestDeleteMessage {
    Q_OBJECT

private slots:
    void refusesAFileHeldOpen();
    void deletesFromTheListedDirectoryThatStaysWhereItIs();
};

namespace korvel::test {

void AddPlatformRemovalRows() {
    QTest::newRow("hidden file") << "0042.msg"
                                 << Prepare([](const std::string& mail, const std::string&) {
                                        QVERIFY(HiddenFile("x")(mail + "/0042.msg"));
                                    })
                                 << "0042.msg";
    // Windows folds the letters of every script.
    QTest::newRow("other letter case beyond ASCII")
        << "\xc3\x89T\xc3\x89.MSG" << Prepare([](const std::string& mail, const std::string&) {
               WriteBytes(mail + "/\xc3\xa9t\xc3\xa9.msg", Message("Aur\xc3\xa9lie", "Summer"));
           })
        << "\xc3\xa9t\xc3\xa9.msg";
}

void AddPlatformRefusalRows() {
    const QString denied = "File access denied";
    const QString notFound = "File not Found";
    // Windows deletes no read-only file; neither does the program.
    QTest::newRow("read-only file")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string&) {
               QVERIFY(ReadOnlyFile("x")(mail + "/0042.msg"));
           })
        << denied << DropRights();
    QTest::newRow("a character Windows forbids")
        << "004?.msg" << Prepare([](const std::string&, const std::string&) {}) << notFound
        << DropRights();
}

}  // namespace korvel::test

void TestDeleteMessageWindows::refusesAFileHeldOpen() {
    const MakeEntry held = HeldWithoutSharing(Message("Ilse", "Held open"));
    QVERIFY(held(mail_ + "/0042.msg"));
    const QStringList before = Tree(root_);
    const QString thrown = DeleteError(mail_, "0042.msg");
    LetGo(held);
    QCOMPARE(thrown, QString("I/O error 32"));
    QCOMPARE(Tree(root_), before);
    // Let go of, it goes.
    QCOMPARE(DeleteError(mail_, "0042.msg"), QString());
}

void TestDeleteMessageWindows::deletesFromTheListedDirectoryThatStaysWhereItIs() {
    // The listed directory is held as a program's current directory is:
    // nobody renames it or puts another in its place meanwhile, so the
    // deletion finds the message where the list showed it.
    MemoryPathText path;
    MemoryMessageList list;
    MailDirectory md(path, list, root_);
    path.SetText(mail_);
    md.ScanMailDirectory();
    std::error_code error;
    std::filesystem::rename(FsPath(mail_), FsPath(root_ + "/renamed"), error);
    QVERIFY(error);
    const QStringList before = Tree(root_);

    md.DeleteMessageFile("0042.msg");

    QStringList expected = before;
    expected.removeOne("mail/0042.msg");
    QCOMPARE(Tree(root_), expected);
}

QTEST_GUILESS_MAIN(TestDeleteMessageWindows)
#include "tst_delete_message_windows.moc"
