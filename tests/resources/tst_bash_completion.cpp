// korvel-cli's bash completion, sourced into bash as bash-completion loads
// it and called as bash calls it (COMP_WORDS, COMP_CWORD), with
// bash-completion's helpers and without them: the same answers either way,
// the letters listed by this build's korvel-cli, nothing on standard error.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The slots are defined further down, after the helpers they use. Qt Test calls completes_data
// once to fill the table, then completes for each row, so every row gets a fresh folder and bash
// processes of its own.
class TestBashCompletion : public QObject {
    Q_OBJECT

private slots:
    void completes_data();
    void completes();
};

namespace {

const QString kHelpers = QStringLiteral("/usr/share/bash-completion/bash_completion");

// QVERIFY leaves the function with a plain return, so this helper has to return void.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

void TestBashCompletion::completes_data() {
    // The words after "korvel-cli", the last one being completed; "@" is the
    // test's folder, which holds mail/0042.msg and mail/0100.msg, and
    // files/letter.pdf, files/notes.txt and files/sub/.
    QTest::addColumn<QStringList>("words");
    // The order within a row is free, since both sides are sorted before they are compared.
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("commands") << QStringList{"s"} << QStringList{"search", "show"};
    QTest::newRow("a letter's number in --dir")
        << QStringList{"--dir", "@/mail", "show", "004"} << QStringList{"0042"};
    // The empty last word stands for a cursor after a space: nothing is typed yet, so every number
    // fits.
    QTest::newRow("every number") << QStringList{"--dir", "@/mail", "delete", ""}
                                  << QStringList{"0042", "0100"};
    QTest::newRow("a file name, once begun")
        << QStringList{"--dir", "@/mail", "print", "0042."} << QStringList{"0042.msg"};
    QTest::newRow("--dir after the command, export")
        << QStringList{"export", "--dir", "@/mail", "--mbox", "out", "01"} << QStringList{"0100"};
    QTest::newRow("archive") << QStringList{"--dir=@/mail", "archive", "--maildir", "@", "0"}
                             << QStringList{"0042", "0100"};
    // Bash by default breaks words at "=", so "--dir=@/ma" reaches the function as three words and
    // only the path is completed.
    QTest::newRow("--dir=") << QStringList{"--dir", "=", "@/ma"} << QStringList{"@/mail"};
    // A comma does not break a word, so the answer has to repeat "from," or bash would replace it.
    QTest::newRow("--in after a comma")
        << QStringList{"search", "--in", "from,s"} << QStringList{"from,subject"};
    QTest::newRow("--in=") << QStringList{"search", "--in", "=", "t"} << QStringList{"text", "to"};
    QTest::newRow("--printer from the print system")
        << QStringList{"print", "--printer", ""} << QStringList{"home", "office"};
    // notes.txt is left out, and the folder is offered without a closing slash.
    QTest::newRow("--pdf: folders and PDF files")
        << QStringList{"print", "--pdf", "@/files/"}
        << QStringList{"@/files/letter.pdf", "@/files/sub"};
    QTest::newRow("--mbox: any file")
        << QStringList{"archive", "--mbox", "@/files/n"} << QStringList{"@/files/notes.txt"};
    QTest::newRow("a command's options")
        << QStringList{"delete", "--"} << QStringList{"--dir", "--help", "--yes"};
    QTest::newRow("help names the commands") << QStringList{"help", "a"} << QStringList{"archive"};
}

void TestBashCompletion::completes() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = QDir(tmp.path()).canonicalPath();
    QDir dir(root);
    for (const char* path : {"mail", "files/sub", "bin"}) QVERIFY(dir.mkpath(path));
    const QByteArray letter =
        "From: Aldric\r\nTo: Ysolde\r\nSubject: Hello\r\nDate: Mon Dec 14, 2026 05:12\r\n"
        "----------\r\nText.\r\n";
    WriteFile(root + "/mail/0042.msg", letter);
    WriteFile(root + "/mail/0100.msg", letter);
    WriteFile(root + "/files/letter.pdf", "%PDF");
    WriteFile(root + "/files/notes.txt", "notes");
    // The print system's printers, as lpstat -e names them.
    WriteFile(root + "/bin/lpstat", "#!/bin/sh\nprintf 'office\\nhome\\n'\n");
    // Without the execute bit the shell would pass over this lpstat while searching PATH.
    QVERIFY(QFile::setPermissions(root + "/bin/lpstat",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (QString& word : words) word.replace(u'@', root);
    for (QString& word : offered) word.replace(u'@', root);
    offered.sort();

    // The run without helpers comes first, so it is still checked where bash-completion is missing
    // and the skip ends the row.
    for (const bool helpers : {false, true}) {
        if (helpers && !QFileInfo::exists(kHelpers))
            QSKIP("bash-completion is not installed (tools/deps.sh test)");
        // Exit code 9 marks a file that could not be sourced. COMP_CWORD is the index of the last
        // word: for "korvel-cli --dir = @/ma" there are four arguments, so it is 3. The answers
        // come back one to a line.
        const QString script =
            (helpers ? QStringLiteral("source '%1' || exit 9\n").arg(kHelpers) : QString()) +
            QStringLiteral(
                "source '%1' || exit 9\n"
                "COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMP_LINE=\"$*\"; "
                "COMP_POINT=${#COMP_LINE}\n"
                "_korvel_cli\n"
                "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                .arg(QStringLiteral(KORVEL_COMPLETION));
        QProcess bash;
        bash.setWorkingDirectory(root);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The test's bin folder comes first, so its lpstat hides an installed one. The folder of
        // this build's korvel-cli follows, ahead of the system's.
        environment.insert("PATH", root + "/bin:" + QFileInfo(QStringLiteral(KORVEL_CLI)).path() +
                                       ":/usr/bin:/bin");
        bash.setProcessEnvironment(environment);
        // No startup files are read, so the user's own completions cannot change the answers. The
        // "bash" after the script becomes $0, which leaves "korvel-cli" as the first word of
        // COMP_WORDS.
        bash.start("bash", QStringList{"--norc", "--noprofile", "-c", script, "bash",
                                       QStringLiteral("korvel-cli")} +
                               words);
        QVERIFY(bash.waitForFinished(30000));
        const QString err = QString::fromUtf8(bash.readAllStandardError());
        // A completion that answers correctly but prints a warning still fails here, as the
        // warning would land in the user's prompt.
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QCOMPARE(bash.exitCode(), 0);
        QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n');
        // The output ends with a line end, and printf prints an empty line even for no answers.
        // Both leave empty strings that are not offers.
        got.removeAll(QString());
        got.sort();
        QVERIFY2(got == offered, qPrintable((helpers ? QStringLiteral("with helpers: ")
                                                     : QStringLiteral("without: ")) +
                                            got.join(u' ')));
    }
}

// QProcess needs an application object but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestBashCompletion)
#include "tst_bash_completion.moc"
