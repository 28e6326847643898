// The whole program, every window wired together: showing a message with the
// mouse and printing it into a PDF file, the delete command end to end, the
// About and notice windows beside the main window, and the shortcuts across
// windows.

#include "tst_program.h"

#include <filesystem>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include "cli/letter_print.h"
#include "support/fixture.h"
#include "support/pdf_text.h"
#include "ui/about_form.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"
#include "ui/message_list_model.h"
#include "ui/notice_form.h"
#include "ui/print_buffer_form.h"
#include "ui/startup.h"
#include "ui/texts.h"

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace korvel::test {

QString PaneText(const std::string& bytes) {
    return QString::fromLatin1(QByteArray::fromStdString(bytes)).replace("\r\n", "\n");
}

QStringList BufferLines(const std::string& bytes) {
    QStringList lines = PaneText(bytes).split('\n');
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

std::string AskedLetter(const Program& program) { return program.MailDirectory() + "/0002.msg"; }

std::string KeptElsewhere(const Program& program) { return program.Root() + "/kept-elsewhere.msg"; }

void AnswerYes(Program& program) { Child<QPushButton>(program.Question(), "YesButton")->click(); }

}  // namespace korvel::test

namespace {

// Removes `path` as another program would.
bool RemoveFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::remove(FsPath(path), error);
}

// Scan again, which leaves no row selected.
void Rescan(Program& program) {
    Child<QPushButton>(program.Main(), "Button1")->click();
    QCOMPARE(program.SelectedRow(), -1);
}

// An error box that notes whether the delete question was open and the main
// window took input when it appeared.
class QuestionNotingReporter final : public ErrorReporter {
public:
    const QWidget* question = nullptr;
    const QWidget* main = nullptr;
    QStringList boxes;
    void ShowError(const QString&, const QString& text) override {
        boxes << text + (question->isVisible() ? " | question open" : " | question gone") +
                     (main->isEnabled() ? " | main enabled" : " | main disabled");
    }
};

}  // namespace

void TestProgram::initTestCase() { PrepareApplication(); }

void TestProgram::init() {
    program_.Prepare();
    root_ = program_.Root();
    start_ = program_.StartDirectory();
    mail_ = program_.MailDirectory();
    WriteBytes(program_.SettingsFile(), mail_ + "\r\n");
}

void TestProgram::cleanup() { program_.Finish(); }

// A mouse click shows the whole file and fills the print buffer; the
// arrow keys move the selection only, and Print prints the message last
// shown by a click, every copy into the one PDF file.
void TestProgram::clickShowsAndPrintPrintsIt_data() {
    QTest::addColumn<int>("copies");
    QTest::newRow("one copy") << 1;
    QTest::newRow("two copies") << 2;
}

void TestProgram::clickShowsAndPrintPrintsIt() {
    QFETCH(int, copies);
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    TForm1& form = Start();
    QCOMPARE(program_.Numbers(), (QStringList{"0001", "0002", "0003"}));

    program_.ClickRow(1);
    QCOMPARE(program_.SelectedRow(), 1);
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));
    QCOMPARE(program_.PrintBuffer(), BufferLines(Letter("0002")));

    QTest::keyClick(&program_.List(), Qt::Key_Down);
    QCOMPARE(program_.SelectedRow(), 2);
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));
    QCOMPARE(program_.PrintBuffer(), BufferLines(Letter("0002")));

    Dialog().copies = copies;
    Child<QPushButton>(form, "Button4")->click();
    QCOMPARE(Dialog().runs, 1);
    QVERIFY(Reporter().boxes.isEmpty());
    const QStringList pages = PdfPageTexts(program_.PdfFile());
    QCOMPARE(pages.size(), copies);  // a short message, each copy on a page of its own
    for (const QString& page : pages) {
        QCOMPARE(page.count(Marker("0002")), 1);
        QVERIFY(page.contains("Ysolde Marrow"));
        QVERIFY(!page.contains(Marker("0003")));
    }
}

