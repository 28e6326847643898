// Deleting a confirmed message: exactly its regular file in the listed
// directory goes, nothing else ever does.

#include <sys/stat.h>
#include <unistd.h>

#include <QTest>

#include "fixture.h"
#include "mailstore/delete_message.h"
#include "mailstore/errors.h"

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

// Runs the delete and returns the message of the error it raised, or an
// empty string when it raised none.
QString DeleteError(const std::string& directory, const std::string& number) {
    try {
        DeleteMessageFile(directory, number);
    } catch (const GeneralError& e) {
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
    void emptyDirectoryMeansWorkingDirectory();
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
    WriteBytes(root_ + "/0042.msg", Message("Elsewhere", "Beside the mail directory"));
    WriteBytes(root_ + "/x.msg", "outside");
}

void TestDeleteMessage::removesOnlyTheConfirmedFile_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("gone");

    QTest::newRow("exact name") << "0042"
                                << "0042.msg";
    QTest::newRow("other letter case") << "0a17"
                                       << "0A17.MSG";
}

void TestDeleteMessage::removesOnlyTheConfirmedFile() {
    QFETCH(QString, number);
    QFETCH(QString, gone);
    const QStringList before = Tree(root_);

    DeleteMessageFile(mail_, number.toStdString());

    QStringList expected = before;
    expected.removeOne("mail/" + gone);
    QCOMPARE(Tree(root_), expected);
}

void TestDeleteMessage::refusesAnythingElse_data() {
    QTest::addColumn<QString>("number");  // "{root}" stands for the temporary root
    QTest::addColumn<std::function<void(const std::string&, const std::string&)>>("prepare");

    using Prepare = std::function<void(const std::string&, const std::string&)>;
    const Prepare nothing = [](const std::string&, const std::string&) {};

    QTest::newRow("no selection") << "" << nothing;
    QTest::newRow("file removed meanwhile") << "0044" << nothing;
    QTest::newRow("parent directory") << "../x" << nothing;
    QTest::newRow("parent of an existing name") << "../0042" << nothing;
    QTest::newRow("absolute path") << "{root}/x" << nothing;
    QTest::newRow("into a subdirectory")
        << "sub/0050" << Prepare([](const std::string& mail, const std::string&) {
               MakeDirectory(mail + "/sub");
               WriteBytes(mail + "/sub/0050.msg", "inside a subdirectory");
           });
    QTest::newRow("names a directory")
        << "0060" << Prepare([](const std::string& mail, const std::string&) {
               MakeDirectory(mail + "/0060.msg");
               WriteBytes(mail + "/0060.msg/0001.msg", "kept");
           });
    QTest::newRow("symbolic link to a file elsewhere")
        << "0070" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::symlink((root + "/x.msg").c_str(), (mail + "/0070.msg").c_str()) == 0);
           });
    QTest::newRow("symbolic link to a directory")
        << "0071" << Prepare([](const std::string& mail, const std::string& root) {
               QVERIFY(::symlink(root.c_str(), (mail + "/0071.msg").c_str()) == 0);
           });
    QTest::newRow("dangling symbolic link")
        << "0072" << Prepare([](const std::string& mail, const std::string&) {
               QVERIFY(::symlink("nowhere.msg", (mail + "/0072.msg").c_str()) == 0);
           });
    QTest::newRow("fifo") << "0080" << Prepare([](const std::string& mail, const std::string&) {
        QVERIFY(::mkfifo((mail + "/0080.msg").c_str(), 0644) == 0);
    });
}

void TestDeleteMessage::refusesAnythingElse() {
    QFETCH(QString, number);
    QFETCH(std::function<void(const std::string&, const std::string&)>, prepare);
    number.replace("{root}", QString::fromStdString(root_));
    prepare(mail_, root_);
    const QStringList before = Tree(root_);

    QCOMPARE(DeleteError(mail_, number.toStdString()), QString("File not Found"));
    QCOMPARE(Tree(root_), before);
}

void TestDeleteMessage::emptyDirectoryMeansWorkingDirectory() {
    WorkingDirectoryGuard guard;
    QVERIFY(::chdir(mail_.c_str()) == 0);
    const QStringList before = Tree(root_);

    DeleteMessageFile({}, "0043");

    QStringList expected = before;
    expected.removeOne("mail/0043.msg");
    QCOMPARE(Tree(root_), expected);
}

void TestDeleteMessage::secondDeleteReportsFileNotFound() {
    DeleteMessageFile(mail_, "0042");
    QCOMPARE(DeleteError(mail_, "0042"), QString("File not Found"));
    QVERIFY(Exists(root_ + "/0042.msg"));
    QVERIFY(Exists(mail_ + "/0043.msg"));
}

QTEST_GUILESS_MAIN(TestDeleteMessage)
#include "tst_delete_message.moc"
