// The menu entry's action "Archive letters to a mailbox": the letters of the
// mail directory the menu's Korvel saved that "Korvel letters.mbox" in the
// documents folder does not hold yet are added to it, a letter once archived
// stays there after it leaves the mail directory, and a notification shows
// what korvel-cli said.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestExportLauncher : public QObject {
    Q_OBJECT

private slots:
    void archives_data();
    void archives();
};

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The letter of the file `name`, told apart from the others by its text.
QByteArray Letter(const QString& name) {
    return "From: Aldric\r\nTo: Ysolde\r\nSubject: Hello\r\nDate: Mon Dec 14, 2026 05:12\r\n"
           "----------\r\nText of " +
           name.toUtf8() + ".\r\n";
}

// Letters 0001.msg to the `count`th.
QStringList Numbered(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) names << QString::asprintf("%04d.msg", i);
    return names;
}

}  // namespace

void TestExportLauncher::archives_data() {
    QTest::addColumn<QByteArray>("settings");  // the menu's KORVEL.INI ("@" the test's root)
    QTest::addColumn<QStringList>("letters");  // in the mail directory at the first click
    QTest::addColumn<QString>("documents");    // the documents folder xdg-user-dir names
    // What the notification shows at each click; between them the first
    // letter leaves the mail directory and 9999.msg arrives.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("archived");  // what the mbox holds afterwards
    const QString archived = "Korvel: letters archived\n";
    QTest::newRow("saved mail directory")
        << QByteArray("@/mail\r\n") << QStringList{"0001.msg", "0002.msg"} << QString()
        << archived + "2 letters added, 0 already there"
        << archived + "1 letter added, 1 already there"
        << QStringList{"0001.msg", "0002.msg", "9999.msg"};
    // Thousands grouped with commas, whatever the locale.
    QTest::newRow("thousands of letters") << QByteArray("@/mail\r\n") << Numbered(1001) << QString()
                                          << archived + "1,001 letters added, 0 already there"
                                          << archived + "1 letter added, 1,000 already there"
                                          << Numbered(1001) + QStringList{"9999.msg"};
    // A documents folder whose name looks like korvel-cli's summary.
    QTest::newRow("an odd documents folder")
        << QByteArray("@/mail\r\n") << QStringList{"0001.msg"}
        << "Mail (7 already there) added to (3" << archived + "1 letter added, 0 already there"
        << archived + "1 letter added, 0 already there" << QStringList{"0001.msg", "9999.msg"};
    QTest::newRow("an empty mail directory")
        << QByteArray("@/mail\r\n") << QStringList{} << QString()
        << "Korvel: the archive is unchanged\nNo letters found in @/mail; the archive is unchanged"
        << archived + "1 letter added, 0 already there" << QStringList{"9999.msg"};
    QTest::newRow("a mail directory that is not there")
        << QByteArray("@/gone\r\n") << QStringList{} << QString()
        << "Korvel: the archive is unchanged\nNo letters found in @/gone (no such directory); the "
           "archive is unchanged"
        << "Korvel: the archive is unchanged\nNo letters found in @/gone (no such directory); the "
           "archive is unchanged"
        << QStringList{};
    const QString unchanged =
        "Korvel: the archive is unchanged\nNo letters found in C:\\MERIDIAN\\MAIL\\ (its drive is "
        "not in the Wine prefix @/home/.wine); the archive is unchanged";
    QTest::newRow("nothing saved") << QByteArray() << QStringList{"0001.msg"} << QString()
                                   << unchanged << unchanged << QStringList{};
}

void TestExportLauncher::archives() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, letters);
    QFETCH(QString, documents);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, archived);
    if (!documents.isEmpty() && QStandardPaths::findExecutable("xdg-user-dir").isEmpty())
        QSKIP("xdg-user-dir is not here to name a documents folder");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    QDir dir(root);
    for (const char* path : {"home/.config/korvel", "mail", "bin"}) QVERIFY(dir.mkpath(path));
    for (const QString& name : letters) WriteFile(root + "/mail/" + name, Letter(name));
    if (!settings.isEmpty())
        WriteFile(root + "/home/.config/korvel/KORVEL.INI", settings.replace('@', root.toUtf8()));
    const QString folder = root + "/home/" + (documents.isEmpty() ? "Documents" : documents);
    if (!documents.isEmpty())
        WriteFile(root + "/home/.config/user-dirs.dirs",
                  "XDG_DOCUMENTS_DIR=\"$HOME/" + documents.toUtf8() + "\"\n");
    // The notification service: a notify-send that writes what it was asked
    // to show.
    WriteFile(
        root + "/bin/notify-send",
        ("#!/bin/sh\nshift 2\nprintf '%s\\n%s' \"$1\" \"$2\" > '" + root + "/shown'\n").toUtf8());
    QFile notify(root + "/bin/notify-send");
    QVERIFY(notify.setPermissions(notify.permissions() | QFile::ExeOwner));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root + "/home");
    env.remove("XDG_CONFIG_HOME");
    env.remove("WINEPREFIX");
    env.insert("PATH", root + "/bin:/usr/bin:/bin");
    const auto click = [&](const QString& expected) {
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        launcher.setWorkingDirectory(root);
        launcher.start(QStringLiteral(KORVEL_TEST_LAUNCHER), {});
        QVERIFY(launcher.waitForFinished(60000));
        QCOMPARE(launcher.exitCode(), 0);
        QFile shown(root + "/shown");
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(shown.readAll()), QString(expected).replace('@', root));
    };
    click(first);
    if (!letters.isEmpty()) QVERIFY(QFile::remove(root + "/mail/" + letters.first()));
    if (QFileInfo(root + "/mail").isDir()) WriteFile(root + "/mail/9999.msg", Letter("9999.msg"));
    click(second);

    QFile mbox(folder + "/Korvel letters.mbox");
    QCOMPARE(mbox.exists(), !archived.isEmpty());
    if (!mbox.open(QIODevice::ReadOnly)) return;
    QStringList files;
    for (const QByteArray& line : mbox.readAll().split('\n'))
        if (line.startsWith("X-Korvel-File: ")) files << QString::fromUtf8(line.mid(15));
    QCOMPARE(files, archived);
}

QTEST_GUILESS_MAIN(TestExportLauncher)
#include "tst_export_launcher.moc"
