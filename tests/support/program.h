#pragma once

// The whole program started for a test, as the program starts itself: its
// windows built in a temporary directory of the test's own, with a start
// directory and a mail directory of three letters, the error box recorded
// and the print dialog's stand-in printing into a PDF file there, or on a
// printer through the platform's print system. Afterwards
// nothing but the program's own windows may have been left on the screen.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "printing/print_submission.h"
#include "support/print_dialog.h"
#include "support/window_driver.h"
#include "ui/startup.h"

class QLineEdit;
class QPlainTextEdit;
class QTreeView;
class QWidget;

namespace korvel {
class TAbout_Form;
class TForm1;
class TForm2;
class TForm3;
class TForm5;
}  // namespace korvel

namespace korvel::test {

// A line of the body of letter `number` that no other letter holds.
QString Marker(const std::string& number);

// The bytes of letter `number`: from Ysolde Marrow for 0002, from Brother
// Fennick for any other, about its number, with its marker line.
std::string Letter(const std::string& number);

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // For init(): a temporary directory of its own holding `start`, without
    // a settings file, and `mail`, with 0001.msg to 0003.msg (Letter) written
    // out of order. The test fails when it cannot be made.
    void Prepare();
    // For cleanup(): fails the test if a window other than the program's own
    // is left on the screen, or the print buffer's holder was ever shown;
    // then ends the program and removes the directory.
    void Finish();

    // Builds the program's windows, with `reporter` in place of the recording
    // one when given and a splash of `splash` (the program's own when none),
    // and returns at once, while the splash is up.
    void Launch(std::optional<std::chrono::milliseconds> splash = std::nullopt,
                ErrorReporter* reporter = nullptr);
    // Launch, then waits until the main window has the keyboard.
    TForm1& Start(std::optional<std::chrono::milliseconds> splash = std::nullopt,
                  ErrorReporter* reporter = nullptr);
    // Ends the program: its windows go.
    void Stop();

    // The Wine prefix the next Launch gives the windows; none unless set
    // (Prepare takes it away).
    void UseWinePrefix(const std::string& prefix) { winePrefix_ = prefix; }

    const std::string& Root() const { return root_; }  // holds start and mail
    const std::string& StartDirectory() const { return start_; }
    const std::string& MailDirectory() const { return mail_; }
    std::string SettingsFile() const { return start_ + "/KORVEL.INI"; }
    QString PdfFile() const;  // where the print dialog's stand-in prints

    RecordingReporter& Reporter() { return reporter_; }
    FakePrintDialog& PrintDialog() { return dialog_; }

    // The program's windows, found by their object names.
    TForm1& Main() const;
    TForm2& Question() const;
    TForm3& BufferHolder() const;
    TAbout_Form& About() const;
    TForm5& Notice() const;

    // The main window's controls, found by their object names.
    QTreeView& List() const;
    QLineEdit& PathBox() const;
    QPlainTextEdit& Pane() const;

    QStringList Numbers() const;      // the list's first column, as shown
    int SelectedRow() const;          // the list's selected row, or -1
    void ClickRow(int row) const;     // a mouse click on the number of `row`
    QString ShownText() const;        // the message pane's text
    QStringList PrintBuffer() const;  // the print buffer's lines

private:
    // Removes the test's directory and all in it.
    void RemoveRoot();
    std::unique_ptr<QTemporaryDir> temp_;
    std::string root_;
    std::string start_;
    std::string mail_;
    std::string winePrefix_;
    RecordingReporter reporter_;
    FakePrintDialog dialog_;
    std::unique_ptr<PrintSubmitter> submitter_ = PlatformPrintSubmitter();
    std::unique_ptr<KorvelWindows> windows_;
};

// What a test row does with the program, and a row's way of opening one of
// its windows (returning the window).
using ProgramStep = std::function<void(Program&)>;
using OpenWindow = std::function<QWidget&(Program&)>;

}  // namespace korvel::test

Q_DECLARE_METATYPE(korvel::test::ProgramStep)
Q_DECLARE_METATYPE(korvel::test::OpenWindow)