// Errors reach the error box and change neither the pane nor the print
// buffer; nothing is printed, and no question is asked but the print
// dialog before a print that fails.
void TestProgram::errorsKeepPaneAndBuffer_data() {
    QTest::addColumn<ProgramStep>("action");  // after the first letter was shown
    QTest::addColumn<QString>("error");       // %1: the mail directory's parent
    QTest::addColumn<int>("dialogRuns");
    QTest::newRow("show: file removed by another program") << ProgramStep([](Program& program) {
        QVERIFY(RemoveFile(AskedLetter(program)));
        program.ClickRow(1);
    }) << "Cannot open file 0002.msg." << 0;
    QTest::newRow("print: no row selected") << ProgramStep([](Program& program) {
        Rescan(program);
        Child<QPushButton>(program.Main(), "Button4")->click();
    }) << "Select a message to print." << 0;
    QTest::newRow("print: PDF in a missing folder") << ProgramStep([](Program& program) {
        const std::string missing = program.Root() + "/missing";
        program.PrintDialog().file = QString::fromStdString(missing + "/printed.pdf");
        Child<QPushButton>(program.Main(), "Button4")->click();
        QVERIFY(!Exists(missing));
    }) << "Cannot create the file %1/missing/printed.pdf."
                                                    << 1;
    QTest::newRow("delete: no row selected") << ProgramStep([](Program& program) {
        Rescan(program);
        Child<QPushButton>(program.Main(), "Button6")->click();
    }) << "Select the message to delete." << 0;
}

void TestProgram::errorsKeepPaneAndBuffer() {
    QFETCH(ProgramStep, action);
    QFETCH(QString, error);
    QFETCH(int, dialogRuns);
    error.replace("%1", QString::fromStdString(root_));
    TForm1& form = Start();
    program_.ClickRow(0);
    const QString pane = program_.ShownText();
    const QStringList buffer = program_.PrintBuffer();
    QCOMPARE(buffer, BufferLines(Letter("0001")));

    action(program_);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(Reporter().Texts(), QStringList{error});
    QCOMPARE(Reporter().boxes[0].caption, "Korvel");
    QCOMPARE(program_.ShownText(), pane);
    QCOMPARE(program_.PrintBuffer(), buffer);
    QCOMPARE(Dialog().runs, dialogRuns);
    QVERIFY(!program_.Question().isVisible());
    QVERIFY(form.isEnabled());
}

// Delete asks in the confirmation window while the main window is
// disabled; each answer leaves the list, the file, the selection and the
// main window as it should.
void TestProgram::deleteEndToEnd_data() {
    QTest::addColumn<ProgramStep>("before");     // done to 0002.msg before the start
    QTest::addColumn<ProgramStep>("meanwhile");  // done to it while the question is open
    QTest::addColumn<ProgramStep>("answer");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<bool>("fileKept");
    QTest::addColumn<QString>("error");  // empty: none
    QTest::addColumn<int>("selected");
    const QStringList all{"0001", "0002", "0003"};
    const ProgramStep nothing;
    const ProgramStep yes = AnswerYes;
    const ProgramStep no = [](Program& program) {
        Child<QPushButton>(program.Question(), "NoButton")->click();
    };
    // What the system's Alt+F4 does.
    const ProgramStep close = [](Program& program) { program.Question().close(); };
    const ProgramStep remove = [](Program& program) {
        QVERIFY(RemoveFile(AskedLetter(program)));  // by another program
    };
    QTest::newRow("Yes") << nothing << nothing << yes << QStringList{"0001", "0003"} << false << ""
                         << -1;
    QTest::newRow("No") << nothing << nothing << no << all << true << "" << 1;
    QTest::newRow("Alt+F4 answers No") << nothing << nothing << close << all << true << "" << 1;
    QTest::newRow("Yes after another program removed the file")
        << nothing << remove << yes << all << false << "File not Found." << 1;
    AddPlatformDeleteRows();
}

void TestProgram::deleteEndToEnd() {
    QFETCH(ProgramStep, before);
    QFETCH(ProgramStep, meanwhile);
    QFETCH(ProgramStep, answer);
    QFETCH(QStringList, numbers);
    QFETCH(bool, fileKept);
    QFETCH(QString, error);
    QFETCH(int, selected);
    const std::string file = AskedLetter(program_);
    if (before) before(program_);
    if (QTest::currentTestFailed()) return;
    TForm1& form = Start();
    TForm2& form2 = program_.Question();
    program_.ClickRow(1);

    Child<QPushButton>(form, "Button6")->click();
    QVERIFY(form2.isVisible());
    QCOMPARE(Child<QLabel>(form2, "Label1")->text(), "Delete 0002.msg?");
    QVERIFY(!form.isEnabled());
    QVERIFY(Reporter().boxes.isEmpty());

    if (meanwhile) meanwhile(program_);
    answer(program_);
    if (QTest::currentTestFailed()) return;

    const bool stillAsking = !error.isEmpty();
    QCOMPARE(Reporter().Texts(), error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(form2.isVisible(), stillAsking);
    QCOMPARE(form.isEnabled(), !stillAsking);
    QCOMPARE(Exists(file), fileKept);
    if (Exists(KeptElsewhere(program_)))  // only the link went
        QCOMPARE(ReadBytes(KeptElsewhere(program_)), Letter("0002"));
    QCOMPARE(program_.Numbers(), numbers);
    QCOMPARE(program_.SelectedRow(), selected);
    // The pane and the buffer keep the shown message, deleted or not.
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));
    QCOMPARE(program_.PrintBuffer(), BufferLines(Letter("0002")));

    if (stillAsking) {  // the user may still answer No
        Child<QPushButton>(form2, "NoButton")->click();
        QVERIFY(!form2.isVisible());
        QVERIFY(form.isEnabled());
        QCOMPARE(program_.SelectedRow(), 1);
    }
}

