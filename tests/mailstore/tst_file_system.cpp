// The file layer: line reading, error codes and texts, name resolution,
// enumeration, safe writing and deleting.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <cerrno>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/texts.h"
#include "support/fixture_posix.h"
#include "support/write_fault.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Open file descriptors of this process, to show that nothing stays open.
int OpenDescriptorCount() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace

class TestFileSystem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void errorTexts_data();
    void errorTexts();
    void errnoCodes_data();
    void errnoCodes();

    void readsLines_data();
    void readsLines();
    void keepLimitsHeldBytesButConsumesLine();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void closesFilesOnEveryPath();

    void resolvesNamesIgnoringCase();
    void enumeratesMessageEntries();
    void enumerationOfMissingDirectoryIsEmpty();

    void entersDirectoriesAsTheWorkingDirectory();

    void writesAtomically();
    void replacesFileFoundIgnoringCase();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void writesThroughSymbolicLinks_data();
    void writesThroughSymbolicLinks();
    void refusesToReplaceWhatIsNotAFile_data();
    void refusesToReplaceWhatIsNotAFile();
    void keepsOwnerAndGroup();

    void deletesOnlyFilesInDirectory_data();
    void deletesOnlyFilesInDirectory();

    void readsWholeFile();

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    std::string dir_;
};

void TestFileSystem::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    dir_ = RealPath(*tmp_);
}

void TestFileSystem::cleanup() { tmp_.reset(); }

void TestFileSystem::errorTexts_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Invalid filename";
    QTest::newRow("4") << 4 << "Too many open files";
    QTest::newRow("5") << 5 << "File access denied";
    QTest::newRow("100") << 100 << "Read beyond end of file";
    QTest::newRow("101") << 101 << "Disk full";
    QTest::newRow("106") << 106 << "Invalid numeric input";
    QTest::newRow("32") << 32 << "I/O error 32";
    QTest::newRow("1117") << 1117 << "I/O error 1117";
}

void TestFileSystem::errorTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(IoErrorText(code)), text);
    const IoError error(code);
    QCOMPARE(error.Code(), code);
    QCOMPARE(QString::fromUtf8(error.what()), text);
}

void TestFileSystem::errnoCodes_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("code");
    QTest::newRow("ENOENT") << ENOENT << 2;
    QTest::newRow("ENOTDIR") << ENOTDIR << 3;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 3;
    QTest::newRow("EMFILE") << EMFILE << 4;
    QTest::newRow("EACCES") << EACCES << 5;
    QTest::newRow("EISDIR") << EISDIR << 5;
    QTest::newRow("ENOSPC") << ENOSPC << 101;
    QTest::newRow("EROFS") << EROFS << 19;
    QTest::newRow("ETXTBSY") << ETXTBSY << 32;
    QTest::newRow("EIO") << EIO << 1117;
    QTest::newRow("ELOOP") << ELOOP << 1921;
    QTest::newRow("EXDEV") << EXDEV << 31;
}

void TestFileSystem::errnoCodes() {
    QFETCH(int, err);
    QFETCH(int, code);
    QCOMPARE(IoCodeFromErrno(err), code);
}

