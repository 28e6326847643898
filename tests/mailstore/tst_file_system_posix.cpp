// The file layer's cases that need POSIX: errno values, open file
// descriptors, the write(2) seam, symbolic links, FIFOs, permission bits,
// owners and names that are not UTF-8.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <cerrno>

#include "mailstore/errors.h"
#include "mailstore/errors_posix.h"
#include "mailstore/file_system.h"
#include "support/fixture_posix.h"
#include "support/write_fault.h"
#include "tst_file_system.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Open file descriptors of this process, to show that nothing stays open.
int OpenDescriptorCount() {
    // The count takes in the entries . and .. and the descriptor that opendir itself holds, so it
    // is higher than the true number by a fixed amount. Only differences between two counts mean
    // anything. It stays 0 where /proc/self/fd cannot be opened, and the check for before + 1 in
    // closesFilesOnEveryPath then fails instead of passing unnoticed.
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr) ++count;
        ::closedir(dir);
    }
    return count;
}

}  // namespace

class TestFileSystemPosix : public TestFileSystem {
    Q_OBJECT

private slots:
    // QTest calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it made.
    void errnoCodes_data();
    void errnoCodes();
    void closesFilesOnEveryPath();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();
    void writesThroughSymbolicLinks_data();
    void writesThroughSymbolicLinks();
    void keepsPermissionBits();
    void keepsOwnerAndGroup();
    void exactNameLeavesOtherCases();
};

namespace korvel::test {

// A blocking open of a FIFO for reading waits until a writer comes, and none comes here: a reader
// that opened it so would hang the test instead of giving code 5.
void AddPlatformUnreadableRows() {
    QTest::newRow("fifo without writer") << MakeEntry(MakeFifo) << B("x.msg") << 5;
}

// Each row holds the names in the directory, the name asked for and the name expected, empty for
// no match. In byte order 0042.MSG comes before 0042.Msg, as S is 0x53 and s is 0x73.
void AddPlatformNameRows() {
    const QByteArrayList twoCases{"0042.Msg", "0042.MSG"};
    QTest::newRow("other letter case: the first in byte order")
        << twoCases << B("0042.msg") << B("0042.MSG");
    QTest::newRow("exact name first") << twoCases << B("0042.Msg") << B("0042.Msg");
    // Neither entry equals EXACT.MSG byte for byte, so byte order decides: E (0x45) comes before e
    // (0x65).
    QTest::newRow("exact name first, the other in upper case")
        << QByteArrayList{"exact.msg", "EXACT.msg"} << B("EXACT.MSG") << B("EXACT.msg");
    QTest::newRow("a Latin-1 name")
        << QByteArrayList{"caf\xe9.msg"} << B("CAF\xe9.MSG") << B("caf\xe9.msg");
    // 0xC9 and 0xE9 are the two cases of one letter in Latin-1, but they differ as bytes and lie
    // outside ASCII, so nothing matches. The row above matches because 0xE9 is the same on both
    // sides.
    QTest::newRow("only ASCII letters fold")
        << QByteArrayList{"caf\xe9.msg"} << B("CAF\xc9.MSG") << B("");
}

// Returns each name made with the flag expected for it: true for the regular file, false for the
// link, whose target does not exist. The directory must not hold 0010.mSg yet, since symlink fails
// on an existing name.
std::vector<std::pair<std::string, bool>> MakePlatformMessageEntries(const std::string& dir) {
    WriteBytes(dir + "/\xff\xfe.msg", "x");
    if (::symlink("nowhere", (dir + "/0010.mSg").c_str()) != 0) throw std::runtime_error("symlink");
    return {{"\xff\xfe.msg", true}, {"0010.mSg", false}};
}

void AddPlatformPathRows() {
    QTest::newRow("the root") << "/"
                              << "/";
    QTest::newRow("doubled separators") << "{dir}//mail//"
                                        << "{mail}";
}

void AddPlatformUnwritableRows() {
    QTest::newRow("fifo") << MakeEntry(MakeFifo) << 5;
    QTest::newRow("link to a directory") << MakeEntry([](const std::string& path) {
        return MakeEmptyDirectory(path.substr(0, path.rfind('/')) + "/d") && LinkTo("d")(path);
    }) << 5;
    QTest::newRow("link loop") << MakeEntry(MakeLinkLoop) << 1921;
}

// The last column is the name that should be gone afterwards, empty when the delete is refused. A
// plain literal enters a row as QString and a B() value as QByteArray, and the columns must have
// been added with those types.
void AddPlatformDeleteRows() {
    QTest::newRow("symbolic link: the link goes, not its target")
        << B("0004.msg") << LinkTo("../outside.msg") << 0 << "0004.msg";
    QTest::newRow("fifo") << B("0004.msg") << MakeEntry(MakeFifo) << 5 << "";
}

}  // namespace korvel::test