// The question goes once Yes has deleted the file, before the rescan: an
// error of the rescan is shown with the main window taking input again.
// A deletion that fails is shown while the question is still open.
void TestProgram::questionGoesBeforeTheRescan_data() {
    QTest::addColumn<bool>("deletable");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("deleted, the rescan fails")
        << true << QStringList{"File access denied. | question gone | main enabled"};
    QTest::newRow("not deleted") << false
                                 << QStringList{"File not Found. | question open | main disabled"};
}

void TestProgram::questionGoesBeforeTheRescan() {
    QFETCH(bool, deletable);
    QFETCH(QStringList, boxes);
    QuestionNotingReporter reporter;
    program_.Launch(100ms, &reporter);
    TForm1& form = program_.Main();
    TForm2& form2 = program_.Question();
    reporter.question = &form2;
    reporter.main = &form;
    Activate(form);
    program_.ClickRow(1);
    Child<QPushButton>(form, "Button6")->click();

    MakeDirectory(mail_ + "/0009.msg");  // the next scan cannot read it
    if (!deletable) QVERIFY(RemoveFile(AskedLetter(program_)));
    Child<QPushButton>(form2, "YesButton")->click();
    QCOMPARE(reporter.boxes, boxes);
    // Rescanned after the deletion only: the failed scan lists the rows
    // read before it failed, never the deleted one.
    QCOMPARE(program_.Numbers().contains("0002"), !deletable);
    if (!deletable) Child<QPushButton>(form2, "NoButton")->click();
    QVERIFY(!form2.isVisible());
    program_.Stop();  // before the reporter goes
}

// Yes removes the listed file and nothing else: not a file of the same
// name in the start directory or in the mail directory's parent, also
// after Load has made the start directory the current one.
void TestProgram::deleteRemovesOnlyTheListedFile_data() {
    QTest::addColumn<bool>("load");
    QTest::newRow("straight after the scan") << false;
    QTest::newRow("after Load") << true;
}

void TestProgram::deleteRemovesOnlyTheListedFile() {
    QFETCH(bool, load);
    const std::string decoy = "not the listed message\r\n";
    WriteBytes(start_ + "/0002.msg", decoy);
    WriteBytes(root_ + "/0002.msg", decoy);
    TForm1& form = Start();
    if (load) QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    program_.ClickRow(1);  // shows the listed message, not a namesake
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));

    Child<QPushButton>(form, "Button6")->click();
    Child<QPushButton>(program_.Question(), "YesButton")->click();
    QVERIFY(Reporter().boxes.isEmpty());
    QCOMPARE(EntryNames(mail_), (QStringList{"0001.msg", "0003.msg"}));
    QCOMPARE(ReadBytes(start_ + "/0002.msg"), decoy);
    QCOMPARE(ReadBytes(root_ + "/0002.msg"), decoy);
    QCOMPARE(program_.Numbers(), (QStringList{"0001", "0003"}));
    QVERIFY(form.isEnabled());
    if (load) {
        // Load makes the start directory the current one, where the
        // namesake is: a scan of an empty path lists it.
        QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
        auto* edit = Child<QLineEdit>(form, "Edit1");
        edit->clear();
        Child<QPushButton>(form, "Button1")->click();
        QCOMPARE(edit->text(), QString::fromStdString(start_));
        QCOMPARE(program_.Numbers(), QStringList{"0002"});
        QVERIFY(Reporter().boxes.isEmpty());
    }
}

