// The scan and settings cases that only Windows has: drive letters and UNC
// paths typed into the path box, a listed directory that the program holds
// (Windows lets nobody remove or rename it meanwhile), a directory whose path
// Windows cannot tell, hidden and read-only files and their access lists,
// files another program holds open, and the user's locale as Windows orders
// text.

#include <windows.h>

#include <QTest>
#include <filesystem>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "support/fixture_windows.h"
#include "tst_mail_directory.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// The attributes that a settings file keeps through a Save.
DWORD KeptAttributes(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(FsPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return attributes;
    return attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
}

// `path` in the form that the system's calls take whatever its length.
std::wstring LongPath(const std::string& path) {
    return L"\\\\?\\" + QString::fromStdString(path).toStdWString();
}

}  // namespace

class TestMailDirectoryWindows : public TestMailDirectory {
    Q_OBJECT

private slots:
    void scanEntersDriveAndUncPaths_data();
    void scanEntersDriveAndUncPaths();
    void listedDirectoryCannotBeRemoved();
    void deepDirectoryShowsThePathThatReachedIt();
    void saveRespectsTheFileItReplaces_data();
    void saveRespectsTheFileItReplaces();
};

namespace korvel::test {

std::pair<QByteArray, QByteArray> MakeMessageOfThisSystem(const std::string& mail) {
    // Hidden, and named in UTF-8: listed and read like any other.
    if (!HiddenFile(Message("Own", "Hidden"))(mail + "\\\xc3\xa9t\xc3\xa9.msg"))
        throw std::runtime_error("cannot hide a message");
    return {B("\xc3\xa9t\xc3\xa9.msg"), B("\xc3\xa9t\xc3\xa9.")};
}

std::vector<std::string> PathsLeadingNowhere(const std::string& root) {
    return {MissingDrive() + "\\MERIDIAN\\MAIL", "\\\\nowhere.invalid\\share\\mail",
            "\\\\?\\UNC\\nowhere.invalid\\share\\mail", root + "\\ma?l"};
}

int CompareAsTheUserLocale(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, 0, a.data(), static_cast<int>(a.size()),
                             b.data(), static_cast<int>(b.size()), nullptr, nullptr, 0) -
           CSTR_EQUAL;
}

void AddPlatformUnreadableRows() {
    QTest::newRow("held open without sharing")
        << HeldWithoutSharing(Message("Held", "Open")) << 32 << "I/O error 32";
}

void AddPlatformSettingsRows() {
    QTest::newRow("held open without sharing")
        << HeldWithoutSharing("D:\\SAVED\\MAIL\r\n") << DropRights() << "I/O error 32";
}

std::string NameBeyondAscii() { return "GAME \xc3\xa9"; }

}  // namespace korvel::test

void TestMailDirectoryWindows::scanEntersDriveAndUncPaths_data() {
    // After a scan of {mail}, what is typed ({root}: the test's directory,
    // which holds {mail} and {other}; {drive}: its drive, as "C:"; {path}:
    // its path on that drive), and the directory listed then with the
    // number it shows.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QByteArray>("number");
    QTest::newRow("drive letter in lower case") << "{drive-lower}{path}\\other"
                                                << "{other}" << B("0002");
    QTest::newRow("forward slashes") << "{drive}{path}/other/"
                                     << "{other}" << B("0002");
    QTest::newRow("the long form") << "\\\\?\\{other}"
                                   << "{other}" << B("0002");
    QTest::newRow("the drive alone: from the current directory") << "{drive}..\\other"
                                                                 << "{other}" << B("0002");
    QTest::newRow("from the root of the current drive") << "{path}\\other"
                                                        << "{other}" << B("0002");
    QTest::newRow("a drive that does not exist: not entered")
        << QString::fromStdString(MissingDrive()) + "\\MERIDIAN\\MAIL"
        << "{mail}" << B("0001");
    QTest::newRow("a UNC path to nothing: not entered") << "\\\\nowhere.invalid\\share\\mail"
                                                        << "{mail}" << B("0001");
    QTest::newRow("a character Windows forbids: not entered") << "{root}\\oth?r"
                                                              << "{mail}" << B("0001");
}

void TestMailDirectoryWindows::scanEntersDriveAndUncPaths() {
    QFETCH(QString, typed);
    QFETCH(QString, listed);
    QFETCH(QByteArray, number);
    const std::string mail = Make("mail");
    const std::string other = Make("other");
    WriteBytes(mail + "\\0001.msg", Message("Aldric", "In the mail directory"));
    WriteBytes(other + "\\0002.msg", Message("Brisa", "Beside it"));
    const auto expand = [&](QString text) {
        const QString root = QString::fromStdString(root_);
        return text.replace("{root}", root)
            .replace("{mail}", QString::fromStdString(mail))
            .replace("{other}", QString::fromStdString(other))
            .replace("{drive-lower}", root.left(2).toLower())
            .replace("{drive}", root.left(2))
            .replace("{path}", root.mid(2))
            .toStdString();
    };

    MailDirectory md(path_, list_, root_);
    path_.SetText(mail);
    md.ScanMailDirectory();
    path_.SetText(expand(typed));
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), QByteArrayList{number});
    QCOMPARE(Q(path_.Text()), Q(expand(listed)));
    QVERIFY(Holds(md.ListedDirectory(), expand(listed)));
}

