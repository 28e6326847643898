// The file layer: line reading, error codes and texts, name resolution,
// enumeration, safe writing and deleting.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <cerrno>

#include "fixture.h"
#include "mailstore/errors.h"
#include "mailstore/file_system.h"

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

    void workingDirectory();

    void writesAtomically();
    void replacesFileFoundIgnoringCase();
    void failedWriteLeavesOldFile_data();
    void failedWriteLeavesOldFile();

    void deletesOnlyRegularFilesInDirectory_data();
    void deletesOnlyRegularFilesInDirectory();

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

void TestFileSystem::cleanup() {
    SetWriteFaultHookForTesting(nullptr);
    tmp_.reset();
}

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
    using L = QList<QByteArray>;
    QTest::newRow("CR LF") << B("a\r\nb\r\n") << L{"a", "b", "", ""};
    QTest::newRow("bare CR") << B("a\rb") << L{"a", "b", ""};
    QTest::newRow("bare LF is a character") << B("a\nb\r\nc") << L{"a\nb", "c", ""};
    QTest::newRow("one LF skipped after CR") << B("a\r\n\nb") << L{"a", "\nb", ""};
    QTest::newRow("CR CR LF") << B("a\r\r\nb") << L{"a", "", "b"};
    QTest::newRow("0x1A ends the text") << B("a\r\nb\x1a"
                                             "c\r\nd")
                                        << L{"a", "b", "", ""};
    QTest::newRow("0x1A right after CR") << B("a\r\x1a\nb") << L{"a", "", ""};
    QTest::newRow("NUL is a character") << B("a\0b\r\n") << L{B("a\0b"), ""};
    QTest::newRow("empty") << B("") << L{"", ""};
    QTest::newRow("long line") << Q(std::string(10000, 'z') + "\r\nq")
                               << L{Q(std::string(10000, 'z')), "q"};
}

void TestFileSystem::readsLines() {
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, lines);
    WriteBytes(dir_ + "/t.txt", S(content));
    TextReader reader(dir_ + "/t.txt");
    for (const QByteArray& expected : lines) QCOMPARE(Q(reader.ReadLine()), expected);
}

void TestFileSystem::keepLimitsHeldBytesButConsumesLine() {
    WriteBytes(dir_ + "/t.txt", std::string(9000, 'k') + "\r\nnext\r\n");
    TextReader reader(dir_ + "/t.txt");
    QCOMPARE(Q(reader.ReadLine(3)), B("kkk"));
    QCOMPARE(Q(reader.ReadLine(0)), B(""));
    QCOMPARE(Q(reader.ReadLine()), B(""));
}

void TestFileSystem::refusesWhatIsNotARegularFile_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("directory") << B("directory") << 5;
    QTest::newRow("fifo without writer") << B("fifo") << 5;
    QTest::newRow("missing") << B("missing") << 2;
    QTest::newRow("inside a file") << B("notdir") << 3;
    QTest::newRow("NUL in the name") << B("nul") << 3;
}

