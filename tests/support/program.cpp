/*
 * Runs the program's windows inside a test, on a temporary root holding a start folder and a mail
 * folder with three messages. Prepare builds the root, Launch or Start creates the windows on it,
 * the accessors read or click what they show, and Finish checks for leftover windows before it
 * takes everything down.
 */
#include "support/program.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

#include "support/fixture.h"
#include "ui/about_form.h"
#include "ui/delete_form.h"
#include "ui/main_window.h"
#include "ui/notice_form.h"
#include "ui/print_buffer_form.h"

namespace korvel::test {

QString Marker(const std::string& number) {
    return QString("Body line of message %1 only.").arg(QString::fromStdString(number));
}

// The body ends in the number's own marker, so shown text can be traced to one message; 0002 has a
// sender different from the others.
std::string Letter(const std::string& number) {
    const std::string from = number == "0002" ? "Ysolde Marrow" : "Brother Fennick";
    return Message(from, "About " + number) + Marker(number).toStdString() + "\r\n";
}

// Also cleans up after a test that ended early; the windows go before the folder they work on.
Program::~Program() {
    Stop();
    RemoveRoot();
}

void Program::RemoveRoot() {
    // `root_` keeps its old value after removal, so `temp_` is what stops a second removal.
    if (temp_ && !root_.empty()) RemoveTree(root_);
    temp_.reset();
}

void Program::Prepare() {
    RemoveRoot();
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    root_ = RealPath(*temp_);
    // Named as the system names them, as the path box shows them.
    start_ = JoinPath(root_, "start");
    mail_ = JoinPath(root_, "mail");
    MakeDirectory(start_);
    MakeDirectory(mail_);
    for (const std::string number : {"0003", "0001", "0002"})
        WriteBytes(mail_ + "/" + number + ".msg", Letter(number));
    reporter_.boxes.clear();
    // Needs the new `root_` for its file name. Replacing the whole dialog also resets its copies,
    // answer and run count.
    dialog_ = FakePrintDialog(PdfFile());
    winePrefix_.clear();
}

void Program::Finish() {
    if (windows_) {
        // These checks need the windows alive, so they come before Stop. A failing one returns at
        // once and leaves the cleanup to the destructor.
        const QList<const QWidget*> own{&Main(), &Question(), &About(), &Notice()};
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !own.contains(w))
                QFAIL(qPrintable("stray window " + w->objectName() + " " + w->windowTitle()));
        }
        QVERIFY(!BufferHolder().isVisible());
    }
    Stop();
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
    RemoveRoot();
}

void Program::Launch(std::optional<std::chrono::milliseconds> splash, ErrorReporter* reporter) {
    WindowsSetUp setUp{.reporter = reporter ? *reporter : reporter_,
                       .startDirectory = start_,
                       .winePrefix = winePrefix_,
                       .printDialog = dialog_,
                       .printSubmitter = *submitter_};
    if (splash) setUp.splashTime = *splash;
    // When a set of windows is still held, the new set is built before the old one is destroyed.
    windows_ = std::make_unique<KorvelWindows>(setUp);
}

TForm1& Program::Start(std::optional<std::chrono::milliseconds> splash, ErrorReporter* reporter) {
    Launch(splash, reporter);
    Activate(Main());
    return Main();
}

void Program::Stop() { windows_.reset(); }

QString Program::PdfFile() const { return QString::fromStdString(root_ + "/printed.pdf"); }

// Looked up by name at each call; a reference must not be kept across Stop, which destroys the
// windows.
TForm1& Program::Main() const { return ProgramWindow<TForm1>("Form1"); }
TForm2& Program::Question() const { return ProgramWindow<TForm2>("Form2"); }
TForm3& Program::BufferHolder() const { return ProgramWindow<TForm3>("Form3"); }
TAbout_Form& Program::About() const { return ProgramWindow<TAbout_Form>("About_Form"); }
TForm5& Program::Notice() const { return ProgramWindow<TForm5>("Form5"); }

QTreeView& Program::List() const { return *Child<QTreeView>(Main(), "ListView1"); }
QLineEdit& Program::PathBox() const { return *Child<QLineEdit>(Main(), "Edit1"); }
QPlainTextEdit& Program::Pane() const { return *Child<QPlainTextEdit>(Main(), "Memo1"); }

// The `test::` is needed here: the bare name would find the member itself, which hides the free
// function.
QStringList Program::Numbers() const { return test::Numbers(*List().model()); }
int Program::SelectedRow() const { return test::SelectedRow(List()); }
void Program::ClickRow(int row) const { test::ClickRow(List(), row); }
QString Program::ShownText() const { return Pane().toPlainText(); }
QStringList Program::PrintBuffer() const { return BufferHolder().Memo1().Lines(); }

}  // namespace korvel::test
