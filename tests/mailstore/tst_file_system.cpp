// The file layer: line reading, error codes and texts, name resolution,
// enumeration, safe writing and deleting.

#include "tst_file_system.h"

#include <QTest>
#include <algorithm>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/texts.h"
#include "support/disk_snapshot.h"
#include "support/fixture.h"

using namespace korvel;
using namespace korvel::test;

// Qt Test calls this before each test function and again before each data row, so every case
// starts in an empty directory of its own.
void TestFileSystem::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    // Tests compare dir_ with the paths that directory handles report, so it must already be in
    // that form; a symbolic link left in it would make them differ.
    dir_ = RealPath(*tmp_);
}

// The tree is removed while tmp_ still exists; resetting tmp_ afterwards lets init() start afresh.
void TestFileSystem::cleanup() {
    if (tmp_) RemoveTree(dir_);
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
    // 32 and 1117 have no wording of their own and show the fallback, which puts the number into
    // the text.
    QTest::newRow("32") << 32 << "I/O error 32";
    QTest::newRow("1117") << 1117 << "I/O error 1117";
}

// The exception has to carry the code unchanged and give the same text through what() as
// IoErrorText() gives for the bare code.
void TestFileSystem::errorTexts() {
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(IoErrorText(code)), text);
    const IoError error(code);
    QCOMPARE(error.Code(), code);
    QCOMPARE(QString::fromUtf8(error.what()), text);
}

// Each list goes on past the last line of the text: the closing empty strings show that reading at
// the end returns an empty line, again and again, instead of failing.
void TestFileSystem::readsLines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<bool>("anyLineEnd");  // LineEnds::Any instead of CR only
    using L = QList<QByteArray>;
    QTest::newRow("CR LF") << B("a\r\nb\r\n") << L{"a", "b", "", ""} << false;
    QTest::newRow("bare CR") << B("a\rb") << L{"a", "b", ""} << false;
    QTest::newRow("bare LF is a character") << B("a\nb\r\nc") << L{"a\nb", "c", ""} << false;
    // The CR ends "a" and takes one LF with it. The second LF is not part of that line end, so it
    // opens the next line: "\nb".
    QTest::newRow("one LF skipped after CR") << B("a\r\n\nb") << L{"a", "\nb", ""} << false;
    // The first CR is followed by another CR, so nothing is skipped; the second ends an empty line
    // and takes the LF with it.
    QTest::newRow("CR CR LF") << B("a\r\r\nb") << L{"a", "", "b"} << false;
    // The literal is split because a hexadecimal escape runs on as long as hex digits follow:
    // "\x1ac" would be read as one escape, not as 0x1A and a "c".
    QTest::newRow("0x1A ends the text") << B("a\r\nb\x1a"
                                             "c\r\nd")
                                        << L{"a", "b", "", ""} << false;
    // The byte after CR is looked at for an LF but turns out to be the end mark. It must still end
    // the text, so "\nb" is never returned.
    QTest::newRow("0x1A right after CR") << B("a\r\x1a\nb") << L{"a", "", ""} << false;
    QTest::newRow("NUL is a character") << B("a\0b\r\n") << L{B("a\0b"), ""} << false;
    QTest::newRow("empty") << B("") << L{"", ""} << false;
    QTest::newRow("long line") << Q(std::string(10000, 'z') + "\r\nq")
                               << L{Q(std::string(10000, 'z')), "q"} << false;
    QTest::newRow("any: bare LF") << B("a\nb\n\nc") << L{"a", "b", "", "c", ""} << true;
    QTest::newRow("any: CR LF") << B("a\r\nb\r\n") << L{"a", "b", ""} << true;
    QTest::newRow("any: bare CR") << B("a\rb") << L{"a", "b", ""} << true;
    // Only CR LF in that order is one line end. Here the LF ends "a" and the CR ends an empty
    // line.
    QTest::newRow("any: LF CR ends two lines") << B("a\n\rb") << L{"a", "", "b"} << true;
    // The CR is byte 512 and the LF byte 513, so a reader that fetches 512 bytes at a time meets
    // them in different blocks and must remember the CR, or it would return an extra empty line.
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

