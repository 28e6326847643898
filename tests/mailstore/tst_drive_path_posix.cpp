// Windows drive paths resolved through a fake Wine prefix:
//   prefix/dosdevices/c: -> ../drive_c
//   prefix/dosdevices/e: -> ../nowhere          (a drive link left dangling)
//   prefix/drive_c/Meridian/Mail/               (directory)
//   prefix/drive_c/Meridian/mail/               (directory, differs only in case)
//   prefix/drive_c/Meridian/Mail/0001.msg       (file)
//   prefix/drive_c/Meridian/readme.txt          (file)

#include <unistd.h>

#include <QTest>
#include <cstdlib>
#include <memory>

#include "mailstore/drive_path_posix.h"
#include "mailstore/file_system.h"
#include "mailstore/typed_path.h"
#include "support/fixture_posix.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Which prefix a row hands to the resolver: the fake one, one that does not
// exist, or the fake one as a path relative to whatever the working directory
// is (enough ".." to reach the root from anywhere).
enum class Prefix { Fake, Missing, Relative };

// The directory a path names, with every link resolved, or empty.
std::string Real(const std::string& path) {
    char buffer[PATH_MAX];
    // realpath fails for a missing name and for a dangling link, and both come back as an empty
    // string. Two failures would therefore compare equal, so a caller has to check for empty
    // before it compares.
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

}  // namespace

// addColumn<Prefix> and QFETCH pass the value through Qt's meta type system. The macro specialises
// a Qt template and so stands at global scope.
Q_DECLARE_METATYPE(Prefix)

class TestDrivePath : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void resolvesThroughThePrefix_data();
    void resolvesThroughThePrefix();

    void prefixFromEnvironment();

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    std::string prefix_;
};

void TestDrivePath::initTestCase() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    // Has to be absolute: the relative rows drop its first character, the slash, and put steps up
    // to the root before the rest.
    prefix_ = RealPath(*tmp_) + "/prefix";
    MakeDirectory(prefix_);
    MakeDirectory(prefix_ + "/dosdevices");
    // A link's text is taken from the directory the link is in, so ../drive_c means
    // prefix/drive_c. symlink does not look at the target: this one is made before drive_c exists,
    // and the next succeeds although nowhere is never made.
    QCOMPARE(::symlink("../drive_c", (prefix_ + "/dosdevices/c:").c_str()), 0);
    QCOMPARE(::symlink("../nowhere", (prefix_ + "/dosdevices/e:").c_str()), 0);
    MakeDirectory(prefix_ + "/drive_c");
    MakeDirectory(prefix_ + "/drive_c/Meridian");
    MakeDirectory(prefix_ + "/drive_c/Meridian/Mail");
    MakeDirectory(prefix_ + "/drive_c/Meridian/mail");
    WriteBytes(prefix_ + "/drive_c/Meridian/Mail/0001.msg", Message("Aldric", "Hello"));
    WriteBytes(prefix_ + "/drive_c/Meridian/readme.txt", "Read me.\r\n");
}

