// The menu entry's action "Archive letters to a mailbox": the letters of the
// mail directory the menu's Korvel saved that "Korvel letters.mbox" in the
// documents folder does not hold yet are added to it, a letter once archived
// stays there after it leaves the mail directory, and a notification shows
// what korvel-cli said.

#include <QDir>
#include <QFile>
#include <QProcess>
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

const QByteArray kLetter =
    "From: Aldric\r\nTo: Ysolde\r\nSubject: Hello\r\nDate: Mon Dec 14, 2026 05:12\r\n"
    "----------\r\nText.\r\n";

}  // namespace

void TestExportLauncher::archives_data() {
    QTest::addColumn<QByteArray>("settings");  // the menu's KORVEL.INI ("@" the test's root)
    QTest::addColumn<QStringList>("letters");  // in the mail directory at the first click
    // What the notification shows at each click; between them every letter
    // leaves the mail directory and 0009.msg arrives.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("archived");  // what the mbox holds afterwards
    const QString mbox = "@/home/Documents/Korvel letters.mbox";
    QTest::newRow("saved mail directory")
        << QByteArray("@/mail\r\n") << QStringList{"0001.msg", "0002.msg"}
        << "Korvel: letters archived\n2 letters added to " + mbox + " (0 already there)"
        << "Korvel: letters archived\n1 letter added to " + mbox + " (0 already there)"
        << QStringList{"0001.msg", "0002.msg", "0009.msg"};
    QTest::newRow("an empty mail directory")
        << QByteArray("@/mail\r\n") << QStringList{}
        << "Korvel: the archive is unchanged\nNo letters found in @/mail; the archive is unchanged"
        << "Korvel: letters archived\n1 letter added to " + mbox + " (0 already there)"
        << QStringList{"0009.msg"};
    const QString unchanged =
        "Korvel: the archive is unchanged\nthe mail directory C:\\MERIDIAN\\MAIL\\ is not in the "
        "Wine prefix @/home/.wine; the archive is unchanged";
    QTest::newRow("nothing saved")
        << QByteArray() << QStringList{"0001.msg"} << unchanged << unchanged << QStringList{};
}

void TestExportLauncher::archives() {
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, letters);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, archived);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    QDir dir(root);
    for (const char* path : {"home/.config/korvel", "mail", "bin"}) QVERIFY(dir.mkpath(path));
    for (const QString& name : letters) WriteFile(root + "/mail/" + name, kLetter);
    if (!settings.isEmpty())
        WriteFile(root + "/home/.config/korvel/KORVEL.INI", settings.replace('@', root.toUtf8()));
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
        QVERIFY(launcher.waitForFinished(30000));
        QCOMPARE(launcher.exitCode(), 0);
        QFile shown(root + "/shown");
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(shown.readAll()), QString(expected).replace('@', root));
    };
    click(first);
    for (const QString& name : letters) QVERIFY(QFile::remove(root + "/mail/" + name));
    WriteFile(root + "/mail/0009.msg", kLetter);
    click(second);

    QFile mbox(root + "/home/Documents/Korvel letters.mbox");
    QCOMPARE(mbox.exists(), !archived.isEmpty());
    if (!mbox.open(QIODevice::ReadOnly)) return;
    QStringList files;
    for (const QByteArray& line : mbox.readAll().split('\n'))
        if (line.startsWith("X-Korvel-File: ")) files << QString::fromUtf8(line.mid(15));
    QCOMPARE(files, archived);
}

QTEST_GUILESS_MAIN(TestExportLauncher)
#include "tst_export_launcher.moc"
