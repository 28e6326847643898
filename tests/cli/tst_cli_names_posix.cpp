// Every letter reachable by its name, and no name raw on the terminal:
// korvel-cli started as a shell starts it, with arguments that are the file
// system's bytes (a name that is not valid UTF-8 included), and every file
// name it writes in caret notation, as the letters' texts are.

#include <QDir>
#include <QProcess>
#include <QTest>

#include <algorithm>

#include "letters_fixture.h"

using namespace korvel;
using namespace korvel::test;

class TestCliNames : public QObject {
    Q_OBJECT

private slots:
    void reachable_data();
    void reachable();
};

void TestCliNames::reachable_data() {
    // The arguments after "--dir .", as printf(1) formats give bytes.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QByteArrayList>("left");  // the letters left afterwards

    const QByteArrayList all{"0001.msg", "\x1B[2J.msg", "caf\xE9.msg"};
    QTest::newRow("show a name that is not UTF-8")
        << QStringList{"show", "caf\\351.msg"} << 0 << QByteArray("Caf\xC3\xA9\n") << QByteArray()
        << all;
    QTest::newRow("several: the names headed in caret notation")
        << QStringList{"show", "caf\\351.msg", "\\033[2J.msg"} << 0
        << QByteArray("==> caf\xEF\xBF\xBD.msg <==\nCaf\xC3\xA9\n\n==> ^[[2J.msg <==\nEscape\n")
        << QByteArray() << all;
    QTest::newRow("a missing name in caret notation")
        << QStringList{"show", "\\033]0;x\\007.msg"} << 1 << QByteArray()
        << QByteArray("korvel-cli: ^[]0;x^G.msg: File not found\n") << all;
    QTest::newRow("delete a name that is not UTF-8")
        << QStringList{"delete", "--yes", "caf\\351.msg"} << 0 << QByteArray() << QByteArray()
        << QByteArrayList{"0001.msg", "\x1B[2J.msg"};
    QTest::newRow("export a name that is not UTF-8")
        << QStringList{"export", "--mbox", "../out.mbox", "caf\\351.msg"} << 0
        << QByteArray("1 letter exported to ") << QByteArray() << all;
}

void TestCliNames::reachable() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QByteArrayList, left);
    MailFixture root;
    QVERIFY(root.IsValid());
    MakeDirectory(root.PathOf("mail"));
    const std::string mail = root.PathOf("mail");
    WriteBytes(JoinPath(mail, "caf\xE9.msg"), "Caf\xE9\r\n");
    WriteBytes(JoinPath(mail, "\x1B[2J.msg"), "Escape\r\n");
    WriteBytes(JoinPath(mail, "0001.msg"), "One\r\n");
    // The shell hands korvel-cli each argument's bytes as printf makes them
    // (after a character of its own, which is taken off, so that no
    // argument is an option of printf's).
    QString script;
    QString call = QStringLiteral("exec \"$0\" --dir .");
    for (int i = 0; i < arguments.size(); ++i) {
        script += QStringLiteral("a%1=\"$(printf '_%2')\"\n").arg(i).arg(arguments[i]);
        call += QStringLiteral(" \"${a%1#_}\"").arg(i);
    }
    script += call;
    QProcess process;
    process.setWorkingDirectory(PathAsText(mail));
    process.start(QStringLiteral("/bin/sh"), {"-c", script, QStringLiteral(KORVEL_CLI)});
    QVERIFY(process.waitForFinished(30000));
    const QByteArray standardOut = process.readAllStandardOutput();
    QCOMPARE(process.readAllStandardError(), err);
    QVERIFY2(standardOut.startsWith(out), standardOut.constData());
    QCOMPARE(process.exitCode(), status);
    QByteArrayList names;
    for (const std::string& name : ListedMessageNames(mail))
        names << QByteArray::fromStdString(name);
    std::sort(names.begin(), names.end());
    std::sort(left.begin(), left.end());
    QCOMPARE(names, left);
}

QTEST_GUILESS_MAIN(TestCliNames)
#include "tst_cli_names_posix.moc"