void TestFileSystem::readsLines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("anyLineEnd");  // LineEnds::Any instead of CR only
    using L = QList<QByteArray>;
    QTest::newRow("CR LF") << B("a\r\nb\r\n") << L{"a", "b", "", ""} << false;
    QTest::newRow("bare CR") << B("a\rb") << L{"a", "b", ""} << false;
    QTest::newRow("bare LF is a character") << B("a\nb\r\nc") << L{"a\nb", "c", ""} << false;
    QTest::newRow("one LF skipped after CR") << B("a\r\n\nb") << L{"a", "\nb", ""} << false;
    QTest::newRow("CR CR LF") << B("a\r\r\nb") << L{"a", "", "b"} << false;
    QTest::newRow("0x1A ends the text") << B("a\r\nb\x1a"
                                             "c\r\nd")
                                        << L{"a", "b", "", ""} << false;
    QTest::newRow("0x1A right after CR") << B("a\r\x1a\nb") << L{"a", "", ""} << false;
    QTest::newRow("NUL is a character") << B("a\0b\r\n") << L{B("a\0b"), ""} << false;
    QTest::newRow("empty") << B("") << L{"", ""} << false;
    QTest::newRow("long line") << Q(std::string(10000, 'z') + "\r\nq")
                               << L{Q(std::string(10000, 'z')), "q"} << false;
    QTest::newRow("any: bare LF") << B("a\nb\n\nc") << L{"a", "b", "", "c", ""} << true;
    QTest::newRow("any: CR LF") << B("a\r\nb\r\n") << L{"a", "b", ""} << true;
    QTest::newRow("any: bare CR") << B("a\rb") << L{"a", "b", ""} << true;
    QTest::newRow("any: LF CR ends two lines") << B("a\n\rb") << L{"a", "", "b"} << true;
    QTest::newRow("any: CR LF across a read boundary")
        << Q(std::string(511, 'x') + "\r\nb") << L{Q(std::string(511, 'x')), "b", ""} << true;
    QTest::newRow("any: 0x1A ends the text") << B("a\x1a\nb") << L{"a", ""} << true;
    QTest::newRow("any: no line end") << B("path") << L{"path", ""} << true;
}

void TestFileSystem::readsLines() {
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(bool, anyLineEnd);
    WriteBytes(dir_ + "/t.txt", S(content));
    TextReader reader(DirectoryHandle::Open(dir_), "t.txt",
                      anyLineEnd ? LineEnds::Any : LineEnds::CarriageReturn);
    for (const QByteArray& expected : lines) QCOMPARE(Q(reader.ReadLine()), expected);
}

void TestFileSystem::keepLimitsHeldBytesButConsumesLine() {
    WriteBytes(dir_ + "/t.txt", std::string(9000, 'k') + "\r\nnext\r\n");
    TextReader reader(DirectoryHandle::Open(dir_), "t.txt");
    QCOMPARE(Q(reader.ReadLine(3)), B("kkk"));
    QCOMPARE(Q(reader.ReadLine(0)), B(""));
    QCOMPARE(Q(reader.ReadLine()), B(""));
}

void TestFileSystem::refusesWhatIsNotARegularFile_data() {
    // What stands at x.msg, and the name asked for (a name that is not a bare
    // entry name is refused as an invalid file name).
    QTest::addColumn<MakeEntry>("make");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("code");
    const MakeEntry file = [](const std::string& path) {
        WriteBytes(path, "x");
        return true;
    };
    QTest::newRow("directory") << MakeEntry(MakeEmptyDirectory) << B("x.msg") << 5;
    QTest::newRow("fifo without writer") << MakeEntry(MakeFifo) << B("x.msg") << 5;
    QTest::newRow("missing") << MakeEntry(MakeNothing) << B("x.msg") << 2;
    QTest::newRow("inside a file") << file << B("x.msg/y") << 3;
    QTest::newRow("NUL in the name") << file << B("x.msg\0z") << 3;
}