// Several errno values share one code, such as EACCES and EISDIR. The codes for ENOSPC, EIO and
// ELOOP are expected again in failedWriteLeavesOldFile_data and AddPlatformUnwritableRows, so a
// change here has to be made there too.
void TestFileSystemPosix::errnoCodes_data() {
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

void TestFileSystemPosix::errnoCodes() {
    QFETCH(int, err);
    QFETCH(int, code);
    QCOMPARE(IoCodeFromErrno(err), code);
}

void TestFileSystemPosix::closesFilesOnEveryPath() {
    WriteBytes(dir_ + "/a.msg", "From: Ilse\r\n");
    MakeDirectory(dir_ + "/b.msg");
    // The link dangles at first. The first pass of the loop makes b.msg/linked.ini through it, and
    // the later passes replace that file, so both ways of writing are counted.
    QVERIFY(::symlink("b.msg/linked.ini", (dir_ + "/link.ini").c_str()) == 0);
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 3; ++i) {
        const DirectoryHandle dir = DirectoryHandle::Open(dir_);
        { TextReader reader(dir, "a.msg"); }
        QVERIFY_THROWS_EXCEPTION(IoError, TextReader(dir, "b.msg"));
        // The exception leaves the listing half done, so whatever it opened has to be closed while
        // the stack unwinds.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ForEachMessageEntry(dir, [](const std::string&, bool) {
                                     throw std::runtime_error("stop");
                                 }));
        QVERIFY(ResolveEntryName(dir, "A.MSG").has_value());
        // B.MSG finds b.msg, which is a directory and must survive the refusal: the lines below
        // still write into it and enter it.
        QVERIFY_THROWS_EXCEPTION(IoError, RemoveFileEntry(dir, "B.MSG"));
        WriteFileSafely(dir, "c.ini", "x\r\n");
        WriteFileSafely(dir, "link.ini", "x\r\n");  // through a link into b.msg
        QVERIFY_THROWS_EXCEPTION(IoError, WriteFileSafely(dir, "b.msg", "x\r\n"));
        // Both handles are temporaries and close at the end of this statement, before the count
        // below.
        QVERIFY(DirectoryHandle::Enter(dir, "b.msg").Duplicate().Path() == dir_ + "/b.msg");
        QVERIFY(!DirectoryHandle::Enter(dir, "a.msg").IsOpen());
        QCOMPARE(OpenDescriptorCount(), before + 1);  // the open directory only
    }
    QCOMPARE(OpenDescriptorCount(), before);
}

void TestFileSystemPosix::failedWriteLeavesOldFile_data() {
    QTest::addColumn<int>("failingCall");
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("code");
    QTest::newRow("disk full at once") << 1 << ENOSPC << 101;
    QTest::newRow("disk full part-way") << 3 << ENOSPC << 101;
    QTest::newRow("device error") << 2 << EIO << 1117;
}

