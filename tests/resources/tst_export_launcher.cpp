// The menu entry's action "Export letters to a mailbox": the letters of the
// mail directory the menu's Korvel saved go into "Korvel letters.mbox" in
// the documents folder, and a notification says where and how many, or why
// not.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestExportLauncher : public QObject {
    Q_OBJECT

private slots:
    void exports_data();
    void exports();
};

void TestExportLauncher::exports_data() {
    QTest::addColumn<bool>("saved");  // the menu's KORVEL.INI names the mail directory
    QTest::addColumn<QString>("notification");
    QTest::newRow("saved mail directory")
        << true
        << "Korvel: letters exported\n2 letters exported to @/home/Documents/Korvel letters.mbox";
    QTest::newRow("nothing saved") << false
                                   << "Korvel: the export did not succeed\nkorvel-cli: the mail "
                                      "directory C:\\MERIDIAN\\MAIL\\ is not in the Wine prefix "
                                      "@/home/.wine";
}

void TestExportLauncher::exports() {
    QFETCH(bool, saved);
    QFETCH(QString, notification);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    QDir dir(root);
    for (const char* path : {"home/.config/korvel", "mail", "bin"}) QVERIFY(dir.mkpath(path));
    for (const char* name : {"0001.msg", "0002.msg"}) {
        QFile letter(root + "/mail/" + name);
        QVERIFY(letter.open(QIODevice::WriteOnly));
        letter.write(
            "From: Aldric\r\nTo: Ysolde\r\nSubject: Hello\r\nDate: Mon Dec 14, 2026 "
            "05:12\r\n----------\r\nText.\r\n");
    }
    if (saved) {
        QFile settings(root + "/home/.config/korvel/KORVEL.INI");
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write((root + "/mail\r\n").toUtf8());
    }
    // The notification service: a notify-send that writes what it was asked
    // to show.
    QFile notify(root + "/bin/notify-send");
    QVERIFY(notify.open(QIODevice::WriteOnly));
    notify.write(
        ("#!/bin/sh\nshift 2\nprintf '%s\\n%s' \"$1\" \"$2\" > '" + root + "/shown'\n").toUtf8());
    notify.close();
    QVERIFY(notify.setPermissions(notify.permissions() | QFile::ExeOwner));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root + "/home");
    env.remove("XDG_CONFIG_HOME");
    env.remove("WINEPREFIX");
    env.insert("PATH", root + "/bin:/usr/bin:/bin");
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.setWorkingDirectory(root);
    launcher.start(QStringLiteral(KORVEL_TEST_LAUNCHER), {});
    QVERIFY(launcher.waitForFinished(30000));
    QCOMPARE(launcher.exitCode(), 0);
    QFile shown(root + "/shown");
    QVERIFY(shown.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(shown.readAll()), notification.replace('@', root));
    QCOMPARE(QFile::exists(root + "/home/Documents/Korvel letters.mbox"), saved);
}

QTEST_GUILESS_MAIN(TestExportLauncher)
#include "tst_export_launcher.moc"