void TestFileSystem::refusesWhatIsNotARegularFile() {
    QFETCH(MakeEntry, make);
    QFETCH(QByteArray, name);
    QFETCH(int, code);
    QVERIFY(make(dir_ + "/x.msg"));
    const DirectoryHandle dir = DirectoryHandle::Open(dir_);
    try {
        TextReader reader(dir, S(name));
        QFAIL("opened");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
    try {
        ReadWholeFile(dir, S(name), 1000);
        QFAIL("opened");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
}

void TestFileSystem::closesFilesOnEveryPath() {
    WriteBytes(dir_ + "/a.msg", "From: Ilse\r\n");
    MakeDirectory(dir_ + "/b.msg");
    QVERIFY(::symlink("b.msg/linked.ini", (dir_ + "/link.ini").c_str()) == 0);
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 3; ++i) {
        const DirectoryHandle dir = DirectoryHandle::Open(dir_);
        { TextReader reader(dir, "a.msg"); }
        QVERIFY_THROWS_EXCEPTION(IoError, TextReader(dir, "b.msg"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ForEachMessageEntry(dir, [](const std::string&, bool) {
                                     throw std::runtime_error("stop");
                                 }));
        QVERIFY(ResolveEntryName(dir, "A.MSG").has_value());
        QVERIFY_THROWS_EXCEPTION(IoError, RemoveFileEntry(dir, "B.MSG"));
        WriteFileSafely(dir, "c.ini", "x\r\n");
        WriteFileSafely(dir, "link.ini", "x\r\n");  // through a link into b.msg
        QVERIFY_THROWS_EXCEPTION(IoError, WriteFileSafely(dir, "b.msg", "x\r\n"));
        QVERIFY(DirectoryHandle::Enter(dir, "b.msg").Duplicate().Path() == dir_ + "/b.msg");
        QVERIFY(!DirectoryHandle::Enter(dir, "a.msg").IsOpen());
        QCOMPARE(OpenDescriptorCount(), before + 1);  // the open directory only
    }
    QCOMPARE(OpenDescriptorCount(), before);
}

void TestFileSystem::resolvesNamesIgnoringCase() {
    WriteBytes(dir_ + "/0042.Msg", "1");
    WriteBytes(dir_ + "/0042.MSG", "2");
    WriteBytes(dir_ + "/caf\xe9.msg", "3");
    WriteBytes(dir_ + "/exact.msg", "4");
    WriteBytes(dir_ + "/EXACT.msg", "5");

    const DirectoryHandle dir = DirectoryHandle::Open(dir_);
    QCOMPARE(Q(ResolveEntryName(dir, "0042.msg").value_or("-")), B("0042.MSG"));  // byte order
    QCOMPARE(Q(ResolveEntryName(dir, "0042.Msg").value_or("-")), B("0042.Msg"));  // exact first
    QCOMPARE(Q(ResolveEntryName(dir, "exact.msg").value_or("-")), B("exact.msg"));
    QCOMPARE(Q(ResolveEntryName(dir, "EXACT.MSG").value_or("-")), B("EXACT.msg"));
    QCOMPARE(Q(ResolveEntryName(dir, "CAF\xe9.MSG").value_or("-")), B("caf\xe9.msg"));
    QVERIFY(!ResolveEntryName(dir, "CAF\xc9.MSG"));  // only ASCII letters fold
    QVERIFY(!ResolveEntryName(dir, "0043.msg"));
    QVERIFY(!ResolveEntryName(dir, "../" + dir_.substr(dir_.rfind('/') + 1) + "/exact.msg"));
    QVERIFY(!ResolveEntryName(DirectoryHandle::Open(dir_ + "/missing"), "exact.msg"));
}

void TestFileSystem::enumeratesMessageEntries() {
    for (const char* name : {"0001.msg", "0002.MSG", ".0007.msg", "\xff\xfe.msg", ".msg", "a.txt",
                             "0003.msgx", "0004msg"}) {
        WriteBytes(dir_ + "/" + name, "x");
    }
    MakeDirectory(dir_ + "/0009.msg");
    QVERIFY(::symlink("nowhere", (dir_ + "/0010.mSg").c_str()) == 0);

    std::vector<std::pair<std::string, bool>> seen;
    ForEachMessageEntry(DirectoryHandle::Open(dir_), [&](const std::string& name, bool regular) {
        seen.emplace_back(name, regular);
    });
    std::sort(seen.begin(), seen.end());
    const std::vector<std::pair<std::string, bool>> expected{
        {".0007.msg", true}, {".msg", true},      {"0001.msg", true},    {"0002.MSG", true},
        {"0009.msg", false}, {"0010.mSg", false}, {"\xff\xfe.msg", true}};
    QVERIFY(seen == expected);
}

void TestFileSystem::enumerationOfMissingDirectoryIsEmpty() {
    int calls = 0;
    const auto count = [&](const std::string&, bool) { ++calls; };
    const DirectoryHandle missing = DirectoryHandle::Open(dir_ + "/missing");
    QVERIFY(!missing.IsOpen());
    ForEachMessageEntry(missing, count);
    WriteBytes(dir_ + "/file.msg", "x");
    QVERIFY(!DirectoryHandle::Open(dir_ + "/file.msg").IsOpen());
    ForEachMessageEntry(DirectoryHandle::Open(dir_ + "/file.msg"), count);
    QCOMPARE(calls, 0);
}

void TestFileSystem::entersDirectoriesAsTheWorkingDirectory() {
    // Entered as chdir(2) would change to it, its path as getcwd(3) would
    // tell it: absolute, without a trailing separator unless it is the root.
    MakeDirectory(dir_ + "/mail");
    const DirectoryHandle mail = DirectoryHandle::Enter(DirectoryHandle::Open(dir_), "mail/");
    QCOMPARE(Q(mail.Path()), Q(dir_ + "/mail"));
    QCOMPARE(Q(mail.Duplicate().Path()), Q(dir_ + "/mail"));
    QCOMPARE(Q(DirectoryHandle::Enter(mail, dir_ + "/mail/").Path()), Q(dir_ + "/mail"));
    QCOMPARE(Q(DirectoryHandle::Enter(mail, "..").Path()), Q(dir_));
    QCOMPARE(Q(DirectoryHandle::Enter(mail, "/").Path()), B("/"));
    // What chdir(2) refuses: a relative path starts at `mail`.
    for (const std::string& path :
         {dir_ + "/missing", std::string(), dir_ + std::string(1, '\0'), std::string("mail")}) {
        QVERIFY(!DirectoryHandle::Enter(mail, path).IsOpen());
    }
    // With no directory to start from, only an absolute path leads anywhere.
    QVERIFY(!DirectoryHandle::Enter(DirectoryHandle(), "mail").IsOpen());
    QCOMPARE(Q(DirectoryHandle::Enter(DirectoryHandle(), dir_).Path()), Q(dir_));
    QCOMPARE(Q(DirectoryHandle().Path()), B(""));
    QVERIFY(!DirectoryHandle().Duplicate().IsOpen());

    // No path is ever taken against the process's working directory.
    for (const char* path : {"", ".", "mail"}) QVERIFY(!DirectoryHandle::Open(path).IsOpen());
    QVERIFY(!ResolveEntryName(DirectoryHandle::Open(""), "mail"));
}

void TestFileSystem::writesAtomically() {
    const std::string path = dir_ + "/KORVEL.INI";
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI",
                    B("C:\\MERIDIAN\\MAIL\\\r\n\xe9").toStdString());
    QCOMPARE(Q(ReadBytes(path)), B("C:\\MERIDIAN\\MAIL\\\r\n\xe9"));
    QVERIFY(::chmod(path.c_str(), 0640) == 0);
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "second\r\n");
    QCOMPARE(Q(ReadBytes(path)), B("second\r\n"));
    struct stat info {};
    QVERIFY(::stat(path.c_str(), &info) == 0);
    QCOMPARE(info.st_mode & 0777, 0640u);
    QCOMPARE(EntryNames(dir_), QStringList{"KORVEL.INI"});
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "");
    QCOMPARE(Q(ReadBytes(path)), B(""));

    // Only a bare name in an open directory is ever written.
    QVERIFY_THROWS_EXCEPTION(IoError, WriteFileSafely(DirectoryHandle(), "KORVEL.INI", "x"));
    MakeDirectory(dir_ + "/sub");
    for (const char* name : {"sub/KORVEL.INI", "../KORVEL.INI", "", ".", ".."}) {
        QVERIFY_THROWS_EXCEPTION(IoError,
                                 WriteFileSafely(DirectoryHandle::Open(dir_ + "/sub"), name, "x"));
    }
    QCOMPARE(Q(ReadBytes(path)), B(""));
    QCOMPARE(EntryNames(dir_ + "/sub"), QStringList());
}

