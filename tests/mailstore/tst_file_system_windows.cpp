// The file layer's cases that only Windows has: its error codes, the
// read-only and hidden attributes, files another program holds open, its
// own rule of letter case, the characters it forbids in names, drive
// letters and UNC paths.

#include <windows.h>

#include <optional>

#include <QTest>

#include "mailstore/errors.h"
#include "mailstore/errors_windows.h"
#include "mailstore/file_system.h"
#include "support/fixture_windows.h"
#include "tst_file_system.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// True when every bit of `attributes` is set. INVALID_FILE_ATTRIBUTES has all bits set, so without
// the first check a missing file would pass for any mask. For a symbolic link the attributes are
// the link's own, not its target's, which the reparse point checks below need.
bool HasAttributes(const std::string& path, DWORD attributes) {
    const DWORD found = ::GetFileAttributesW(FsPath(path).c_str());
    return found != INVALID_FILE_ATTRIBUTES && (found & attributes) == attributes;
}

}  // namespace

// Qt Test finds slots through the meta object, base classes included, so this one class runs the
// shared cases as well as its own, with the base's init and cleanup around them. Some tests here
// compare the complete listing of dir_, so they need it empty at the start.
class TestFileSystemWindows : public TestFileSystem {
    Q_OBJECT

private slots:
    void windowsErrorCodes_data();
    void windowsErrorCodes();
    void keepsAttributes();
    void takesALinkAsAnEntry_data();
    void takesALinkAsAnEntry();
    void refusesAFileMadeMeanwhile_data();
    void refusesAFileMadeMeanwhile();
};

namespace korvel::test {

void AddPlatformUnreadableRows() {
    const MakeEntry file = [](const std::string& path) {
        WriteBytes(path, "x");
        return true;
    };
    QTest::newRow("held open without sharing") << HeldWithoutSharing("x") << B("x.msg") << 32;
    QTest::newRow("a character Windows forbids") << file << B("x?.msg") << 3;
    QTest::newRow("a name that is not UTF-8") << file << B("x\xff.msg") << 3;
}

void AddPlatformNameRows() {
    // Windows folds the letters of every script, one character for one.
    QTest::newRow("letters beyond ASCII fold")
        << QByteArrayList{"caf\xc3\xa9.msg"} << B("CAF\xc3\x89.MSG") << B("caf\xc3\xa9.msg");
    QTest::newRow("Cyrillic letters fold")
        << QByteArrayList{"\xd0\xbf\xd0\xb8\xd1\x81\xd1\x8c\xd0\xbc\xd0\xbe.msg"}
        << B("\xd0\x9f\xd0\x98\xd0\xa1\xd0\xac\xd0\x9c\xd0\x9e.MSG")
        << B("\xd0\xbf\xd0\xb8\xd1\x81\xd1\x8c\xd0\xbc\xd0\xbe.msg");
    // The literal is split because e is a hex digit and would be taken into the escape before it.
    // Folded one character for one, the names cannot match: the first has 10 characters, the
    // second 11.
    QTest::newRow("sharp s is not SS") << QByteArrayList{"stra\xc3\x9f" "e.msg"}
                                       << B("STRASSE.MSG") << B("");
    // In a Windows search ? is a wildcard that would find exact.msg, so the name must not reach
    // one as it stands.
    QTest::newRow("a character Windows forbids")
        << QByteArrayList{"exact.msg"} << B("exa?t.msg") << B("");
}

std::vector<std::pair<std::string, bool>> MakePlatformMessageEntries(const std::string& dir) {
    // Throws since QVERIFY leaves by a plain return, which a function with a result cannot do.
    if (!HiddenFile("x")(dir + "/0010.mSg") || !ReadOnlyFile("x")(dir + "/0011.msg"))
        throw std::runtime_error("cannot set attributes");
    WriteBytes(dir + "/\xc3\xa9t\xc3\xa9.msg", "x");
    return {{"0010.mSg", true}, {"0011.msg", true}, {"\xc3\xa9t\xc3\xa9.msg", true}};
}

void AddPlatformPathRows() {
    const QString missing = QString::fromStdString(MissingDrive());
    QTest::newRow("the root of the drive") << "\\"
                                           << "{drive}\\";
    // A drive letter without a backslash goes by the drive's current directory, so this row holds
    // only while that is the mail directory.
    QTest::newRow("the drive alone: its current directory") << "{drive}."
                                                            << "{mail}";
    QTest::newRow("forward slashes") << "{dir}/mail/"
                                     << "{mail}";
    // The long form's prefix is accepted but is not part of the path expected back.
    QTest::newRow("drive letter in the long form") << "\\\\?\\{mail}"
                                                   << "{mail}";
    QTest::newRow("a drive that does not exist") << missing + "\\MERIDIAN\\MAIL"
                                                 << "";
    QTest::newRow("a UNC path to nothing") << "\\\\nowhere.invalid\\share\\mail"
                                           << "";
    QTest::newRow("a character Windows forbids") << "{dir}\\ma?l"
                                                 << "";
}

void AddPlatformUnwritableRows() {
    QTest::newRow("read-only file") << ReadOnlyFile("old\r\n") << 5;
    QTest::newRow("held open without sharing") << HeldWithoutSharing("old\r\n") << 32;
}

// Code 0 means deleted, and the last column then names the file that has gone; a refused row
// leaves it empty, as nothing may disappear.
void AddPlatformDeleteRows() {
    QTest::newRow("hidden file") << B("0004.msg") << HiddenFile("x") << 0 << "0004.msg";
    QTest::newRow("read-only file") << B("0004.msg") << ReadOnlyFile("x") << 5 << "";
    QTest::newRow("held open without sharing")
        << B("0004.msg") << HeldWithoutSharing("x") << 32 << "";
    // Expects 2, not the 3 that the unreadable rows give for such a name: for a deletion the file
    // is simply not there. As a wildcard the name would fit others such as 0001.msg, and none of
    // those may go.
    QTest::newRow("a character Windows forbids")
        << B("000?.msg") << MakeEntry(MakeNothing) << 2 << "";
}

}  // namespace korvel::test

