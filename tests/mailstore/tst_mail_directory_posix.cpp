// The scan and settings cases that need POSIX: permission bits and an
// ordinary user's rights, symbolic links, FIFOs, a directory removed while
// it is the current one, drive paths through a Wine prefix, the C library's
// locales, the write(2) seam and names that are not UTF-8.

#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <cerrno>
#include <locale>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "mailstore/mail_directory.h"
#include "support/fixture_posix.h"
#include "support/rows.h"
#include "support/write_fault.h"
#include "tst_mail_directory.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Whether the environment names a collation that can be set up, as the list
// order looks for one; without, numbers are in code point order.
bool UserCollationExists() {
    const locale_t collation = ::newlocale(LC_COLLATE_MASK, "", locale_t{});
    if (collation == locale_t{}) return false;
    ::freelocale(collation);
    return true;
}

}  // namespace

class TestMailDirectoryPosix : public TestMailDirectory {
    Q_OBJECT

private slots:
    void scanEntersAsTheWorkingDirectoryWould_data();
    void scanEntersAsTheWorkingDirectoryWould();
    void scanOfRemovedDirectoryShowsNoPath();
    void scanOfDrivePathGoesThroughWinePrefix_data();
    void scanOfDrivePathGoesThroughWinePrefix();
    void numberOrderFallsBackToCodePointOrder();
    void saveRespectsTheFileItReplaces_data();
    void saveRespectsTheFileItReplaces();
    void failedSaveKeepsOldSettings();
};