void TestDrivePath::resolvesThroughThePrefix_data() {
    QTest::addColumn<Prefix>("prefix");
    QTest::addColumn<QByteArray>("path");
    // The directory below drive_c the path names; null when nothing resolves.
    QTest::addColumn<QByteArray>("expected");

    // A null array says that nothing resolves, while an empty one, B(""), stands for the drive's
    // root. The test tells them apart with isNull; isEmpty would treat the root rows as
    // unresolvable.
    const QByteArray none;
    const QByteArray mail = "Meridian/Mail";

    QTest::newRow("upper-case drive") << Prefix::Fake << B("C:\\Meridian\\Mail") << mail;
    QTest::newRow("lower-case drive") << Prefix::Fake << B("c:\\Meridian\\Mail") << mail;
    QTest::newRow("drive root") << Prefix::Fake << B("C:\\") << B("");
    QTest::newRow("drive alone is its root") << Prefix::Fake << B("C:") << B("");
    // mAIL is the exact name of neither directory and fits both Mail and mail; Mail is the one
    // expected.
    QTest::newRow("components in another case") << Prefix::Fake << B("C:\\MERIDIAN\\mAIL") << mail;
    // meridian has no exact match and falls back to Meridian; mail has one and must not end at
    // Mail.
    QTest::newRow("exact name before one in another case")
        << Prefix::Fake << B("C:\\meridian\\mail") << B("Meridian/mail");
    QTest::newRow("forward slashes") << Prefix::Fake << B("C:/Meridian/Mail/") << mail;
    QTest::newRow("both separators") << Prefix::Fake << B("C:/Meridian\\Mail\\") << mail;
    QTest::newRow("empty components and dots")
        << Prefix::Fake << B("C:\\\\.\\Meridian\\\\.\\Mail\\.") << mail;
    QTest::newRow("relative after the colon") << Prefix::Fake << B("c:Meridian\\Mail") << mail;
    QTest::newRow("dot-dot goes up")
        << Prefix::Fake << B("C:\\Meridian\\Mail\\..") << B("Meridian");
    QTest::newRow("dot-dot stays at the root")
        << Prefix::Fake << B("C:\\..\\..\\Meridian\\Mail") << mail;
    QTest::newRow("dot-dot at the root of a relative path")
        << Prefix::Fake << B("C:..\\Meridian") << B("Meridian");
    // Gone does not exist, so the .. has to cancel it before it is looked up on disk.
    QTest::newRow("dot-dot over a missing component")
        << Prefix::Fake << B("C:\\Gone\\..\\Meridian\\Mail") << mail;

    QTest::newRow("missing prefix") << Prefix::Missing << B("C:\\Meridian\\Mail") << none;
    QTest::newRow("relative prefix") << Prefix::Relative << B("C:\\Meridian\\Mail") << none;
    QTest::newRow("missing drive link") << Prefix::Fake << B("D:\\Meridian\\Mail") << none;
    QTest::newRow("dangling drive link") << Prefix::Fake << B("E:\\") << none;
    QTest::newRow("missing component") << Prefix::Fake << B("C:\\Meridian\\Post") << none;
    QTest::newRow("file at the end") << Prefix::Fake << B("C:\\Meridian\\readme.txt") << none;
    // README.TXT fits readme.txt when case is ignored, so the path fails because a file stands
    // where a directory is needed, not because the name is missing.
    QTest::newRow("file on the way") << Prefix::Fake << B("C:\\Meridian\\README.TXT\\Mail") << none;
    QTest::newRow("message file at the end")
        << Prefix::Fake << B("C:\\Meridian\\Mail\\0001.MSG") << none;
    QTest::newRow("no drive letter") << Prefix::Fake << B("Meridian\\Mail") << none;
    QTest::newRow("digit before the colon") << Prefix::Fake << B("1:\\Meridian") << none;
    QTest::newRow("colon alone") << Prefix::Fake << B(":\\Meridian") << none;
}

void TestDrivePath::resolvesThroughThePrefix() {
    QFETCH(Prefix, prefix);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);

    std::string winePrefix = prefix_;
    if (prefix == Prefix::Missing) winePrefix += "-missing";
    if (prefix == Prefix::Relative) {
        std::string up;
        // The parent of the root is the root, so surplus steps do no harm: from a directory three
        // deep, three steps reach the root and the other 61 stay there. The prefix itself exists,
        // so being relative is what gets it refused.
        for (int i = 0; i < 64; ++i) up += "../";
        winePrefix = up + prefix_.substr(1);
    }
    const auto resolved = ResolveDrivePath(S(path), winePrefix);
    if (expected.isNull()) {
        QCOMPARE(resolved.has_value(), false);
        return;
    }
    QVERIFY(resolved.has_value());
    QVERIFY(IsDrivePath(S(path)));
    // The resolver may answer by way of dosdevices/c: while the target is spelled through drive_c,
    // so both sides are resolved to their real path before they are compared.
    const std::string target = Real(JoinPath(prefix_ + "/drive_c", S(expected)));
    QVERIFY(!target.empty());
    QCOMPARE(Q(Real(*resolved)), Q(target));

    // The result is meant for a later change of directory, from anywhere.
    QCOMPARE(Q(DirectoryHandle::Enter(DirectoryHandle(), *resolved).Path()), Q(target));
}

void TestDrivePath::prefixFromEnvironment() {
    const QByteArray savedPrefix = qgetenv("WINEPREFIX");
    const QByteArray savedHome = qgetenv("HOME");
    // qgetenv gives empty bytes for a variable that is empty as for one that is not set; these
    // flags keep the difference for the restoring.
    const bool hadPrefix = qEnvironmentVariableIsSet("WINEPREFIX");
    const bool hadHome = qEnvironmentVariableIsSet("HOME");

    qputenv("HOME", "/home/ysolde");
    qputenv("WINEPREFIX", "/games/meridian");
    QCOMPARE(Q(WinePrefixFromEnvironment()), B("/games/meridian"));
    qputenv("WINEPREFIX", "");
    QCOMPARE(Q(WinePrefixFromEnvironment()), B("/home/ysolde/.wine"));
    qunsetenv("WINEPREFIX");
    QCOMPARE(Q(WinePrefixFromEnvironment()), B("/home/ysolde/.wine"));
    qputenv("HOME", "");
    QCOMPARE(Q(WinePrefixFromEnvironment()), B(""));
    qunsetenv("HOME");
    QCOMPARE(Q(WinePrefixFromEnvironment()), B(""));

    // A variable that was not set at first needs nothing here, as both have been unset above.
    if (hadPrefix) qputenv("WINEPREFIX", savedPrefix);
    if (hadHome) qputenv("HOME", savedHome);
}

QTEST_GUILESS_MAIN(TestDrivePath)
#include "tst_drive_path_posix.moc"