void TestFileSystemWindows::windowsErrorCodes_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code");
    // The constants are long literals, so int() brings them to the column's type. Several are not
    // passed on as they are: ERROR_INVALID_NAME is 123 and becomes 3, ERROR_DISK_FULL is 112 and
    // becomes 101, ERROR_CRC is 23 and becomes 1117.
    QTest::newRow("ERROR_FILE_NOT_FOUND") << int(ERROR_FILE_NOT_FOUND) << 2;
    QTest::newRow("ERROR_PATH_NOT_FOUND") << int(ERROR_PATH_NOT_FOUND) << 2;
    QTest::newRow("ERROR_INVALID_NAME") << int(ERROR_INVALID_NAME) << 3;
    QTest::newRow("ERROR_TOO_MANY_OPEN_FILES") << int(ERROR_TOO_MANY_OPEN_FILES) << 4;
    QTest::newRow("ERROR_ACCESS_DENIED") << int(ERROR_ACCESS_DENIED) << 5;
    QTest::newRow("ERROR_WRITE_PROTECT") << int(ERROR_WRITE_PROTECT) << 19;
    QTest::newRow("ERROR_SHARING_VIOLATION") << int(ERROR_SHARING_VIOLATION) << 32;
    QTest::newRow("ERROR_LOCK_VIOLATION") << int(ERROR_LOCK_VIOLATION) << 32;
    QTest::newRow("ERROR_DISK_FULL") << int(ERROR_DISK_FULL) << 101;
    QTest::newRow("ERROR_CRC") << int(ERROR_CRC) << 1117;
    QTest::newRow("ERROR_CANT_RESOLVE_FILENAME") << int(ERROR_CANT_RESOLVE_FILENAME) << 1921;
}

void TestFileSystemWindows::windowsErrorCodes() {
    QFETCH(int, error);
    QFETCH(int, code);
    QCOMPARE(IoCodeFromWindowsError(static_cast<unsigned long>(error)), code);
}

void TestFileSystemWindows::keepsAttributes() {
    // The new file is hidden as the old one was; a read-only one is never
    // replaced (refusesToReplaceWhatIsNotAFile).
    const std::string path = dir_ + "/KORVEL.INI";
    QVERIFY(HiddenFile("first\r\n")(path));
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "second\r\n");
    QCOMPARE(Q(ReadBytes(path)), B("second\r\n"));
    QVERIFY(HasAttributes(path, FILE_ATTRIBUTE_HIDDEN));
    QCOMPARE(EntryNames(dir_), QStringList{"KORVEL.INI"});
}

