// The whole program on POSIX systems: printing on a CUPS print scheduler of
// the test's own, letters that are symbolic links or read-only by their
// permission bits, a listed directory renamed meanwhile, and the game's
// C: drive in a Wine prefix.

#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "support/fixture.h"
#include "support/pdf_text.h"
#include "support/print_scheduler.h"
#include "tst_program.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

class TestProgramPosix : public TestProgram {
    Q_OBJECT

private slots:
    void printOnAQueue_data();
    void printOnAQueue();
    void commandsFollowTheListedDirectory();
    void drivePathListsTheWinePrefix();
};

namespace korvel::test {

void AddPlatformDeleteRows() {
    const QStringList all{"0001", "0002", "0003"};
    const ProgramStep nothing;
    // Only a letter that grants nobody write permission is read-only.
    const ProgramStep makeReadOnly = [](Program& program) {
        QVERIFY(::chmod(AskedLetter(program).c_str(), 0444) == 0);
    };
    // The letter's text elsewhere, its name in the mail directory a link.
    const ProgramStep link = [](Program& program) {
        QVERIFY(::rename(AskedLetter(program).c_str(), KeptElsewhere(program).c_str()) == 0);
        QVERIFY(::symlink(KeptElsewhere(program).c_str(), AskedLetter(program).c_str()) == 0);
    };
    QTest::newRow("Yes on a read-only letter") << nothing << makeReadOnly << ProgramStep(AnswerYes)
                                               << all << true << "File access denied." << 1;
    QTest::newRow("Yes on a letter that is a symbolic link")
        << link << nothing << ProgramStep(AnswerYes) << QStringList{"0001", "0003"} << false << ""
        << -1;
}

}  // namespace korvel::test

// On a print scheduler's queue, the job carries the name of the letter
// last clicked; a queue that refuses it ends Print in the error box with
// the scheduler's reason.
void TestProgramPosix::printOnAQueue_data() {
    QTest::addColumn<bool>("refusing");
    QTest::addColumn<QString>("error");  // empty: none
    QTest::newRow("taken") << false << "";
    QTest::newRow("refused")
        << true
        << "Printer Office refused the job: Destination \"Office\" is not accepting "
           "jobs.";
}

void TestProgramPosix::printOnAQueue() {
    QFETCH(bool, refusing);
    QFETCH(QString, error);
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    PrintScheduler scheduler;
    QVERIFY2(scheduler.Error().isEmpty(), qPrintable(scheduler.Error()));
    QCOMPARE(scheduler.AddQueue("Office"), QString());
    if (refusing) QCOMPARE(scheduler.Reject("Office"), QString());
    TForm1& form = Start();
    Dialog().printer = "Office";
    program_.ClickRow(1);
    QTest::keyClick(&program_.List(), Qt::Key_Down);
    Child<QPushButton>(form, "Button4")->click();

    QCOMPARE(Reporter().Texts(), error.isEmpty() ? QStringList() : QStringList{error});
    const QList<PrintScheduler::Job> jobs = scheduler.Jobs("Office");
    QCOMPARE(jobs.size(), refusing ? 0 : 1);
    if (refusing) return;
    QCOMPARE(jobs[0].name, "Korvel - 0002.msg");
    const QStringList pages = PdfPageTexts(jobs[0].document);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].count(Marker("0002")), 1);
}

// The mail directory is renamed after the scan and a new one takes its
// old name (a restore, a sync tool): a click shows, and Yes deletes, the
// listed message, never the newcomer.
void TestProgramPosix::commandsFollowTheListedDirectory() {
    TForm1& form = Start();
    const std::string moved = root_ + "/moved";
    QVERIFY(::rename(mail_.c_str(), moved.c_str()) == 0);
    MakeDirectory(mail_);
    const std::string newcomer = Message("Newcomer", "Under the old name");
    WriteBytes(mail_ + "/0002.msg", newcomer);

    program_.ClickRow(1);
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));
    Child<QPushButton>(form, "Button6")->click();
    Child<QPushButton>(program_.Question(), "YesButton")->click();
    QVERIFY(Reporter().boxes.isEmpty());
    QCOMPARE(EntryNames(moved), (QStringList{"0001.msg", "0003.msg"}));
    QCOMPARE(ReadBytes(mail_ + "/0002.msg"), newcomer);
}

// Under Wine the game's C: drive is a folder of the Wine prefix: the
// default path lists the letters the game put there, and the path box
// shows where they really are.
void TestProgramPosix::drivePathListsTheWinePrefix() {
    const std::string wine = root_ + "/wine";
    for (const char* dir :
         {"", "/dosdevices", "/drive_c", "/drive_c/Meridian", "/drive_c/Meridian/Mail"})
        MakeDirectory(wine + dir);
    QVERIFY(::symlink("../drive_c", (wine + "/dosdevices/c:").c_str()) == 0);
    const std::string gameMail = wine + "/drive_c/Meridian/Mail";
    WriteBytes(gameMail + "/0007.msg", Letter("0007"));
    WriteBytes(start_ + "/KORVEL.INI", "C:\\MERIDIAN\\MAIL\\\r\n");
    program_.UseWinePrefix(wine);
    TForm1& form = Start();
    QCOMPARE(program_.Numbers(), QStringList{"0007"});
    QCOMPARE(Child<QLineEdit>(form, "Edit1")->text(), QString::fromStdString(gameMail));
    program_.ClickRow(0);
    QCOMPARE(program_.ShownText(), PaneText(Letter("0007")));
    QVERIFY(Reporter().boxes.isEmpty());
}

QTEST_MAIN(TestProgramPosix)
#include "tst_program_posix.moc"
