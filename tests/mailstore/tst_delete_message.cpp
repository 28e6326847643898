// Deleting a confirmed message: exactly its file (or the symbolic link that
// stands for it) in the listed directory goes, nothing else ever does, and a
// refusal says why.

#include <sys/stat.h>
#include <unistd.h>

#include <QTest>

#include "mailstore/errors.h"
#include "mailstore/mail_directory.h"
#include "support/doubles.h"
#include "support/fixture_posix.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Every entry below `root` (names relative to it, directories marked with a
// trailing slash), sorted: the whole tree, so a removal anywhere shows.
QStringList Tree(const std::string& root, const QString& prefix = {}) {
    QStringList all;
    const QString base = QFile::decodeName(QByteArray::fromStdString(root));
    for (const QString& name : EntryNames(root)) {
        const QFileInfo info(base + '/' + name);
        if (info.isDir() && !info.isSymLink()) {
            all << prefix + name + '/';
            all << Tree(root + '/' + name.toStdString(), prefix + name + '/');
        } else {
            all << prefix + name;
        }
    }
    return all;
}

// Deletes `fileName` from the directory a scan of `directory` listed and
// returns the error text, or an empty string when there was none.
QString DeleteError(const std::string& directory, const std::string& fileName) {
    MemoryPathText path;
    MemoryMessageList list;
    MailDirectory md(path, list, directory);
    path.SetText(directory);
    try {
        md.ScanMailDirectory();
    } catch (const IoError&) {
        // An entry that cannot be read stops the list, not the deletion.
    }
    try {
        md.DeleteMessageFile(fileName);
    } catch (const IoError& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

}  // namespace

class TestDeleteMessage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void removesOnlyTheConfirmedFile_data();
    void removesOnlyTheConfirmedFile();
    void refusesAnythingElse_data();
    void refusesAnythingElse();
    void nothingListedNothingDeleted();
    void deletesFromTheListedDirectoryWhereverItWent();
    void secondDeleteReportsFileNotFound();

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    std::string root_;  // holds the listed directory "mail" and things beside it
    std::string mail_;
};

void TestDeleteMessage::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = RealPath(*tmp_);
    mail_ = root_ + "/mail";
    MakeDirectory(mail_);
    WriteBytes(mail_ + "/0042.msg", Message("Ilse", "Grain"));
    WriteBytes(mail_ + "/0043.msg", Message("Oswin", "Iron"));
    WriteBytes(mail_ + "/0042.txt", "not a message");
    WriteBytes(mail_ + "/.msg", "what an empty number would name");
    WriteBytes(mail_ + "/0A17.MSG", Message("Brannoc", "Upper case name"));
    WriteBytes(mail_ + "/10000.msg", Message("Tenthousand", "Past 9999"));
    WriteBytes(mail_ + "/1000.msg", Message("Thousand", "Shares the number 1000"));
    WriteBytes(root_ + "/0042.msg", Message("Elsewhere", "Beside the mail directory"));
    WriteBytes(root_ + "/x.msg", "outside");
}

using Prepare = std::function<void(const std::string&, const std::string&)>;

void TestDeleteMessage::removesOnlyTheConfirmedFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Prepare>("prepare");  // (mail directory, temporary root)
    QTest::addColumn<QString>("gone");

    const Prepare nothing = [](const std::string&, const std::string&) {};
    QTest::newRow("exact name") << "0042.msg" << nothing << "0042.msg";
    QTest::newRow("other letter case") << "0a17.msg" << nothing << "0A17.MSG";
    QTest::newRow("five-digit number") << "10000.msg" << nothing << "10000.msg";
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

void TestDeleteMessage::removesOnlyTheConfirmedFile() {
    QFETCH(QString, fileName);
    QFETCH(Prepare, prepare);
    QFETCH(QString, gone);
    prepare(mail_, root_);
    const QStringList before = Tree(root_);

    QCOMPARE(DeleteError(mail_, fileName.toStdString()), QString());

    QStringList expected = before;
    expected.removeOne("mail/" + gone);
    QCOMPARE(Tree(root_), expected);
}