// The empty row of an entry the scan could not read has an empty number
// and no file: a click cannot open ".msg", Delete asks about ".msg", and
// Yes deletes nothing, not even a file of that name, and leaves the
// question open.
void TestProgram::emptyRowOfAnUnreadableEntry() {
    MakeDirectory(mail_ + "/0009.msg");
    WriteBytes(mail_ + "/.msg", "a hidden file the empty row must not name\r\n");
    TForm1& form = Start();
    QCOMPARE(Reporter().Texts(), QStringList{"File access denied."});  // from the scan
    Reporter().boxes.clear();
    const QAbstractItemModel& list = *program_.List().model();
    const int emptyRow = list.rowCount() - 1;
    QCOMPARE(list.index(emptyRow, 0).data().toString(), QString());
    const QStringList entries = EntryNames(mail_);

    program_.ClickRow(emptyRow);
    QCOMPARE(Reporter().Texts(), QStringList{"Cannot open file .msg."});
    QCOMPARE(program_.ShownText(), InstructionsText());

    Child<QPushButton>(form, "Button6")->click();
    TForm2& form2 = program_.Question();
    QVERIFY(form2.isVisible());
    QCOMPARE(Child<QLabel>(form2, "Label1")->text(), "Delete .msg?");
    Child<QPushButton>(form2, "YesButton")->click();
    QCOMPARE(Reporter().Texts(), (QStringList{"Cannot open file .msg.", "File not Found."}));
    QVERIFY(form2.isVisible());
    QVERIFY(!form.isEnabled());
    QCOMPARE(EntryNames(mail_), entries);

    Child<QPushButton>(form2, "NoButton")->click();
    QVERIFY(form.isEnabled());
    QCOMPARE(program_.SelectedRow(), emptyRow);
}

// A row keeps its own file: a letter numbered past 9999 shows, asks and
// goes as itself, never as the letter whose name its number spells.
void TestProgram::rowsKeepTheirOwnFile() {
    const std::string tenThousand = Message("Late Letter", "Number 10000") + "Ten thousand.\r\n";
    const std::string thousand = Message("Early Letter", "Number 1000") + "One thousand.\r\n";
    WriteBytes(mail_ + "/10000.msg", tenThousand);
    WriteBytes(mail_ + "/1000.msg", thousand);
    TForm1& form = Start();
    const auto* list = qobject_cast<const MessageListModel*>(program_.List().model());
    QVERIFY(list);
    int row = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->Summary(r).FileName == "10000.msg") row = r;
    QVERIFY(row >= 0);
    QCOMPARE(list->index(row, 0).data().toString(), "1000");

    program_.ClickRow(row);
    QCOMPARE(program_.ShownText(), PaneText(tenThousand));
    Child<QPushButton>(form, "Button6")->click();
    QCOMPARE(Child<QLabel>(program_.Question(), "Label1")->text(), "Delete 10000.msg?");
    Child<QPushButton>(program_.Question(), "YesButton")->click();
    QVERIFY(Reporter().boxes.isEmpty());
    QCOMPARE(EntryNames(mail_), (QStringList{"0001.msg", "0002.msg", "0003.msg", "1000.msg"}));
    QCOMPARE(ReadBytes(mail_ + "/1000.msg"), thousand);
}

// The splash stands over the working main window and goes by itself.
void TestProgram::splashHidesItself() {
    program_.Launch(300ms);
    TAbout_Form& about = program_.About();
    QVERIFY(about.isVisible());
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!Child<QPushButton>(about, "Done")->isVisible());
    QVERIFY(program_.Main().isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!about.isVisible(), 5000);
    QVERIFY(program_.Main().isVisible());
    QVERIFY(program_.Main().isEnabled());
    QVERIFY(Reporter().boxes.isEmpty());
}

// About from the Help menu disables the main window until Done (or the
// system's close keystroke); meanwhile neither the mouse nor any of the
// menu's shortcuts reaches it, Alt+F4 included.
void TestProgram::aboutDisablesMainUntilDismissed_data() {
    QTest::addColumn<bool>("byDone");
    QTest::newRow("Done") << true;
    QTest::newRow("Alt+F4 acts as Done") << false;
}

