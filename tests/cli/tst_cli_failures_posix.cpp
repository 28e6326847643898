// korvel-cli's reasons for a letter it cannot read or delete: what the
// entry is (a directory, not a regular file, a read-only letter, a folder
// that cannot be written, with the system's reason), each where the file
// layer says no more than that access was denied.

#include <sys/stat.h>
#include <unistd.h>

#include <QTest>

#include "cli_run.h"
#include "letters_fixture.h"
#include "support/fixture_posix.h"

using namespace korvel;
using namespace korvel::test;

// Puts one entry named 0042.msg into an empty folder, runs a command on it and compares the whole
// of standard error with the reason expected. Each row of reason_data() gives a function that
// makes the entry and, where needed, one that takes rights away from the folder and the process.
// reason() applies them in that order and gives the rights back before it checks anything.
class TestCliFailures : public QObject {
    Q_OBJECT

private slots:
    void reason_data();
    void reason();
};

void TestCliFailures::reason_data() {
    QTest::addColumn<MakeEntry>("make");  // makes 0042.msg, given its path
    QTest::addColumn<DropRights>("dropRights");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");

    const MakeEntry letter = [](const std::string& path) {
        WriteBytes(path, "From: Aldric\r\n");
        return true;
    };
    // The lambda holds a copy of letter, since the table keeps it after this function has
    // returned.
    const MakeEntry readOnly = [letter](const std::string& path) {
        return letter(path) && ::chmod(path.c_str(), 0444) == 0;
    };
    // Deleting a file needs write permission on its folder, which 0555 takes away. The superuser
    // is not bound by that, so the process must act as an ordinary user as well, and does so after
    // the chmod.
    const DropRights unwritableFolder = [](const std::string& directory) {
        return ::chmod(directory.c_str(), 0555) == 0 && ActAsOrdinaryUser();
    };
    QTest::newRow("show a directory")
        << MakeEntry(MakeEmptyDirectory) << DropRights() << QStringList{"show", "42"}
        << "korvel-cli: 0042.msg: a directory, not a letter\n";
    QTest::newRow("show a pipe") << MakeEntry(MakeFifo) << DropRights() << QStringList{"show", "42"}
                                 << "korvel-cli: 0042.msg: not a regular file\n";
    // /dev/zero never ends, so the command must see what the link leads to before it tries to read
    // it all.
    QTest::newRow("show a device")
        << LinkTo("/dev/zero") << DropRights() << QStringList{"show", "42"}
        << "korvel-cli: 0042.msg: not a regular file\n";
    QTest::newRow("list a pipe") << MakeEntry(MakeFifo) << DropRights() << QStringList{"list"}
                                 << "korvel-cli: 0042.msg: not a regular file\n";
    // POSIX would let the file be deleted here, as the folder is writable; the refusal is the
    // command's own rule.
    QTest::newRow("delete a read-only letter")
        << readOnly << DropRights() << QStringList{"delete", "--yes", "42"}
        << "korvel-cli: 0042.msg: read-only letter\n";
    QTest::newRow("delete in a folder that cannot be written")
        << letter << unwritableFolder << QStringList{"delete", "--yes", "42"}
        << "korvel-cli: 0042.msg: the folder cannot be written: Permission denied\n";
    QTest::newRow("delete a directory")
        << MakeEntry(MakeEmptyDirectory) << DropRights() << QStringList{"delete", "--yes", "42"}
        << "korvel-cli: 0042.msg: a directory, not a letter\n";
}

void TestCliFailures::reason() {
    QFETCH(MakeEntry, make);
    QFETCH(DropRights, dropRights);
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    MailFixture mail;
    QVERIFY(mail.IsValid());
    QVERIFY(make(mail.PathOf("0042.msg")));
    // Rows with an empty DropRights() skip the call. Where the rights cannot be dropped the case
    // proves nothing, hence a skip.
    if (dropRights && !dropRights(mail.Path())) QSKIP("cannot act as an ordinary user here");
    const CliRun run = RunCliOn(mail.Path(), arguments);
    // The rights come back before the comparisons, because a failed one leaves the function at
    // once. The user is restored first, then the folder's mode, so that the fixture can be
    // removed.
    ActAsSelf();
    ::chmod(mail.Path().c_str(), 0755);
    QCOMPARE(run.status, 1);
    QCOMPARE(QString::fromUtf8(run.err), err);
}

QTEST_GUILESS_MAIN(TestCliFailures)
#include "tst_cli_failures_posix.moc"