void TestMailDirectoryWindows::listedDirectoryCannotBeRemoved() {
    // The listed directory is held as a program's current directory is:
    // nobody removes or renames it meanwhile, so it keeps its path.
    const std::string mail = Make("mail");
    const std::string empty = Make("empty");
    WriteBytes(mail + "\\0001.msg", Message("Aldric", "Still here"));
    MailDirectory md(path_, list_, root_);
    path_.SetText(empty);
    md.ScanMailDirectory();
    QVERIFY(!::RemoveDirectoryW(FsPath(empty).c_str()));
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(empty));

    path_.SetText(mail);
    md.ScanMailDirectory();
    std::error_code error;
    std::filesystem::rename(FsPath(mail), FsPath(root_ + "\\renamed"), error);
    QVERIFY(error);
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(mail));
    QCOMPARE(Numbers(list_), QByteArrayList{"0001"});
    // Once another directory is listed, the first one is free again.
    path_.SetText(empty);
    md.ScanMailDirectory();
    std::filesystem::rename(FsPath(mail), FsPath(root_ + "\\renamed"), error);
    QVERIFY(!error);
}

void TestMailDirectoryWindows::deepDirectoryShowsThePathThatReachedIt() {
    // A folder whose path is longer than 260 characters is listed and its
    // path shown, then saved. Where Windows cannot tell that path (Wine
    // cannot), the box shows the path that reached the folder, without the
    // separator typed at its end, and a folder below it or above it is
    // entered from there.
    std::string deep = root_;
    for (char part = 'a'; part < 'g'; ++part) {
        deep += "\\" + std::string(50, part);
        QVERIFY(::CreateDirectoryW(LongPath(deep).c_str(), nullptr));
    }
    QVERIFY(deep.size() > MAX_PATH);
    QVERIFY(::CreateDirectoryW(LongPath(deep + "\\below").c_str(), nullptr));
    const std::string letter = Message("Aldric", "Far down");
    const HANDLE file = ::CreateFileW(LongPath(deep + "\\0001.msg").c_str(), GENERIC_WRITE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    DWORD written = 0;
    const bool wrote =
        ::WriteFile(file, letter.data(), static_cast<DWORD>(letter.size()), &written, nullptr);
    ::CloseHandle(file);
    QVERIFY(wrote);
    const std::string start = Make("start");

    MailDirectory md(path_, list_, start);
    path_.SetText(deep + "\\");
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), QByteArrayList{"0001"});
    QCOMPARE(Q(path_.Text()), Q(deep));
    md.SaveMailDirectory();
    QCOMPARE(Q(ReadBytes(start + "\\KORVEL.INI")), Q(deep + "\r\n"));

    path_.SetText("below");
    md.ScanMailDirectory();
    QCOMPARE(Q(path_.Text()), Q(deep + "\\below"));
    path_.SetText("..");
    md.ScanMailDirectory();
    QCOMPARE(Q(path_.Text()), Q(deep));
    QCOMPARE(Numbers(list_), QByteArrayList{"0001"});
}

void TestMailDirectoryWindows::saveRespectsTheFileItReplaces_data() {
    QTest::addColumn<MakeEntry>("settings");  // made at KORVEL.INI, holding D:\OLD
    QTest::addColumn<QString>("error");       // empty: saved
    QTest::newRow("read-only file") << ReadOnlyFile("D:\\OLD\r\n") << "File access denied";
    QTest::newRow("held open without sharing")
        << HeldWithoutSharing("D:\\OLD\r\n") << "I/O error 32";
    QTest::newRow("hidden file: saved, still hidden") << HiddenFile("D:\\OLD\r\n") << "";
    QTest::newRow("shared with everyone: saved, still shared")
        << SharedWithEveryone("D:\\OLD\r\n") << "";
}

void TestMailDirectoryWindows::saveRespectsTheFileItReplaces() {
    QFETCH(MakeEntry, settings);
    QFETCH(QString, error);
    const std::string start = Make("start");
    const std::string mail = Make("mail");
    const std::string file = start + "\\KORVEL.INI";
    QVERIFY(settings(file));
    const DWORD attributes = KeptAttributes(file);
    const std::string accessList = AccessListOf(file);
    const QStringList before = EntryNames(start);

    MailDirectory md(path_, list_, start);
    path_.SetText(mail);
    md.ScanMailDirectory();
    path_.SetText("D:\\NEW");
    const QString thrown = ErrorText([&] { md.SaveMailDirectory(); });
    LetGo(settings);
    QCOMPARE(thrown, error);
    QCOMPARE(Q(ReadBytes(file)), error.isEmpty() ? B("D:\\NEW\r\n") : B("D:\\OLD\r\n"));
    QCOMPARE(EntryNames(start), before);  // no file left beside it
    QCOMPARE(KeptAttributes(file), attributes);
    QCOMPARE(Q(AccessListOf(file)), Q(accessList));  // who may read and change it
    // A failed Save leaves the start directory current, a Save that worked
    // the listed one.
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(error.isEmpty() ? mail : start));
}

QTEST_GUILESS_MAIN(TestMailDirectoryWindows)
#include "tst_mail_directory_windows.moc"