void TestProgram::aboutDisablesMainUntilDismissed() {
    QFETCH(bool, byDone);
    TForm1& form = Start();
    TAbout_Form& about = program_.About();
    QTRY_VERIFY_WITH_TIMEOUT(!about.isVisible(), 5000);  // the splash has gone
    program_.ClickRow(1);
    auto* edit = Child<QLineEdit>(form, "Edit1");
    edit->clear();  // Save would complain, Load would fill it

    Child<QAction>(form, "About1")->trigger();
    QVERIFY(about.isVisible());
    QVERIFY(IsAboutDialog(about));
    QVERIFY(Child<QPushButton>(about, "Done")->isVisible());
    QVERIFY(!form.isEnabled());

    const int code = RunEventLoop(
        [&] {
            QTest::mouseClick(
                program_.List().viewport(), Qt::LeftButton, {},
                program_.List().visualRect(program_.List().model()->index(0, 0)).center());
            for (const char* keys : {"Ctrl+P", "Ctrl+S", "Ctrl+L", "Ctrl+R", "Alt+F4"})
                QTest::keySequence(&about, QKeySequence(keys));
        },
        300);
    QCOMPARE(code, -1);  // Alt+F4 did not end the program
    QCOMPARE(Dialog().runs, 0);
    QVERIFY(Reporter().boxes.isEmpty());
    QCOMPARE(edit->text(), QString());
    QVERIFY(!program_.Notice().isVisible());
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));
    QVERIFY(about.isVisible());

    if (byDone)
        Child<QPushButton>(about, "Done")->click();
    else
        about.close();
    QVERIFY(!about.isVisible());
    QVERIFY(form.isEnabled());
    QVERIFY(form.isVisible());
    program_.ClickRow(0);  // the main window takes the mouse again
    QCOMPARE(program_.ShownText(), PaneText(Letter("0001")));
}

// The delete question and the About window, as splash and as dialog, are
// dialogs of the main window's, which the window system keeps above it;
// the notice window is a window of its own. The question and the dialog
// take the keyboard and the mouse while the main window takes neither,
// and a splash still up when the question opens stays as it was.
void TestProgram::questionsStayAboveTheMainWindow() {
    TForm1& form = Start(10s);
    const QWindow* main = form.windowHandle();
    // Under X11, Qt tells the window manager the window a window belongs
    // to (WM_TRANSIENT_FOR) only for dialogs and the like, not for plain
    // windows: both the owner and the kind matter.
    const auto belongsToMain = [main](const QWidget& window) {
        return window.windowHandle()->transientParent() == main &&
               window.windowHandle()->type() == Qt::Dialog;
    };
    TAbout_Form& about = program_.About();
    TForm2& form2 = program_.Question();
    QVERIFY(about.isVisible());
    QVERIFY(belongsToMain(about));

    program_.ClickRow(1);
    for (const bool yes : {false, true}) {
        Child<QPushButton>(form, "Button6")->click();
        QVERIFY(QTest::qWaitForWindowExposed(&form2));
        QVERIFY(belongsToMain(form2));
        QVERIFY(!form.isEnabled());
        QVERIFY(form2.isEnabled());
        QVERIFY(about.isVisible());
        QVERIFY(about.isEnabled());
        if (yes) {
            QTest::mouseClick(Child<QPushButton>(form2, "YesButton"), Qt::LeftButton);
        } else {
            QCOMPARE(form2.focusWidget(), Child<QPushButton>(form2, "NoButton"));  // first showing
            QTest::keyClick(&form2, Qt::Key_Return);
        }
        QVERIFY(!form2.isVisible());
        QVERIFY(form.isEnabled());
    }
    QCOMPARE(program_.Numbers(), (QStringList{"0001", "0003"}));

    Child<QAction>(form, "About1")->trigger();
    QVERIFY(IsAboutDialog(about));
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(belongsToMain(about));
    QVERIFY(!form.isEnabled());
    QTest::mouseClick(Child<QPushButton>(about, "Done"), Qt::LeftButton);
    QVERIFY(!about.isVisible());
    QVERIFY(form.isEnabled());

    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
    TForm5& notice = program_.Notice();
    QVERIFY(QTest::qWaitForWindowExposed(&notice));
    QCOMPARE(notice.windowHandle()->transientParent(), nullptr);
    QCOMPARE(notice.windowHandle()->type(), Qt::Window);
    notice.DoneClick();
    QVERIFY(Reporter().boxes.isEmpty());
}