void TestFileSystem::refusesWhatIsNotARegularFile() {
    QFETCH(QByteArray, kind);
    QFETCH(int, code);
    std::string path = dir_ + "/x.msg";
    if (kind == "directory") MakeDirectory(path);
    if (kind == "fifo") QVERIFY(::mkfifo(path.c_str(), 0644) == 0);
    if (kind == "notdir") {
        WriteBytes(path, "x");
        path += "/y";
    }
    if (kind == "nul") {
        WriteBytes(path, "x");
        path = path + std::string(1, '\0') + "z";
    }
    try {
        TextReader reader(path);
        QFAIL("opened");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
    try {
        ReadWholeFile(path, 1000);
        QFAIL("opened");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
}

void TestFileSystem::closesFilesOnEveryPath() {
    WriteBytes(dir_ + "/a.msg", "From: Ilse\r\n");
    MakeDirectory(dir_ + "/b.msg");
    const int before = OpenDescriptorCount();
    for (int i = 0; i < 3; ++i) {
        { TextReader reader(dir_ + "/a.msg"); }
        QVERIFY_THROWS_EXCEPTION(IoError, TextReader(dir_ + "/b.msg"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 ForEachMessageEntry(dir_, [](const std::string&) {
                                     throw std::runtime_error("stop");
                                 }));
        QVERIFY(ResolveEntryName(dir_, "A.MSG").has_value());
        QVERIFY(!DeleteRegularFile(dir_, "B.MSG"));
        WriteFileAtomically(dir_ + "/c.ini", "x\r\n");
    }
    QCOMPARE(OpenDescriptorCount(), before);
}

void TestFileSystem::resolvesNamesIgnoringCase() {
    WriteBytes(dir_ + "/0042.Msg", "1");
    WriteBytes(dir_ + "/0042.MSG", "2");
    WriteBytes(dir_ + "/caf\xe9.msg", "3");
    WriteBytes(dir_ + "/exact.msg", "4");
    WriteBytes(dir_ + "/EXACT.msg", "5");

    QCOMPARE(Q(ResolveEntryName(dir_, "0042.msg").value_or("-")), B("0042.MSG"));  // byte order
    QCOMPARE(Q(ResolveEntryName(dir_, "0042.Msg").value_or("-")), B("0042.Msg"));  // exact first
    QCOMPARE(Q(ResolveEntryName(dir_, "exact.msg").value_or("-")), B("exact.msg"));
    QCOMPARE(Q(ResolveEntryName(dir_, "CAF\xe9.MSG").value_or("-")), B("caf\xe9.msg"));
    QVERIFY(!ResolveEntryName(dir_, "CAF\xc9.MSG"));  // only ASCII letters fold
    QVERIFY(!ResolveEntryName(dir_, "0043.msg"));
    QVERIFY(!ResolveEntryName(dir_, "../" + dir_.substr(dir_.rfind('/') + 1) + "/exact.msg"));
    QVERIFY(!ResolveEntryName(dir_ + "/missing", "exact.msg"));

    WorkingDirectoryGuard guard;
    ChangeDirectory(dir_);
    QCOMPARE(Q(ResolveEntryName("", "EXACT.MSG").value_or("-")), B("EXACT.msg"));
}

void TestFileSystem::enumeratesMessageEntries() {
    for (const char* name : {"0001.msg", "0002.MSG", ".0007.msg", "\xff\xfe.msg", ".msg", "a.txt",
                             "0003.msgx", "0004msg"}) {
        WriteBytes(dir_ + "/" + name, "x");
    }
    MakeDirectory(dir_ + "/0009.msg");
    QVERIFY(::symlink("nowhere", (dir_ + "/0010.mSg").c_str()) == 0);

    std::vector<std::string> seen;
    ForEachMessageEntry(dir_, [&](const std::string& name) { seen.push_back(name); });
    std::sort(seen.begin(), seen.end());
    const std::vector<std::string> expected{".0007.msg", ".msg",     "0001.msg",    "0002.MSG",
                                            "0009.msg",  "0010.mSg", "\xff\xfe.msg"};
    QVERIFY(seen == expected);
}

void TestFileSystem::enumerationOfMissingDirectoryIsEmpty() {
    int calls = 0;
    ForEachMessageEntry(dir_ + "/missing", [&](const std::string&) { ++calls; });
    WriteBytes(dir_ + "/file.msg", "x");
    ForEachMessageEntry(dir_ + "/file.msg", [&](const std::string&) { ++calls; });
    QCOMPARE(calls, 0);
}

void TestFileSystem::workingDirectory() {
    WorkingDirectoryGuard guard;
    MakeDirectory(dir_ + "/mail");
    ChangeDirectory(dir_ + "/mail/");
    QCOMPARE(Q(CurrentDirectory()), Q(dir_ + "/mail"));
    ChangeDirectory(dir_ + "/missing");
    ChangeDirectory("");
    ChangeDirectory(dir_ + std::string(1, '\0'));
    QCOMPARE(Q(CurrentDirectory()), Q(dir_ + "/mail"));
    ChangeDirectory("/");
    QCOMPARE(Q(CurrentDirectory()), B("/"));
}

void TestFileSystem::writesAtomically() {
    const std::string path = dir_ + "/KORVEL.INI";
    WriteFileAtomically(path, B("C:\\MERIDIAN\\MAIL\\\r\n\xe9").toStdString());
    QCOMPARE(Q(ReadBytes(path)), B("C:\\MERIDIAN\\MAIL\\\r\n\xe9"));
    QVERIFY(::chmod(path.c_str(), 0640) == 0);
    WriteFileAtomically(path, "second\r\n");
    QCOMPARE(Q(ReadBytes(path)), B("second\r\n"));
    struct stat info {};
    QVERIFY(::stat(path.c_str(), &info) == 0);
    QCOMPARE(info.st_mode & 0777, 0640u);
    QCOMPARE(EntryNames(dir_), QStringList{"KORVEL.INI"});

    WorkingDirectoryGuard guard;
    ChangeDirectory(dir_);
    WriteFileAtomically("KORVEL.INI", "");  // a bare name, in the working directory
    QCOMPARE(Q(ReadBytes(path)), B(""));
}

void TestFileSystem::replacesFileFoundIgnoringCase() {
    WriteBytes(dir_ + "/korvel.ini", "old\r\n");
    WriteFileAtomically(dir_ + "/KORVEL.INI", "new\r\n");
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
    SetWriteFaultHookForTesting([&](std::size_t) { return ++calls == failingCall ? err : 0; });
    try {
        WriteFileAtomically(path, std::string(20000, 'n'));
        QFAIL("write succeeded");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
    QCOMPARE(calls, failingCall);
    QCOMPARE(Q(ReadBytes(path)), Q(old));
    QCOMPARE(EntryNames(dir_), QStringList{"KORVEL.INI"});  // no temporary file left
}

void TestFileSystem::deletesOnlyRegularFilesInDirectory_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QStringList>("left");
    const QStringList all{"0001.MSG", "0002.msg", "0003.msg", "0004.msg", "keep"};
    QTest::newRow("exact name") << B("0002.msg") << true
                                << QStringList{"0001.MSG", "0003.msg", "0004.msg", "keep"};
    QTest::newRow("other letter case")
        << B("0001.msg") << true << QStringList{"0002.msg", "0003.msg", "0004.msg", "keep"};
    QTest::newRow("directory") << B("0003.msg") << false << all;
    QTest::newRow("symbolic link") << B("0004.msg") << false << all;
    QTest::newRow("missing") << B("0005.msg") << false << all;
    QTest::newRow("parent path") << B("../outside.msg") << false << all;
    QTest::newRow("sub path") << B("keep/inner.msg") << false << all;
    QTest::newRow("dot") << B(".") << false << all;
    QTest::newRow("dot dot") << B("..") << false << all;
    QTest::newRow("empty") << B("") << false << all;
}

void TestFileSystem::deletesOnlyRegularFilesInDirectory() {
    QFETCH(QByteArray, name);
    QFETCH(bool, removed);
    QFETCH(QStringList, left);
    // dir_/outside.msg lies beside the mail directory dir_/mail.
    const std::string mail = dir_ + "/mail";
    MakeDirectory(mail);
    WriteBytes(dir_ + "/outside.msg", "x");
    WriteBytes(mail + "/0001.MSG", "x");
    WriteBytes(mail + "/0002.msg", "x");
    MakeDirectory(mail + "/0003.msg");
    QVERIFY(::symlink("../outside.msg", (mail + "/0004.msg").c_str()) == 0);
    MakeDirectory(mail + "/keep");
    WriteBytes(mail + "/keep/inner.msg", "x");

    QCOMPARE(DeleteRegularFile(mail, S(name)), removed);
    QCOMPARE(EntryNames(mail), left);
    QVERIFY(Exists(dir_ + "/outside.msg"));
    QVERIFY(Exists(mail + "/keep/inner.msg"));

    WorkingDirectoryGuard guard;  // an empty directory means the working directory
    ChangeDirectory(mail);
    QCOMPARE(DeleteRegularFile("", "keep"), false);
}

void TestFileSystem::readsWholeFile() {
    const std::string content = B("line\n\r\0\x1a").toStdString() + std::string(100000, 'w');
    WriteBytes(dir_ + "/0001.msg", content);
    const WholeFile whole = ReadWholeFile(dir_ + "/0001.msg", content.size());
    QVERIFY(!whole.tooLarge);
    QCOMPARE(Q(whole.bytes), Q(content));

    const WholeFile cut = ReadWholeFile(dir_ + "/0001.msg", content.size() - 1);
    QVERIFY(cut.tooLarge);
    QCOMPARE(Q(cut.bytes), Q(content.substr(0, content.size() - 1)));
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_file_system.moc"
