// Deleting a confirmed message: exactly its file (or the symbolic link that
// stands for it) in the listed directory goes, nothing else ever does, and a
// refusal says why.

#include "tst_delete_message.h"

#include <QFileInfo>
#include <QTest>

#include "mailstore/errors.h"
#include "mailstore/mail_directory.h"
#include "support/doubles.h"
#include "support/fixture.h"

using namespace korvel;
using namespace korvel::test;

namespace korvel::test {

QStringList Tree(const std::string& root, const QString& prefix) {
    QStringList all;
    const QString base = PathAsText(root);
    for (const QString& name : EntryNames(root)) {
        const QFileInfo info(base + '/' + name);
        // isDir() follows links, so a link to a directory has to be ruled out here. It is recorded
        // as a plain entry and not entered, which keeps outside files out of the list and avoids
        // endless loops.
        if (info.isDir() && !info.isSymLink()) {
            all << prefix + name + '/';
            // The prefix grows with the depth: "mail/" is listed first, then "mail/0042.msg".
            all << Tree(root + '/' + name.toStdString(), prefix + name + '/');
        } else {
            all << prefix + name;
        }
    }
    return all;
}

// The scan and the deletion must share one MailDirectory, because the deletion works on the
// directory that the scan listed. Only IoError becomes text; other exceptions reach the test.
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

}  // namespace korvel::test

// Qt Test calls this before each data row, so a row starts from a fresh tree whatever the one
// before deleted. Replacing tmp_ also removes the previous directory.
void TestDeleteMessage::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = RealPath(*tmp_);
    mail_ = root_ + "/mail";
    MakeDirectory(mail_);
    WriteBytes(mail_ + "/0042.msg", Message("Ilse", "Grain"));
    WriteBytes(mail_ + "/0043.msg", Message("Oswin", "Iron"));
    // The next files are near misses that a loose match on the number or the extension would hit.
    // For example, 10000.msg and 1000.msg share their first four digits.
    WriteBytes(mail_ + "/0042.txt", "not a message");
    WriteBytes(mail_ + "/.msg", "what an empty number would name");
    WriteBytes(mail_ + "/0A17.MSG", Message("Brannoc", "Upper case name"));
    WriteBytes(mail_ + "/10000.msg", Message("Tenthousand", "Past 9999"));
    WriteBytes(mail_ + "/1000.msg", Message("Thousand", "Shares the number 1000"));
    // These two lie outside the mail directory, so a name that climbs out with "../" would find a
    // real file to delete.
    WriteBytes(root_ + "/0042.msg", Message("Elsewhere", "Beside the mail directory"));
    WriteBytes(root_ + "/x.msg", "outside");
}

void TestDeleteMessage::removesOnlyTheConfirmedFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Prepare>("prepare");  // (mail directory, temporary root)
    QTest::addColumn<QString>("gone");

    // Streamed values must have the column's exact type, so a lambda has to be held in a Prepare
    // first.
    const Prepare nothing = [](const std::string&, const std::string&) {};
    QTest::newRow("exact name") << "0042.msg" << nothing << "0042.msg";
    // The last column holds the spelling on disk, because that is the entry that vanishes from the
    // tree.
    QTest::newRow("other letter case") << "0a17.msg" << nothing << "0A17.MSG";
    QTest::newRow("five-digit number") << "10000.msg" << nothing << "10000.msg";
    AddPlatformRemovalRows();
}

void TestDeleteMessage::removesOnlyTheConfirmedFile() {
    QFETCH(QString, fileName);
    QFETCH(Prepare, prepare);
    QFETCH(QString, gone);
    prepare(mail_, root_);
    // Taken after prepare, so that whatever the row itself set up is not counted as a change.
    const QStringList before = Tree(root_);

    QCOMPARE(DeleteError(mail_, fileName.toStdString()), QString());

    QStringList expected = before;
    // Drops one entry by its full relative name: for 0042.msg, "mail/0042.msg" goes and the
    // "0042.msg" beside the mail directory must remain.
    expected.removeOne("mail/" + gone);
    QCOMPARE(Tree(root_), expected);
}

void TestDeleteMessage::refusesAnythingElse_data() {
    QTest::addColumn<QString>("fileName");  // "{root}" stands for the temporary root
    QTest::addColumn<Prepare>("prepare");
    QTest::addColumn<QString>("error");
    QTest::addColumn<DropRights>("dropRights");  // deletes with an ordinary user's rights

    const Prepare nothing = [](const std::string&, const std::string&) {};
    // The delete command's own words for a file that is not there; every
    // other reason is the file layer's.
    const QString notFound = "File not Found";
    const QString denied = "File access denied";

    QTest::newRow("no selection") << "" << nothing << notFound << DropRights();
    QTest::newRow("file removed meanwhile") << "0044.msg" << nothing << notFound << DropRights();
    QTest::newRow("parent directory") << "../x.msg" << nothing << notFound << DropRights();
    // Both the mail directory and its parent hold a 0042.msg, so neither following the path nor
    // stripping it down to the last part would go unnoticed.
    QTest::newRow("parent of an existing name")
        << "../0042.msg" << nothing << notFound << DropRights();
    QTest::newRow("absolute path") << "{root}/x.msg" << nothing << notFound << DropRights();
    QTest::newRow("into a subdirectory")
        << "sub/0050.msg" << Prepare([](const std::string& mail, const std::string&) {
               MakeDirectory(mail + "/sub");
               WriteBytes(mail + "/sub/0050.msg", "inside a subdirectory");
           })
        << notFound << DropRights();
    // The name does exist here, so the expected answer is a denial rather than "not found", and
    // the file inside must survive too.
    QTest::newRow("names a directory")
        << "0060.msg" << Prepare([](const std::string& mail, const std::string&) {
               MakeDirectory(mail + "/0060.msg");
               WriteBytes(mail + "/0060.msg/0001.msg", "kept");
           })
        << denied << DropRights();
    AddPlatformRefusalRows();
}

void TestDeleteMessage::refusesAnythingElse() {
    QFETCH(QString, fileName);
    QFETCH(Prepare, prepare);
    QFETCH(QString, error);
    QFETCH(DropRights, dropRights);
    // Filled in here because the rows are built before init() has made the temporary directory.
    fileName.replace("{root}", QString::fromStdString(root_));
    prepare(mail_, root_);
    const QStringList before = Tree(root_);

    // An empty DropRights tests false, so those rows delete with the rights the test was started
    // with.
    if (dropRights && !dropRights(mail_))
        QSKIP("running as root without the right to drop file access rights");
    const QString thrown = DeleteError(mail_, fileName.toStdString());
    // Rights come back before the comparisons, since a failing QCOMPARE returns at once and would
    // leave later rows running with reduced rights.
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
    // 0043.msg does exist in the start directory, so the error can only come from the lack of a
    // scan.
    QVERIFY_THROWS_EXCEPTION(IoError, md.DeleteMessageFile("0043.msg"));
    QCOMPARE(Tree(root_), before);
}

void TestDeleteMessage::secondDeleteReportsFileNotFound() {
    QCOMPARE(DeleteError(mail_, "0042.msg"), QString());
    // DeleteError scans again with a new MailDirectory, so this refusal does not depend on
    // anything remembered from the first deletion.
    QCOMPARE(DeleteError(mail_, "0042.msg"), QString("File not Found"));
    QVERIFY(Exists(root_ + "/0042.msg"));
    QVERIFY(Exists(mail_ + "/0043.msg"));
}