void TestFileSystem::replacesFileFoundIgnoringCase() {
    WriteBytes(dir_ + "/korvel.ini", "old\r\n");
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "new\r\n");
    QCOMPARE(EntryNames(dir_), QStringList{"korvel.ini"});
    QCOMPARE(Q(ReadBytes(dir_ + "/korvel.ini")), B("new\r\n"));
}

void TestFileSystem::failedWriteLeavesOldFile_data() {
    QTest::addColumn<int>("failingCall");
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("code");
    QTest::newRow("disk full at once") << 1 << ENOSPC << 101;
    QTest::newRow("disk full part-way") << 3 << ENOSPC << 101;
    QTest::newRow("device error") << 2 << EIO << 1117;
}

void TestFileSystem::failedWriteLeavesOldFile() {
    QFETCH(int, failingCall);
    QFETCH(int, err);
    QFETCH(int, code);
    const std::string path = dir_ + "/KORVEL.INI";
    const std::string old = B("D:\\GAME\\MAIL\r\nsecond line\x1a\0tail").toStdString();
    WriteBytes(path, old);

    int calls = 0;
    try {
        const WriteFault fault(failingCall, err);
        try {
            WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", std::string(20000, 'n'));
        } catch (...) {
            calls = fault.Calls();
            throw;
        }
        QFAIL("write succeeded");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
    QCOMPARE(calls, failingCall);
    QCOMPARE(Q(ReadBytes(path)), Q(old));
    QCOMPARE(EntryNames(dir_), QStringList{"KORVEL.INI"});  // no temporary file left
}

void TestFileSystem::writesThroughSymbolicLinks_data() {
    // Links from dir_/KORVEL.INI, each to the next, the last one's target
    // relative to where that link stands; the content ends up in `target`.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetExisted");
    QTest::newRow("link to a file beside it") << QStringList{"real.ini"} << "real.ini" << true;
    QTest::newRow("link into another directory")
        << QStringList{"conf/korvel.ini"} << "conf/korvel.ini" << true;
    QTest::newRow("chain of links")
        << QStringList{"conf/step", "../real.ini"} << "real.ini" << true;
    QTest::newRow("absolute link")
        << QStringList{"{dir}/conf/korvel.ini"} << "conf/korvel.ini" << true;
    QTest::newRow("dangling link: the target is made")
        << QStringList{"conf/new.ini"} << "conf/new.ini" << false;
}

void TestFileSystem::writesThroughSymbolicLinks() {
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(bool, targetExisted);
    MakeDirectory(dir_ + "/conf");
    const std::string targetPath = dir_ + "/" + target.toStdString();
    if (targetExisted) {
        WriteBytes(targetPath, "old\r\n");
        QVERIFY(::chmod(targetPath.c_str(), 0600) == 0);
    }
    std::string from = dir_ + "/KORVEL.INI";
    for (QString link : links) {
        link.replace("{dir}", QString::fromStdString(dir_));
        QVERIFY(::symlink(link.toStdString().c_str(), from.c_str()) == 0);
        from = dir_ + "/conf/step";
    }
    const QStringList before = EntryNames(dir_) + EntryNames(dir_ + "/conf");

    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "new\r\n");

    QCOMPARE(Q(ReadBytes(targetPath)), B("new\r\n"));
    QVERIFY(QFileInfo(QString::fromStdString(dir_ + "/KORVEL.INI")).isSymLink());
    struct stat info {};
    QVERIFY(::stat(targetPath.c_str(), &info) == 0);
    if (targetExisted) QCOMPARE(info.st_mode & 0777, 0600u);
    QStringList after = EntryNames(dir_) + EntryNames(dir_ + "/conf");
    if (!targetExisted) after.removeOne(QFileInfo(target).fileName());
    QCOMPARE(after, before);  // no temporary file left, no link replaced
}