// While the delete question or the About dialog is open, a request to
// close the disabled main window is refused: the window system's (its close
// button, or Alt+F4 through a window manager once the main window was
// clicked) and Alt+F4 given to the main window itself. The program ends by
// the same request once the question or the dialog has gone.
void TestProgram::disabledMainWindowStaysOpen_data() {
    QTest::addColumn<OpenWindow>("open");
    QTest::addColumn<ProgramStep>("dismiss");
    QTest::addColumn<ProgramStep>("closeMain");
    const OpenWindow question = [](Program& program) -> QWidget& {
        program.ClickRow(1);
        Child<QPushButton>(program.Main(), "Button6")->click();
        return program.Question();
    };
    const OpenWindow about = [](Program& program) -> QWidget& {
        Child<QAction>(program.Main(), "About1")->trigger();
        return program.About();
    };
    const ProgramStep no = [](Program& program) {
        Child<QPushButton>(program.Question(), "NoButton")->click();
    };
    const ProgramStep done = [](Program& program) {
        Child<QPushButton>(program.About(), "Done")->click();
    };
    const ProgramStep bySystem = [](Program& program) { program.Main().windowHandle()->close(); };
    const ProgramStep byAltF4 = [](Program& program) {
        QTest::keyClick(&program.Main(), Qt::Key_F4, Qt::AltModifier);
        program.Main().windowHandle()->close();
    };
    QTest::newRow("question, close button") << question << no << bySystem;
    QTest::newRow("question, Alt+F4") << question << no << byAltF4;
    QTest::newRow("About, close button") << about << done << bySystem;
    QTest::newRow("About, Alt+F4") << about << done << byAltF4;
}

void TestProgram::disabledMainWindowStaysOpen() {
    QFETCH(OpenWindow, open);
    QFETCH(ProgramStep, dismiss);
    QFETCH(ProgramStep, closeMain);
    TForm1& form = Start();
    QWidget& window = open(program_);
    QVERIFY(window.isVisible());
    QVERIFY(!form.isEnabled());

    QCOMPARE(RunEventLoop([&] { closeMain(program_); }, 300), -1);
    QVERIFY(form.isVisible());
    QVERIFY(!form.isEnabled());
    QVERIFY(window.isVisible());
    QVERIFY(window.isEnabled());

    dismiss(program_);
    QVERIFY(!window.isVisible());
    QVERIFY(form.isEnabled());
    QCOMPARE(RunEventLoop([&] { form.windowHandle()->close(); }, 5000), 0);
    QVERIFY(Reporter().boxes.isEmpty());
}

// The notice window stays open beside a usable main window; while it is
// active, Ctrl+P prints the shown message and Alt+F4 ends the program.
void TestProgram::noticeWindowBesideTheMainWindow() {
    if (!HavePdfTools()) QSKIP(qPrintable(NoPdfToolsReason()));
    TForm1& form = Start();
    TForm5& notice = program_.Notice();
    QTest::keyClick(&form, Qt::Key_R, Qt::ControlModifier);
    QVERIFY(notice.isVisible());
    QVERIFY(QTest::qWaitForWindowActive(&notice));
    QVERIFY(form.isEnabled());

    program_.ClickRow(1);
    QCOMPARE(program_.ShownText(), PaneText(Letter("0002")));
    QVERIFY(notice.isVisible());

    notice.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&notice));
    QTest::keyClick(&notice, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(Dialog().runs, 1);
    const QStringList pages = PdfPageTexts(program_.PdfFile());
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(Marker("0002")));
    QVERIFY(Reporter().boxes.isEmpty());

    const int code =
        RunEventLoop([&] { QTest::keyClick(&notice, Qt::Key_F4, Qt::AltModifier); }, 5000);
    QCOMPARE(code, 0);
}
// korvel-cli prints a letter as the window prints it once shown in the
// window as it opens: the same display lines in the print buffer, so the
// command line's pane is as wide as the window's on this system.
void TestProgram::commandLineLaysOutAsTheWindow() {
    std::string bytes = "From: Brother Fennick\r\nSubject: A long one\r\n----------\r\n";
    for (int paragraph = 1; paragraph <= 6; ++paragraph) {
        for (int word = 0; word < 40 * paragraph; ++word)
            bytes += (word % 7 == 0 ? "caf\xE9 " : "word") + std::to_string(word) + ' ';
        bytes += "\tend\r\n";
    }
    WriteBytes(program_.MailDirectory() + "/0004.msg", bytes);
    Start();
    program_.ClickRow(3);
    TPrintBuffer printed;
    FillWithLetter(printed, bytes, "0004.msg", OpenedPaneViewportWidth());
    QVERIFY(printed.Lines().size() > 20);
    QCOMPARE(printed.Lines(), program_.PrintBuffer());
}