void TestFileSystemPosix::failedWriteLeavesOldFile() {
    QFETCH(int, failingCall);
    QFETCH(int, err);
    QFETCH(int, code);
    const std::string path = dir_ + "/KORVEL.INI";
    // A std::string made straight from this literal would end at the NUL, hence the way through
    // B().
    const std::string old = B("D:\\GAME\\MAIL\r\nsecond line\x1a\0tail").toStdString();
    WriteBytes(path, old);

    int calls = 0;
    try {
        const WriteFault fault(failingCall, err);
        try {
            // The content must take at least three write calls, or the row that fails the third
            // one would end in "write succeeded".
            WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", std::string(20000, 'n'));
        } catch (...) {
            // The count is read here because fault is already destroyed when the outer catch runs.
            calls = fault.Calls();
            throw;
        }
        QFAIL("write succeeded");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
    // Equality also shows that the writer gives up at the first failure: a retry would raise the
    // count.
    QCOMPARE(calls, failingCall);
    QCOMPARE(Q(ReadBytes(path)), Q(old));
    QCOMPARE(EntryNames(dir_), QStringList{"KORVEL.INI"});  // no temporary file left
}

void TestFileSystemPosix::writesThroughSymbolicLinks_data() {
    // Links from dir_/KORVEL.INI, each to the next, the last one's target
    // relative to where that link stands; the content ends up in `target`.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetExisted");
    QTest::newRow("link to a file beside it") << QStringList{"real.ini"} << "real.ini" << true;
    QTest::newRow("link into another directory")
        << QStringList{"conf/korvel.ini"} << "conf/korvel.ini" << true;
    // KORVEL.INI leads to conf/step, and ../real.ini counts from conf, so the content ends up in
    // dir_/real.ini.
    QTest::newRow("chain of links")
        << QStringList{"conf/step", "../real.ini"} << "real.ini" << true;
    QTest::newRow("absolute link")
        << QStringList{"{dir}/conf/korvel.ini"} << "conf/korvel.ini" << true;
    QTest::newRow("dangling link: the target is made")
        << QStringList{"conf/new.ini"} << "conf/new.ini" << false;
}

void TestFileSystemPosix::writesThroughSymbolicLinks() {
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
        // A second link always stands at conf/step, so a row with two links must name conf/step
        // first. A third would fail, as that name is then taken.
        from = dir_ + "/conf/step";
    }
    const QStringList before = EntryNames(dir_) + EntryNames(dir_ + "/conf");

    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "new\r\n");

    QCOMPARE(Q(ReadBytes(targetPath)), B("new\r\n"));
    QVERIFY(QFileInfo(QString::fromStdString(dir_ + "/KORVEL.INI")).isSymLink());
    struct stat info {};
    // stat follows the links, so this is the mode of the target and not that of KORVEL.INI.
    QVERIFY(::stat(targetPath.c_str(), &info) == 0);
    if (targetExisted) QCOMPARE(info.st_mode & 0777, 0600u);
    QStringList after = EntryNames(dir_) + EntryNames(dir_ + "/conf");
    // The target's name is the one addition allowed when it did not exist before.
    if (!targetExisted) after.removeOne(QFileInfo(target).fileName());
    QCOMPARE(after, before);  // no temporary file left, no link replaced
}

void TestFileSystemPosix::keepsOwnerAndGroup() {
    if (::geteuid() != 0) QSKIP("only root may give a file to another user");
    const std::string path = dir_ + "/KORVEL.INI";
    WriteBytes(path, "old\r\n");
    // A file that root creates belongs to root, so a writer that puts a new file in place of the
    // old one has to pass on owner and group.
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

// A file named by the user (a PDF) is written under exactly its name: a file
// whose name differs only in letter case is another file here, and stays.
void TestFileSystemPosix::exactNameLeavesOtherCases() {
    WriteBytes(dir_ + "/Report.pdf", "old");
    const DirectoryHandle dir = DirectoryHandle::Open(dir_);
    WriteFileSafely(dir, "report.pdf", "new", NameLookup::Exact);
    QCOMPARE(ReadBytes(dir_ + "/Report.pdf"), std::string("old"));
    QCOMPARE(ReadBytes(dir_ + "/report.pdf"), std::string("new"));
    // The settings file's lookup still finds either.
    WriteFileSafely(dir, "REPORT.PDF", "newer");
    // Both files match REPORT.PDF without regard to case and neither matches exactly. R (0x52)
    // comes before r (0x72), so Report.pdf is the one written.
    QCOMPARE(ReadBytes(dir_ + "/Report.pdf"), std::string("newer"));
}

void TestFileSystemPosix::keepsPermissionBits() {
    const std::string path = dir_ + "/KORVEL.INI";
    WriteBytes(path, "first\r\n");
    // 0640 differs from the 0644 that a common umask of 022 leaves on a new file, so a mode that
    // was not carried over shows.
    QVERIFY(::chmod(path.c_str(), 0640) == 0);
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "second\r\n");
    QCOMPARE(Q(ReadBytes(path)), B("second\r\n"));
    struct stat info {};
    QVERIFY(::stat(path.c_str(), &info) == 0);
    QCOMPARE(info.st_mode & 0777, 0640u);
}

// The guiless main needs no display. The .moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileSystemPosix)
#include "tst_file_system_posix.moc"