void TestFileSystem::refusesToReplaceWhatIsNotAFile_data() {
    QTest::addColumn<MakeEntry>("make");  // what stands at KORVEL.INI
    QTest::addColumn<int>("code");
    QTest::newRow("directory") << MakeEntry(MakeEmptyDirectory) << 5;
    QTest::newRow("fifo") << MakeEntry(MakeFifo) << 5;
    QTest::newRow("link to a directory") << MakeEntry([](const std::string& path) {
        return MakeEmptyDirectory(path.substr(0, path.rfind('/')) + "/d") && LinkTo("d")(path);
    }) << 5;
    QTest::newRow("link loop") << MakeEntry(MakeLinkLoop) << 1921;
}

void TestFileSystem::refusesToReplaceWhatIsNotAFile() {
    QFETCH(MakeEntry, make);
    QFETCH(int, code);
    QVERIFY(make(dir_ + "/KORVEL.INI"));
    const QStringList before = EntryNames(dir_);
    try {
        WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "new\r\n");
        QFAIL("written");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
    QCOMPARE(EntryNames(dir_), before);
}

void TestFileSystem::keepsOwnerAndGroup() {
    if (::geteuid() != 0) QSKIP("only root may give a file to another user");
    const std::string path = dir_ + "/KORVEL.INI";
    WriteBytes(path, "old\r\n");
    QVERIFY(::chown(path.c_str(), 65534, 65534) == 0);
    QVERIFY(::chmod(path.c_str(), 0604) == 0);
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "new\r\n");
    struct stat info {};
    QVERIFY(::stat(path.c_str(), &info) == 0);
    QCOMPARE(info.st_uid, uid_t(65534));
    QCOMPARE(info.st_gid, gid_t(65534));
    QCOMPARE(info.st_mode & 07777, 0604u);
    QCOMPARE(Q(ReadBytes(path)), B("new\r\n"));
}