namespace korvel::test {

std::pair<QByteArray, QByteArray> MakeMessageOfThisSystem(const std::string& mail) {
    WriteBytes(mail + "/\xe9t\xe9.msg", Message("Own", "A Latin-1 name"));
    return {B("\xe9t\xe9.msg"), B("\xe9t\xe9.")};
}

std::vector<std::string> PathsLeadingNowhere(const std::string&) { return {}; }

int CompareAsTheUserLocale(const std::wstring& a, const std::wstring& b) {
    const std::locale locale = UserCollationExists() ? std::locale("") : std::locale::classic();
    const auto& collate = std::use_facet<std::collate<wchar_t>>(locale);
    return collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

void AddPlatformUnreadableRows() {
    QTest::newRow("dangling symlink") << LinkTo("gone.msg") << 2 << "File not found";
    QTest::newRow("fifo") << MakeEntry(MakeFifo) << 5 << "File access denied";
}

void AddPlatformSettingsRows() {
    const DropRights ordinaryUser = [](const std::string& start) {
        const std::string root = start.substr(0, start.rfind('/'));
        return ::chmod(root.c_str(), 0755) == 0 && ::chmod(start.c_str(), 0777) == 0 &&
               ActAsOrdinaryUser();
    };
    QTest::newRow("fifo") << MakeEntry(MakeFifo) << DropRights() << "File access denied";
    QTest::newRow("dangling symbolic link")
        << LinkTo("elsewhere/KORVEL.INI") << DropRights() << "File not found";
    QTest::newRow("symbolic link loop")
        << MakeEntry(MakeLinkLoop) << DropRights() << "I/O error 1921";
    QTest::newRow("no read permission")
        << Unreadable("D:\\SAVED\\MAIL\r\n") << ordinaryUser << "File access denied";
}

std::string NameBeyondAscii() { return "GAME \xe9"; }

}  // namespace korvel::test

void TestMailDirectoryPosix::scanEntersAsTheWorkingDirectoryWould_data() {
    // After a scan of {mail}, what is typed ({root}: the test's directory;
    // a relative path starts at {mail}), the permissions of {locked} then
    // (for an ordinary user), the directory listed and the number it shows.
    // Changing to a directory takes search permission on it and on every
    // directory on the way, not read permission.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QByteArray>("number");  // empty: nothing listed
    QTest::newRow("relative, below") << "sub" << 0755 << "{mail}/sub" << B("0004");
    QTest::newRow("relative, beside") << "../locked/" << 0755 << "{locked}" << B("0002");
    QTest::newRow("relative, through a link") << "../link/." << 0755 << "{locked}" << B("0002");
    QTest::newRow("no permission: not entered") << "{root}/locked" << 0 << "{mail}" << B("0001");
    QTest::newRow("read, no search: not entered") << "../locked" << 0444 << "{mail}" << B("0001");
    QTest::newRow("read and write, no search: not entered")
        << "{root}/locked" << 0666 << "{mail}" << B("0001");
    QTest::newRow("search, no read: entered, nothing listed")
        << "{root}/locked" << 0111 << "{locked}" << B("");
    QTest::newRow("through a directory without search: not entered")
        << "../locked/inner" << 0444 << "{mail}" << B("0001");
    QTest::newRow("through a directory with search alone")
        << "../locked/inner" << 0111 << "{locked}/inner" << B("0003");
}

void TestMailDirectoryPosix::scanEntersAsTheWorkingDirectoryWould() {
    QFETCH(QString, typed);
    QFETCH(int, mode);
    QFETCH(QString, listed);
    QFETCH(QByteArray, number);
    const std::string mail = Make("mail");
    const std::string locked = Make("locked");
    WriteBytes(mail + "/0001.msg", Message("Aldric", "In the mail directory"));
    WriteBytes(Make("mail/sub") + "/0004.msg", Message("Dunmore", "Below it"));
    WriteBytes(locked + "/0002.msg", Message("Brisa", "Behind the lock"));
    WriteBytes(Make("locked/inner") + "/0003.msg", Message("Corwin", "Further in"));
    QVERIFY(::symlink("locked", (root_ + "/link").c_str()) == 0);
    QVERIFY(::chmod(root_.c_str(), 0755) == 0);
    const auto expand = [&](QString text) {
        return text.replace("{root}", QString::fromStdString(root_))
            .replace("{mail}", QString::fromStdString(mail))
            .replace("{locked}", QString::fromStdString(locked))
            .toStdString();
    };

    MailDirectory md(path_, list_, root_);
    path_.SetText(mail);
    md.ScanMailDirectory();
    QVERIFY(::chmod(locked.c_str(), static_cast<mode_t>(mode)) == 0);
    if (!ActAsOrdinaryUser()) {
        QVERIFY(::chmod(locked.c_str(), 0755) == 0);
        QSKIP("running as root without the right to drop file access rights");
    }
    path_.SetText(expand(typed));
    md.ScanMailDirectory();
    // A file in a directory that may be searched but not read still opens
    // by its name.
    bool opensByName = false;
    try {
        opensByName = TextReader(md.ListedDirectory(), "0002.msg").ReadLine() == "From: Brisa";
    } catch (const IoError&) {
    }
    ActAsSelf();
    QVERIFY(::chmod(locked.c_str(), 0755) == 0);

    QCOMPARE(Numbers(list_), number.isEmpty() ? QByteArrayList() : QByteArrayList{number});
    QCOMPARE(Q(path_.Text()), Q(expand(listed)));
    QVERIFY(Holds(md.ListedDirectory(), expand(listed)));
    QCOMPARE(opensByName, expand(listed) == locked);
}

void TestMailDirectoryPosix::scanOfRemovedDirectoryShowsNoPath() {
    // A directory named as the system marks a removed one is shown as it is.
    const std::string mail = Make("mail (deleted)");
    const std::string gone = Make("gone");
    WriteBytes(mail + "/0001.msg", Message("Aldric", "Still here"));
    MailDirectory md(path_, list_, root_);
    path_.SetText(mail);
    md.ScanMailDirectory();
    QCOMPARE(Q(path_.Text()), Q(mail));

    // The current directory removed meanwhile: it lists nothing, holds
    // nothing to change to, and has no path to show.
    path_.SetText(gone);
    md.ScanMailDirectory();
    QVERIFY(::rmdir(gone.c_str()) == 0);
    for (const char* typed : {"", ".", "sub"}) {
        path_.SetText(typed);
        md.ScanMailDirectory();
        QCOMPARE(Numbers(list_), QByteArrayList());
        QCOMPARE(Q(path_.Text()), B(""));
    }
    path_.SetText(mail);
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), QByteArrayList{"0001"});
    QCOMPARE(Q(path_.Text()), Q(mail));
}