void TestDeleteMessage::refusesAnythingElse_data() {
    QTest::addColumn<QString>("fileName");  // "{root}" stands for the temporary root
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("ordinaryUser");  // deletes with an ordinary user's rights

    const Prepare nothing = [](const std::string&, const std::string&) {};
    // The delete command's own words for a file that is not there; every
    // other reason is the file layer's.
    const QString notFound = "File not Found";
    const QString denied = "File access denied";

    QTest::newRow("no selection") << "" << nothing << notFound << false;
    QTest::newRow("file removed meanwhile") << "0044.msg" << nothing << notFound << false;
    QTest::newRow("parent directory") << "../x.msg" << nothing << notFound << false;
    QTest::newRow("parent of an existing name") << "../0042.msg" << nothing << notFound << false;
    QTest::newRow("absolute path") << "{root}/x.msg" << nothing << notFound << false;
    QTest::newRow("into a subdirectory")
        << "sub/0050.msg" << Prepare([](const std::string& mail, const std::string&) {
               MakeDirectory(mail + "/sub");
               WriteBytes(mail + "/sub/0050.msg", "inside a subdirectory");
           })
        << notFound << false;
    QTest::newRow("names a directory")
        << "0060.msg" << Prepare([](const std::string& mail, const std::string&) {
               MakeDirectory(mail + "/0060.msg");
               WriteBytes(mail + "/0060.msg/0001.msg", "kept");
           })
        << denied << false;
    // A link that leads to what would be refused is refused like it.
    QTest::newRow("symbolic link to a directory")
        << "0071.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::symlink(root.c_str(), (mail + "/0071.msg").c_str()) == 0);
           })
        << denied << false;
    QTest::newRow("symbolic link to a fifo")
        << "0073.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::mkfifo((root + "/pipe").c_str(), 0644) == 0);
               QVERIFY(::symlink((root + "/pipe").c_str(), (mail + "/0073.msg").c_str()) == 0);
           })
        << denied << false;
    QTest::newRow("fifo") << "0080.msg" << Prepare([](const std::string& mail, const std::string&) {
        QVERIFY(::mkfifo((mail + "/0080.msg").c_str(), 0644) == 0);
    }) << denied << false;
    QTest::newRow("file in a directory the user may not write")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::chmod(root.c_str(), 0755) == 0 && ::chmod(mail.c_str(), 0555) == 0);
           })
        << denied << true;
    // Read-only: no write permission for anybody. Kept for whoever runs the
    // program, root included, though the directory lets them remove it.
    QTest::newRow("read-only file")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string&) {
               QVERIFY(::chmod((mail + "/0042.msg").c_str(), 0444) == 0);
           })
        << denied << false;
    QTest::newRow("read-only file, an ordinary user")
        << "0042.msg" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::chmod(root.c_str(), 0755) == 0 && ::chmod(mail.c_str(), 0777) == 0);
               QVERIFY(::chmod((mail + "/0042.msg").c_str(), 0444) == 0);
           })
        << denied << true;
}

void TestDeleteMessage::refusesAnythingElse() {
    QFETCH(QString, fileName);
    QFETCH(Prepare, prepare);
    QFETCH(QString, error);
    QFETCH(bool, ordinaryUser);
    fileName.replace("{root}", QString::fromStdString(root_));
    prepare(mail_, root_);
    const QStringList before = Tree(root_);

    if (ordinaryUser && !ActAsOrdinaryUser())
        QSKIP("running as root without the right to drop file access rights");
    const QString thrown = DeleteError(mail_, fileName.toStdString());
    ActAsSelf();
    QCOMPARE(thrown, error);
    QCOMPARE(Tree(root_), before);
}

void TestDeleteMessage::nothingListedNothingDeleted() {
    // Before any scan there is no listed directory: the current directory,
    // the start directory then, is never taken for it.
    const QStringList before = Tree(root_);
    MemoryPathText path;
    MemoryMessageList list;
    MailDirectory md(path, list, mail_);
    QVERIFY_THROWS_EXCEPTION(IoError, md.DeleteMessageFile("0043.msg"));
    QCOMPARE(Tree(root_), before);
}

void TestDeleteMessage::deletesFromTheListedDirectoryWhereverItWent() {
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

void TestDeleteMessage::secondDeleteReportsFileNotFound() {
    QCOMPARE(DeleteError(mail_, "0042.msg"), QString());
    QCOMPARE(DeleteError(mail_, "0042.msg"), QString("File not Found"));
    QVERIFY(Exists(root_ + "/0042.msg"));
    QVERIFY(Exists(mail_ + "/0043.msg"));
}

QTEST_GUILESS_MAIN(TestDeleteMessage)
#include "tst_delete_message.moc"