void TestFileSystem::deletesOnlyFilesInDirectory_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("code");  // 0: removed
    QTest::addColumn<QStringList>("left");
    const QStringList all{"0001.MSG", "0002.msg", "0003.msg", "0004.msg", "0005.msg", "keep"};
    QTest::newRow("exact name") << B("0002.msg") << 0
                                << QStringList{"0001.MSG", "0003.msg", "0004.msg", "0005.msg",
                                               "keep"};
    QTest::newRow("other letter case")
        << B("0001.msg") << 0
        << QStringList{"0002.msg", "0003.msg", "0004.msg", "0005.msg", "keep"};
    QTest::newRow("directory") << B("0003.msg") << 5 << all;
    QTest::newRow("symbolic link: the link goes, not its target")
        << B("0004.msg") << 0
        << QStringList{"0001.MSG", "0002.msg", "0003.msg", "0005.msg", "keep"};
    QTest::newRow("fifo") << B("0005.msg") << 5 << all;
    QTest::newRow("missing") << B("0006.msg") << 2 << all;
    QTest::newRow("parent path") << B("../outside.msg") << 2 << all;
    QTest::newRow("sub path") << B("keep/inner.msg") << 2 << all;
    QTest::newRow("dot") << B(".") << 2 << all;
    QTest::newRow("dot dot") << B("..") << 2 << all;
    QTest::newRow("empty") << B("") << 2 << all;
}

void TestFileSystem::deletesOnlyFilesInDirectory() {
    QFETCH(QByteArray, name);
    QFETCH(int, code);
    QFETCH(QStringList, left);
    // dir_/outside.msg lies beside the mail directory dir_/mail.
    const std::string mail = dir_ + "/mail";
    MakeDirectory(mail);
    WriteBytes(dir_ + "/outside.msg", "x");
    WriteBytes(mail + "/0001.MSG", "x");
    WriteBytes(mail + "/0002.msg", "x");
    MakeDirectory(mail + "/0003.msg");
    QVERIFY(::symlink("../outside.msg", (mail + "/0004.msg").c_str()) == 0);
    QVERIFY(::mkfifo((mail + "/0005.msg").c_str(), 0644) == 0);
    MakeDirectory(mail + "/keep");
    WriteBytes(mail + "/keep/inner.msg", "x");

    int thrown = 0;
    try {
        RemoveFileEntry(DirectoryHandle::Open(mail), S(name));
    } catch (const IoError& e) {
        thrown = e.Code();
    }
    QCOMPARE(thrown, code);
    QCOMPARE(EntryNames(mail), left);
    QVERIFY(Exists(dir_ + "/outside.msg"));
    QVERIFY(Exists(mail + "/keep/inner.msg"));
    QVERIFY_THROWS_EXCEPTION(IoError, RemoveFileEntry(DirectoryHandle(), "0002.msg"));
}

void TestFileSystem::readsWholeFile() {
    const std::string content = B("line\n\r\0\x1a").toStdString() + std::string(100000, 'w');
    WriteBytes(dir_ + "/0001.msg", content);
    const DirectoryHandle dir = DirectoryHandle::Open(dir_);
    const WholeFile whole = ReadWholeFile(dir, "0001.msg", content.size());
    QVERIFY(!whole.tooLarge);
    QCOMPARE(Q(whole.bytes), Q(content));

    const WholeFile cut = ReadWholeFile(dir, "0001.msg", content.size() - 1);
    QVERIFY(cut.tooLarge);
    QCOMPARE(Q(cut.bytes), Q(content.substr(0, content.size() - 1)));
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_file_system.moc"