void TestMailDirectoryPosix::scanOfDrivePathGoesThroughWinePrefix_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prefix");  // {root}: the test's directory
    QTest::addColumn<bool>("found");
    const QString wine = "{root}/wine";
    QTest::newRow("the default path") << "C:\\MERIDIAN\\MAIL\\" << wine << true;
    QTest::newRow("forward slashes, lower case") << "c:/meridian/mail" << wine << true;
    QTest::newRow("missing component") << "C:\\MERIDIAN\\POST" << wine << false;
    QTest::newRow("missing drive") << "D:\\MERIDIAN\\MAIL" << wine << false;
    QTest::newRow("missing prefix") << "C:\\MERIDIAN\\MAIL"
                                    << "{root}/no-such-prefix" << false;
    // Taken from the start directory, never from the directory last listed.
    QTest::newRow("relative prefix") << "C:\\MERIDIAN\\MAIL"
                                     << "../wine" << true;
}

void TestMailDirectoryPosix::scanOfDrivePathGoesThroughWinePrefix() {
    // A Windows drive path names a directory of the Wine prefix the game
    // runs in; one that names nothing there lists the previous directory,
    // as any path that cannot be changed to.
    QFETCH(QString, typed);
    QFETCH(QString, prefix);
    QFETCH(bool, found);
    const std::string wine = root_ + "/wine";
    MakeDirectory(wine);
    MakeDirectory(wine + "/dosdevices");
    MakeDirectory(wine + "/drive_c");
    MakeDirectory(wine + "/drive_c/Meridian");
    const std::string mail = Make("wine/drive_c/Meridian/Mail");
    QVERIFY(::symlink("../drive_c", (wine + "/dosdevices/c:").c_str()) == 0);
    WriteBytes(mail + "/0001.msg", Message("Aldric", "Through Wine"));
    const std::string start = Make("start");
    // Listed first, so that it is the current directory; from here "../wine"
    // names no prefix.
    const std::string previous = Make("start/previous");
    WriteBytes(previous + "/0002.msg", Message("Brisa", "Listed before"));

    MailDirectory md(path_, list_, start,
                     prefix.replace("{root}", QString::fromStdString(root_)).toStdString());
    path_.SetText(previous);
    md.ScanMailDirectory();
    path_.SetText(typed.toStdString());
    md.ScanMailDirectory();
    QCOMPARE(Numbers(list_), QByteArrayList{found ? "0001" : "0002"});
    QCOMPARE(Q(path_.Text()), Q(found ? mail : previous));  // the real path, links resolved
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(found ? mail : previous));
}

void TestMailDirectoryPosix::numberOrderFallsBackToCodePointOrder() {
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", "xx_NOWHERE.UTF-8");
    const NumberOrder order;
    const bool collationNamed = UserCollationExists();
    if (saved.isNull()) {
        qunsetenv("LC_ALL");
    } else {
        qputenv("LC_ALL", saved);
    }
    QVERIFY(!collationNamed);  // the order has no collation to follow
    QVERIFY(Less(order, "0001", "0002"));
    QVERIFY(Less(order, "ABCD", "abcd"));
    QVERIFY(Less(order, "zzzz",
                 "\xc3\xa9"
                 "aaa"));
    // The characters the list shows: a byte that is part of no valid UTF-8
    // sequence shows as U+FFFD, and sorts as it, after every other character
    // of the Basic Multilingual Plane and before the ones past it.
    QCOMPARE(SortKey(order,
                     "\xe9"
                     "001"),
             SortKey(order,
                     "\xef\xbf\xbd"
                     "001"));
    QVERIFY(Less(order, "\xef\xbf\xbc", "\xff"));
    QVERIFY(Less(order, "\xff", "\xf0\x9f\x93\xa7"));
}