// The limit cuts what is returned, not what is read. ReadLine(3) keeps "kkk" but passes all 9000
// bytes and the line end; ReadLine(0) passes "next" in the same way, so the third call is at the
// end of the text. Had either left a rest behind, a later call would return it.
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
    // Returns true because the test verifies what a maker returns before it goes on.
    const MakeEntry file = [](const std::string& path) {
        WriteBytes(path, "x");
        return true;
    };
    // The wrapping matters: a data row accepts only the exact type of its column, and a plain
    // function is not a MakeEntry.
    QTest::newRow("directory") << MakeEntry(MakeEmptyDirectory) << B("x.msg") << 5;
    QTest::newRow("missing") << MakeEntry(MakeNothing) << B("x.msg") << 2;
    // Code 3 and not 2: the name is refused for its separator before it matters whether anything
    // is there.
    QTest::newRow("inside a file") << file << B("x.msg/y") << 3;
    // A C string would end at the NUL and open x.msg, which exists, so the whole length of the
    // name has to be checked.
    QTest::newRow("NUL in the name") << file << B("x.msg\0z") << 3;
    AddPlatformUnreadableRows();
}

// Both ways of reading, by line and whole, must refuse the same entry with the same code. QFAIL
// inside the try does not raise an IoError, so the handler cannot hide it.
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
    // Some makers keep their entry open, so it is released only after both attempts.
    LetGo(make);
}

void TestFileSystem::resolvesNamesIgnoringCase_data() {
    // The entries in the directory, the name asked for ({here}: the
    // directory's own name) and the entry it resolves to (empty: none).
    QTest::addColumn<QByteArrayList>("onDisk");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("exact name") << QByteArrayList{"exact.msg"} << B("exact.msg") << B("exact.msg");
    QTest::newRow("other letter case")
        << QByteArrayList{"0042.MSG"} << B("0042.msg") << B("0042.MSG");
    QTest::newRow("missing") << QByteArrayList{"0042.msg"} << B("0043.msg") << B("");
    // Taken as a path this would reach the existing exact.msg by way of the parent directory. A
    // lookup that merely joined the strings would find it; the row expects none.
    QTest::newRow("a path, not a name")
        << QByteArrayList{"exact.msg"} << B("../{here}/exact.msg") << B("");
    AddPlatformNameRows();
}

void TestFileSystem::resolvesNamesIgnoringCase() {
    QFETCH(QByteArrayList, onDisk);
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, found);
    for (const QByteArray& name : onDisk) WriteBytes(dir_ + "/" + S(name), S(name));
    // The part after the last separator of either kind, so the same row works on each system: for
    // /tmp/abc the name asked for becomes ../abc/exact.msg.
    const std::string here = dir_.substr(dir_.find_last_of("/\\") + 1);
    asked.replace("{here}", Q(here));
    const auto resolved = ResolveEntryName(DirectoryHandle::Open(dir_), S(asked));
    QCOMPARE(Q(resolved.value_or("")), found);
}

// The ending counts in either letter case, and ".msg" alone is enough. "0003.msgx" and "0004msg"
// miss it. A directory with a fitting name is still reported, but with false, so it is up to the
// caller to pass over it.
void TestFileSystem::enumeratesMessageEntries() {
    for (const char* name :
         {"0001.msg", "0002.MSG", ".0007.msg", ".msg", "a.txt", "0003.msgx", "0004msg"}) {
        WriteBytes(dir_ + "/" + name, "x");
    }
    MakeDirectory(dir_ + "/0009.msg");
    std::vector<std::pair<std::string, bool>> expected{{".0007.msg", true},
                                                       {".msg", true},
                                                       {"0001.msg", true},
                                                       {"0002.MSG", true},
                                                       {"0009.msg", false}};
    for (auto& entry : MakePlatformMessageEntries(dir_)) expected.push_back(std::move(entry));
    // A directory lists its entries in no promised order, so both lists are sorted before they are
    // compared.
    std::sort(expected.begin(), expected.end());

    std::vector<std::pair<std::string, bool>> seen;
    ForEachMessageEntry(DirectoryHandle::Open(dir_), [&](const std::string& name, bool regular) {
        seen.emplace_back(name, regular);
    });
    std::sort(seen.begin(), seen.end());
    QVERIFY(seen == expected);
}

