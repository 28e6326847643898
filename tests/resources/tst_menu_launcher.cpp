// The desktop menu's launcher: the directory it starts the program in (and so
// where the program keeps its settings file), for each way the user's
// configuration directory can be given.

#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestMenuLauncher : public QObject {
    Q_OBJECT

private slots:
    void init();

    void startsInTheConfigurationDirectory_data();
    void startsInTheConfigurationDirectory();

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    QString root_;
};

namespace {

// Marks an environment variable the row leaves unset.
const QString kUnset = QStringLiteral("<unset>");

// The permission bits of a directory, or -1 when it is missing.
int Mode(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return -1;
    }
    return static_cast<int>(info.st_mode & 07777);
}

}  // namespace

void TestMenuLauncher::init() {
    tmp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp_->isValid());
    root_ = QDir(tmp_->path()).canonicalPath();
    QVERIFY(QDir(root_).mkpath(QStringLiteral("home")));
    QVERIFY(QDir(root_).mkpath(QStringLiteral("menu")));
}

void TestMenuLauncher::startsInTheConfigurationDirectory_data() {
    // "@" in home, xdg and expected stands for the temporary directory.
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("xdg");
    // The directory the program starts in; empty when the launcher must
    // refuse to start it.
    QTest::addColumn<QString>("expected");
    // Directories made before the launcher runs.
    QTest::addColumn<QStringList>("existing");

    const QString home = QStringLiteral("@/home");
    const QString homeConfig = QStringLiteral("@/home/.config/korvel");

    QTest::newRow("no XDG_CONFIG_HOME") << home << kUnset << homeConfig << QStringList();
    QTest::newRow("empty XDG_CONFIG_HOME") << home << QString() << homeConfig << QStringList();
    QTest::newRow("relative XDG_CONFIG_HOME is ignored")
        << home << QStringLiteral("settings") << homeConfig << QStringList();
    QTest::newRow("absolute XDG_CONFIG_HOME")
        << home << QStringLiteral("@/xdg config") << QStringLiteral("@/xdg config/korvel")
        << QStringList();
    QTest::newRow("directory already there")
        << home << kUnset << homeConfig << QStringList{QStringLiteral("@/home/.config/korvel")};
    QTest::newRow("XDG_CONFIG_HOME without HOME")
        << kUnset << QStringLiteral("@/xdg") << QStringLiteral("@/xdg/korvel") << QStringList();
    QTest::newRow("neither HOME nor XDG_CONFIG_HOME")
        << kUnset << kUnset << QString() << QStringList();
    QTest::newRow("relative HOME")
        << QStringLiteral("home") << kUnset << QString() << QStringList();
}

void TestMenuLauncher::startsInTheConfigurationDirectory() {
    QFETCH(QString, home);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);
    QFETCH(QStringList, existing);

    const auto here = [this](QString s) { return s.replace(QLatin1Char('@'), root_); };
    for (const QString& dir : existing) QVERIFY(QDir().mkpath(here(dir)));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("HOME"));
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    if (home != kUnset) env.insert(QStringLiteral("HOME"), here(home));
    if (xdg != kUnset) env.insert(QStringLiteral("XDG_CONFIG_HOME"), here(xdg));

    // The menu starts programs somewhere else altogether.
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(root_ + QStringLiteral("/menu"));
    launcher.start(QStringLiteral(KORVEL_TEST_LAUNCHER), {});
    QVERIFY(launcher.waitForFinished(10000));
    const QString started = QString::fromLocal8Bit(launcher.readAllStandardOutput()).trimmed();

    if (expected.isEmpty()) {
        QVERIFY(launcher.exitCode() != 0);
        QVERIFY(started.isEmpty());
        QVERIFY(!launcher.readAllStandardError().isEmpty());
        // Nothing was made in the start directory or anywhere below the
        // temporary directory but the fixture's own two directories.
        QCOMPARE(QDir(root_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("home"), QStringLiteral("menu")}));
        QCOMPARE(QDir(root_ + QStringLiteral("/home"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        return;
    }
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
    QCOMPARE(started, here(expected));
    // A directory the launcher made is the user's alone.
    if (existing.isEmpty()) QCOMPARE(Mode(here(expected)), 0700);
}

QTEST_GUILESS_MAIN(TestMenuLauncher)
#include "tst_menu_launcher.moc"