void TestMailDirectoryPosix::saveRespectsTheFileItReplaces_data() {
    QTest::addColumn<bool>("link");  // the settings file a link to a file elsewhere
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("directoryMode");  // the start directory's
    QTest::addColumn<QString>("error");      // empty: saved
    QTest::newRow("symbolic link: written through") << true << 0666 << 0777 << "";
    QTest::newRow("read-only file in a writable directory")
        << false << 0444 << 0777 << "File access denied";
    QTest::newRow("writable file in a read-only directory") << false << 0666 << 0555 << "";
}

void TestMailDirectoryPosix::saveRespectsTheFileItReplaces() {
    QFETCH(bool, link);
    QFETCH(int, fileMode);
    QFETCH(int, directoryMode);
    QFETCH(QString, error);
    const std::string start = Make("start");
    const std::string settings = start + "/KORVEL.INI";
    // Where the content lives: a file elsewhere for the link, the file itself
    // otherwise.
    std::string holder = settings;
    if (link) {
        holder = Make("dotfiles") + "/korvel.ini";
        QVERIFY(::symlink(holder.c_str(), settings.c_str()) == 0);
    }
    WriteBytes(holder, "D:\\OLD\r\n");
    QVERIFY(::chmod(holder.c_str(), mode_t(fileMode)) == 0);
    QVERIFY(::chmod(root_.c_str(), 0755) == 0);
    QVERIFY(::chmod(start.c_str(), mode_t(directoryMode)) == 0);
    const QStringList before = EntryNames(start);

    MailDirectory md(path_, list_, start);
    path_.SetText("D:\\NEW");
    const bool ordinary = !link;  // permissions count for an ordinary user
    if (ordinary && !ActAsOrdinaryUser())
        QSKIP("running as root without the right to drop file access rights");
    const QString thrown = ErrorText([&] { md.SaveMailDirectory(); });
    ActAsSelf();
    QCOMPARE(thrown, error);
    QCOMPARE(Q(ReadBytes(holder)), error.isEmpty() ? B("D:\\NEW\r\n") : B("D:\\OLD\r\n"));
    QCOMPARE(EntryNames(start), before);  // the link stays a link, no file left beside it
    QCOMPARE(QFileInfo(QString::fromStdString(settings)).isSymLink(), link);
    struct stat info {};
    QVERIFY(::stat(holder.c_str(), &info) == 0);
    QCOMPARE(info.st_mode & 0777, unsigned(fileMode));
    QVERIFY(::chmod(start.c_str(), 0755) == 0);
}

void TestMailDirectoryPosix::failedSaveKeepsOldSettings() {
    const std::string start = Make("start");
    const std::string mail = Make("mail");
    WriteBytes(start + "/KORVEL.INI", "D:\\GAME\\MAIL\r\n");
    MailDirectory md(path_, list_, start);
    path_.SetText(mail);
    md.ScanMailDirectory();
    path_.SetText(std::string(10000, 'p'));  // several writes; the second one fails
    try {
        const WriteFault fault(2, ENOSPC);
        md.SaveMailDirectory();
        QFAIL("no error");
    } catch (const IoError& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("Disk full"));
    }
    QCOMPARE(Q(ReadBytes(start + "/KORVEL.INI")), B("D:\\GAME\\MAIL\r\n"));
    QCOMPARE(EntryNames(start), QStringList{"KORVEL.INI"});
    // The failed Save left the start directory current, as Load does.
    QCOMPARE(Q(ScanOfEmptyPath(md)), Q(start));
}

QTEST_GUILESS_MAIN(TestMailDirectoryPosix)
#include "tst_mail_directory_posix.moc"