// A missing directory and a file in its place both give a handle that is not open, without an
// exception. Enumerating through it makes no calls, and looking up a name finds nothing.
void TestFileSystem::enumerationOfMissingDirectoryIsEmpty() {
    int calls = 0;
    const auto count = [&](const std::string&, bool) { ++calls; };
    const DirectoryHandle missing = DirectoryHandle::Open(dir_ + "/missing");
    QVERIFY(!missing.IsOpen());
    ForEachMessageEntry(missing, count);
    QVERIFY(!ResolveEntryName(missing, "file.msg"));
    WriteBytes(dir_ + "/file.msg", "x");
    QVERIFY(!DirectoryHandle::Open(dir_ + "/file.msg").IsOpen());
    ForEachMessageEntry(DirectoryHandle::Open(dir_ + "/file.msg"), count);
    QCOMPARE(calls, 0);
}

void TestFileSystem::entersDirectoriesAsTheWorkingDirectory() {
    // Entered as chdir(2) would change to it, its path as getcwd(3) would
    // tell it: absolute, in the system's own form, without a trailing
    // separator.
    MakeDirectory(dir_ + "/mail");
    // Joined by JoinPath() and not with "/", because Path() answers with the system's own
    // separator.
    const std::string mailPath = JoinPath(dir_, "mail");
    const DirectoryHandle mail = DirectoryHandle::Enter(DirectoryHandle::Open(dir_), "mail/");
    QCOMPARE(Q(mail.Path()), Q(mailPath));
    QCOMPARE(Q(mail.Duplicate().Path()), Q(mailPath));
    // An absolute path ignores the starting directory, while ".." on the next line is taken from
    // it.
    QCOMPARE(Q(DirectoryHandle::Enter(mail, dir_ + "/mail/").Path()), Q(mailPath));
    QCOMPARE(Q(DirectoryHandle::Enter(mail, "..").Path()), Q(dir_));
    // What chdir(2) refuses: a relative path starts at `mail`.
    for (const std::string& path :
         {dir_ + "/missing", std::string(), dir_ + std::string(1, '\0'), std::string("mail")}) {
        // The path ending in NUL would name dir_ itself if it were cut there. "mail" fails because
        // it would have to be mail/mail, which does not exist.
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

void TestFileSystem::entersThePathsOfThisSystem_data() {
    // What is typed while {mail} is the current directory ({dir}: the test's
    // directory, which holds it; {drive}: what comes before the first
    // separator of {dir}), and the directory entered (empty: none).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("entered");
    AddPlatformPathRows();
}

void TestFileSystem::entersThePathsOfThisSystem() {
    QFETCH(QString, typed);
    QFETCH(QString, entered);
    MakeDirectory(dir_ + "/mail");
    const auto expand = [&](QString text) {
        // Everything before the first separator: "C:" for C:\Temp, but empty for /tmp, where the
        // path begins with one.
        const std::string drive = dir_.substr(0, dir_.find_first_of("/\\"));
        return text.replace("{mail}", QString::fromStdString(JoinPath(dir_, "mail")))
            .replace("{dir}", QString::fromStdString(dir_))
            .replace("{drive}", QString::fromStdString(drive))
            .toStdString();
    };
    const DirectoryHandle mail = DirectoryHandle::Enter(DirectoryHandle::Open(dir_), "mail");
    const DirectoryHandle there = DirectoryHandle::Enter(mail, expand(typed));
    QCOMPARE(there.IsOpen(), !entered.isEmpty());
    // Also holds for refused rows: an empty entry expands to an empty string, which is the path of
    // a handle that is not open.
    QCOMPARE(Q(there.Path()), Q(expand(entered)));
}

void TestFileSystem::writesAtomically() {
    const std::string path = dir_ + "/KORVEL.INI";
    // The lone byte 0xE9 is not valid UTF-8, so the comparison fails if the writer converts text
    // or line ends on the way.
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI",
                    B("C:\\MERIDIAN\\MAIL\\\r\n\xe9").toStdString());
    QCOMPARE(Q(ReadBytes(path)), B("C:\\MERIDIAN\\MAIL\\\r\n\xe9"));
    // Shorter than the first content, so bytes left over from it would show. The listing after it
    // proves that no temporary file stays behind.
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "second\r\n");
    QCOMPARE(Q(ReadBytes(path)), B("second\r\n"));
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
    // Seen from sub, "../KORVEL.INI" names this very file. It is still empty, so the refused write
    // did not reach it.
    QCOMPARE(Q(ReadBytes(path)), B(""));
    QCOMPARE(EntryNames(dir_ + "/sub"), QStringList());
}