namespace {

// Makes a symbolic link at `link` to `target` (a directory's when
// `directory`); the system's reason when it cannot (Wine may have none).
std::optional<QString> MakeSymbolicLink(const std::string& link, const std::string& target,
                                        bool directory) {
    // The first flag lets an ordinary user make links when developer mode is on. Windows keeps
    // links to files and to directories apart, so the kind has to be stated here.
    const DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                        (directory ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    if (::CreateSymbolicLinkW(FsPath(link).c_str(), FsPath(target).c_str(), flags)) {
        if (HasAttributes(link, FILE_ATTRIBUTE_REPARSE_POINT)) return std::nullopt;
        // Wine's CreateSymbolicLinkW reports success and makes nothing.
        return ::GetFileAttributesW(FsPath(link).c_str()) == INVALID_FILE_ATTRIBUTES
                   ? QStringLiteral("CreateSymbolicLinkW reported a link and made none (Wine)")
                   : QStringLiteral("CreateSymbolicLinkW made no reparse point");
    }
    return QStringLiteral("no symbolic link can be made here (error %1)").arg(::GetLastError());
}

}  // namespace

// Written without following links (as a folder of many files is), a
// symbolic link at the name is a file that is there, never written
// through: refused unless it may be replaced, and then the link goes and
// what it leads to stays. A link to a folder is refused as a folder is.
void TestFileSystemWindows::takesALinkAsAnEntry_data() {
    QTest::addColumn<bool>("toFolder");
    QTest::addColumn<bool>("replace");   // whether a file there may be replaced
    QTest::addColumn<QString>("error");  // empty: written
    QTest::newRow("a link to a file, refused") << false << false << "File exists";
    QTest::newRow("a link to a file, replaced") << false << true << QString();
    // Replacing is allowed in this row, so the refusal can only come from the folder behind the
    // link.
    QTest::newRow("a link to a folder") << true << true << "File access denied";
}

void TestFileSystemWindows::takesALinkAsAnEntry() {
    QFETCH(bool, toFolder);
    QFETCH(bool, replace);
    QFETCH(QString, error);
    // The link and what it leads to are in separate folders, so that a name added beside the
    // target would show in outside and a stray one beside the link in folder.
    MakeDirectory(dir_ + "/outside");
    MakeDirectory(dir_ + "/folder");
    WriteBytes(dir_ + "/outside/real.txt", "theirs");
    const std::string target = toFolder ? dir_ + "/outside" : dir_ + "/outside/real.txt";
    if (const auto reason = MakeSymbolicLink(dir_ + "/folder/0010.txt", target, toFolder))
        QSKIP(qPrintable(*reason));
    FileReplacement::Options options;
    options.existing = replace ? ExistingFile::Replace : ExistingFile::Refuse;
    options.throughLinks = false;
    const DirectoryHandle folder = DirectoryHandle::Open(dir_ + "/folder");
    // Opening, appending and committing share one call, so the row fixes the error and not the
    // step that raises it.
    const QString failed = ErrorText([&] {
        FileReplacement file(folder, "0010.txt", options);
        file.Append("mine");
        file.Commit();
    });
    QCOMPARE(failed, error);
    QCOMPARE(Q(ReadBytes(dir_ + "/outside/real.txt")), B("theirs"));
    QCOMPARE(EntryNames(dir_ + "/outside"), QStringList{"real.txt"});
    QCOMPARE(EntryNames(dir_ + "/folder"), QStringList{"0010.txt"});
    if (error.isEmpty()) {
        // The name must now be a file of its own: reading "mine" alone would not tell it from a
        // link written through.
        QVERIFY(!HasAttributes(dir_ + "/folder/0010.txt", FILE_ATTRIBUTE_REPARSE_POINT));
        QCOMPARE(Q(ReadBytes(dir_ + "/folder/0010.txt")), B("mine"));
    } else {
        QVERIFY(HasAttributes(dir_ + "/folder/0010.txt", FILE_ATTRIBUTE_REPARSE_POINT));
    }
}

// Created exclusively: a file that comes at the name before the commit is
// never replaced, links followed or not.
void TestFileSystemWindows::refusesAFileMadeMeanwhile_data() {
    QTest::addColumn<bool>("throughLinks");
    QTest::newRow("links followed") << true;
    QTest::newRow("links not followed") << false;
}

void TestFileSystemWindows::refusesAFileMadeMeanwhile() {
    QFETCH(bool, throughLinks);
    FileReplacement::Options options;
    options.existing = ExistingFile::Refuse;
    options.throughLinks = throughLinks;
    const DirectoryHandle dir = DirectoryHandle::Open(dir_);
    // The name is still free here, so the constructor must accept it, even with Refuse. The other
    // file comes only after the appending, which leaves Commit as the step that has to notice it.
    FileReplacement late(dir, "0010.txt", options);
    late.Append("mine");
    WriteBytes(dir_ + "/0010.txt", "theirs");
    QCOMPARE(ErrorText([&] { late.Commit(); }), "File exists");
    QCOMPARE(Q(ReadBytes(dir_ + "/0010.txt")), B("theirs"));
    // late still exists, so nothing it wrote under another name may remain after the failed
    // Commit, without waiting for the destructor.
    QCOMPARE(EntryNames(dir_), QStringList{"0010.txt"});
    // With the file there from the start, constructing alone is refused, before a byte is
    // appended.
    QCOMPARE(ErrorText([&] { FileReplacement(dir, "0010.txt", options); }), "File exists");
}

QTEST_GUILESS_MAIN(TestFileSystemWindows)
#include "tst_file_system_windows.moc"
