// The whole program on Windows: letters with the read-only or the hidden
// attribute or held open by another program, and a listed directory that
// Windows lets nobody rename while the program lists it.

#include <filesystem>

#include <QPushButton>
#include <QTest>

#include "support/fixture_windows.h"
#include "tst_program.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"

using namespace korvel;
using namespace korvel::test;

class TestProgramWindows : public TestProgram {
    Q_OBJECT

private slots:
    void commandsKeepTheListedDirectoryInPlace();
};

namespace korvel::test {

void AddPlatformDeleteRows() {
    const QStringList all{"0001", "0002", "0003"};
    const ProgramStep nothing;
    // Windows deletes no file with the read-only attribute; neither does
    // the program.
    const ProgramStep makeReadOnly = [](Program& program) {
        QVERIFY(ReadOnlyFile(Letter("0002"))(AskedLetter(program)));
    };
    QTest::newRow("Yes on a read-only letter") << nothing << makeReadOnly << ProgramStep(AnswerYes)
                                               << all << true << "File access denied." << 1;
    // A hidden letter is listed, shown and deleted like any other.
    const ProgramStep makeHidden = [](Program& program) {
        QVERIFY(HiddenFile(Letter("0002"))(AskedLetter(program)));
    };
    QTest::newRow("Yes on a hidden letter") << makeHidden << nothing << ProgramStep(AnswerYes)
                                            << QStringList{"0001", "0003"} << false << "" << -1;
    // Another program holds the letter open without sharing it: Yes is
    // refused with Windows' sharing violation, and the letter stays.
    const MakeEntry held = HeldWithoutSharing(Letter("0002"));
    const ProgramStep hold = [held](Program& program) { QVERIFY(held(AskedLetter(program))); };
    const ProgramStep yesThenLetGo = [held](Program& program) {
        AnswerYes(program);
        LetGo(held);
    };
    QTest::newRow("Yes on a letter another program holds open")
        << nothing << hold << yesThenLetGo << all << true << "I/O error 32." << 1;
}

}  // namespace korvel::test

// The listed directory is held as a program's current directory is: nobody
// renames it meanwhile, and a click shows, and Yes deletes, the listed
// message where the list showed it.
void TestProgramWindows::commandsKeepTheListedDirectoryInPlace() {
    TForm1& form = Start();
    std::error_code error;
    std::filesystem::rename(FsPath(mail_), FsPath(root_ + "/moved"), error);
    QVERIFY(error);

    program_.ClickRow(1);
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));
    Child<QPushButton>(form, "Button6")->click();
    Child<QPushButton>(program_.Question(), "YesButton")->click();
    QVERIFY(Reporter().boxes.isEmpty());
    QCOMPARE(EntryNames(mail_), (QStringList{"0001.msg", "0003.msg"}));
}

QTEST_MAIN(TestProgramWindows)
#include "tst_program_windows.moc"