// The entry on disk keeps its own spelling. Without a lookup that ignores case, a case-sensitive
// file system would end up with both korvel.ini and KORVEL.INI.
void TestFileSystem::replacesFileFoundIgnoringCase() {
    WriteBytes(dir_ + "/korvel.ini", "old\r\n");
    WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "new\r\n");
    QCOMPARE(EntryNames(dir_), QStringList{"korvel.ini"});
    QCOMPARE(Q(ReadBytes(dir_ + "/korvel.ini")), B("new\r\n"));
}

// A file written in pieces appears only at its commit, complete; one given
// up, or refused at its commit, leaves nothing behind; one staged elsewhere
// is renamed from there.
void TestFileSystem::writesAFileInPieces() {
    const DirectoryHandle dir = DirectoryHandle::Open(dir_);
    WriteBytes(dir_ + "/old.mbox", "old");
    {
        FileReplacement file(dir, "old.mbox", {});
        file.Append("new ");
        file.Append(std::string(100000, 'x'));
        // Read while the replacement is still open: the old content must stay whole until
        // Commit().
        QCOMPARE(Q(ReadBytes(dir_ + "/old.mbox")), B("old"));
        file.Commit();
    }
    QCOMPARE(ReadBytes(dir_ + "/old.mbox"), "new " + std::string(100000, 'x'));
    {
        // Leaving the block without Commit() gives the file up, so the listing has to come after
        // the closing brace.
        FileReplacement abandoned(dir, "old.mbox", {});
        abandoned.Append("lost");
    }
    QCOMPARE(EntryNames(dir_), QStringList{"old.mbox"});

    FileReplacement::Options refuse;
    refuse.existing = ExistingFile::Refuse;
    QCOMPARE(ErrorText([&] { FileReplacement(dir, "old.mbox", refuse); }), "File exists");
    // Nothing is called late.mbox yet, so the constructor accepts it. The file that appears before
    // the commit must be noticed there, which means one check at the start is not enough.
    FileReplacement late(dir, "late.mbox", refuse);
    late.Append("mine");
    WriteBytes(dir_ + "/late.mbox", "theirs");  // came meanwhile
    QCOMPARE(ErrorText([&] { late.Commit(); }), "File exists");
    QCOMPARE(Q(ReadBytes(dir_ + "/late.mbox")), B("theirs"));
    // `late` is still alive here, so the refused commit itself has to remove the temporary file.
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(EntryNames(dir_), (QStringList{"late.mbox", "old.mbox"}));

    MakeDirectory(dir_ + "/tmp");
    MakeDirectory(dir_ + "/cur");
    const DirectoryHandle staging = DirectoryHandle::Open(dir_ + "/tmp");
    FileReplacement::Options staged;
    // The options hold a pointer, not a handle, so `staging` is declared before `letter` and
    // outlives it.
    staged.staging = &staging;
    staged.flush = false;
    const DirectoryHandle cur = DirectoryHandle::Open(dir_ + "/cur");
    FileReplacement letter(cur, "a,2,S", staged);
    letter.Append("letter");
    // Close() finishes the file without publishing it: one entry waits in tmp and none is in cur.
    // Commit() must still work afterwards, and the entry then leaves tmp.
    letter.Close();
    QCOMPARE(EntryNames(dir_ + "/cur"), QStringList());
    QCOMPARE(EntryNames(dir_ + "/tmp").size(), 1);
    letter.Commit();
    QCOMPARE(EntryNames(dir_ + "/cur"), QStringList{"a,2,S"});
    QCOMPARE(EntryNames(dir_ + "/tmp"), QStringList());
}

void TestFileSystem::refusesToReplaceWhatIsNotAFile_data() {
    QTest::addColumn<MakeEntry>("make");  // what stands at KORVEL.INI
    QTest::addColumn<int>("code");
    QTest::newRow("directory") << MakeEntry(MakeEmptyDirectory) << 5;
    AddPlatformUnwritableRows();
}

void TestFileSystem::refusesToReplaceWhatIsNotAFile() {
    QFETCH(MakeEntry, make);
    QFETCH(int, code);
    QVERIFY(make(dir_ + "/KORVEL.INI"));
    // Taken after the entry is made and before the write, so that any difference comes from the
    // refused write, a forgotten temporary file included.
    const DiskSnapshot before = TakeSnapshot(dir_);
    try {
        WriteFileSafely(DirectoryHandle::Open(dir_), "KORVEL.INI", "new\r\n");
        QFAIL("written");
    } catch (const IoError& e) {
        QCOMPARE(e.Code(), code);
    }
    QCOMPARE(DescribeDifferences(before, TakeSnapshot(dir_)), std::string());
    LetGo(make);
}

void TestFileSystem::deletesOnlyFilesInDirectory_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<MakeEntry>("make");  // what stands at 0004.msg
    QTest::addColumn<int>("code");        // 0: removed
    QTest::addColumn<QString>("gone");    // the entry removed; empty: none
    const MakeEntry nothing = MakeNothing;
    QTest::newRow("exact name") << B("0002.msg") << nothing << 0 << "0002.msg";
    QTest::newRow("other letter case") << B("0001.msg") << nothing << 0 << "0001.MSG";
    QTest::newRow("directory") << B("0003.msg") << nothing << 5 << "";
    QTest::newRow("missing") << B("0006.msg") << nothing << 2 << "";
    // outside.msg exists, yet the code is 2: deleting reports a name that is not a bare entry name
    // as not found, whereas reading refuses it with 3.
    QTest::newRow("parent path") << B("../outside.msg") << nothing << 2 << "";
    QTest::newRow("sub path") << B("keep/inner.msg") << nothing << 2 << "";
    QTest::newRow("dot") << B(".") << nothing << 2 << "";
    QTest::newRow("dot dot") << B("..") << nothing << 2 << "";
    QTest::newRow("empty") << B("") << nothing << 2 << "";
    AddPlatformDeleteRows();
}

void TestFileSystem::deletesOnlyFilesInDirectory() {
    QFETCH(QByteArray, name);
    QFETCH(MakeEntry, make);
    QFETCH(int, code);
    QFETCH(QString, gone);
    // dir_/outside.msg lies beside the mail directory dir_/mail.
    const std::string mail = dir_ + "/mail";
    MakeDirectory(mail);
    WriteBytes(dir_ + "/outside.msg", "x");
    WriteBytes(mail + "/0001.MSG", "x");
    WriteBytes(mail + "/0002.msg", "x");
    MakeDirectory(mail + "/0003.msg");
    QVERIFY(make(mail + "/0004.msg"));
    MakeDirectory(mail + "/keep");
    WriteBytes(mail + "/keep/inner.msg", "x");
    // The expected rest comes from the real listing, so it fits whatever the row's maker created.
    // An empty `gone` matches no entry and removes nothing.
    QStringList left = EntryNames(mail);
    left.removeOne(gone);

    int thrown = 0;
    try {
        RemoveFileEntry(DirectoryHandle::Open(mail), S(name));
    } catch (const IoError& e) {
        thrown = e.Code();
    }
    // Released before the comparisons, since a failed QCOMPARE leaves the function at once.
    LetGo(make);
    QCOMPARE(thrown, code);
    QCOMPARE(EntryNames(mail), left);
    QVERIFY(Exists(dir_ + "/outside.msg"));
    QVERIFY(Exists(mail + "/keep/inner.msg"));
    QVERIFY_THROWS_EXCEPTION(IoError, RemoveFileEntry(DirectoryHandle(), "0002.msg"));
}

// NUL, 0x1A and single line ends must come back unchanged here, though the line reader gives some
// of them a meaning.
void TestFileSystem::readsWholeFile() {
    const std::string content = B("line\n\r\0\x1a").toStdString() + std::string(100000, 'w');
    WriteBytes(dir_ + "/0001.msg", content);
    const DirectoryHandle dir = DirectoryHandle::Open(dir_);
    const WholeFile whole = ReadWholeFile(dir, "0001.msg", content.size());
    QVERIFY(!whole.tooLarge);
    QCOMPARE(Q(whole.bytes), Q(content));

    // The limit is inclusive: content.size() fits, one byte less does not. Too large a file raises
    // no error; the flag is set and the bytes up to the limit are returned.
    const WholeFile cut = ReadWholeFile(dir, "0001.msg", content.size() - 1);
    QVERIFY(cut.tooLarge);
    QCOMPARE(Q(cut.bytes), Q(content.substr(0, content.size() - 1)));
}
