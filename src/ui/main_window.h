#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

#include "mailstore/mail_directory.h"
#include "ui/command_runner.h"
#include "ui/line_edit_path_text.h"
#include "ui/message_list_model.h"

class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace Ui {
class TForm1;
}

namespace korvel {

class PrintDialogRunner;
class TAbout_Form;
class TForm2;
class TForm3;
class TForm5;

// The windows the main window's commands hand over to. They are created after
// the main window (the creation order is fixed) and live as long as it does.
struct CompanionWindows {
    TForm2& form2;  // delete confirmation
    TForm3& form3;  // print buffer holder
    TAbout_Form& about;
    TForm5& form5;  // notice window
};

// The main window: message list, command buttons, path box, logo and message
// pane. It wires controls to commands; the commands themselves live in the
// mail directory core and in the other windows' units. Every command runs
// through the window's CommandRunner, so its errors reach the error box.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and runs its creation handler (FormCreate), which
    // reads the settings file and scans. The window is not shown. Every scan
    // (also this one, Scan, and the one after Delete) shows the wait cursor
    // over the program's windows while it runs.
    // `startDirectory`: the absolute path of the directory the program
    // started in, where the settings file lives (see MailDirectory).
    // `winePrefix`: the Wine prefix whose drives Windows drive paths name.
    TForm1(ErrorReporter& reporter, const std::string& startDirectory,
           const std::string& winePrefix = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window centred on its screen.
    void ShowCentred();

    // Hands over the windows created after this one, all of them at once.
    // A command that needs them before (only a program that never hands
    // them over could run one) fails with an error.
    void HandOver(const CompanionWindows& windows);

    // The print dialog Print shows (PrintDialog1); the platform's own unless
    // a test sets another.
    void SetPrintDialog(std::unique_ptr<PrintDialogRunner> dialog);

    MessageListModel& Messages() { return model_; }
    QTreeView* ListView1() const;
    QPlainTextEdit* Memo1() const;
    QPushButton* Button1() const;

    // The selected row of the message list, or -1; SelectRow(-1) clears the
    // selection.
    int SelectedRow() const;
    void SelectRow(int row);
    // The texts and file name of the selected row; none when no row is
    // selected.
    std::optional<TMessageSummary> SelectedMessage() const;

public slots:
    void Button1Click();    // Scan
    void Button2Click();    // Exit
    void Button3Click();    // Load
    void Button4Click();    // Print
    void Button5Click();    // Save
    void Button6Click();    // Delete
    void ListView1Click();  // show the clicked message
    // The File menu's items: each performs the click of its button.
    void New1Click();
    void Save1Click();
    void Load1Click();
    void Print1Click();
    void Exit1Click();
    // The Help menu's items.
    void About1Click();
    void RegistrationInformation1Click();

    // The answers of the delete confirmation: Yes deletes the selected
    // message's file and rescans (a failure leaves the question open); No
    // keeps the list's selection as it was.
    void DeleteSelectedMessage();
    void KeepSelectedMessage();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static std::unique_ptr<Ui::TForm1> BuildUi(QMainWindow* window);
    void FormCreate();
    void SetUpControls();
    void ConnectCommands();
    const CompanionWindows& Companions() const;

    std::unique_ptr<Ui::TForm1> ui_;
    CommandRunner runner_;
    MessageListModel model_;
    LineEditPathText pathText_;
    MailDirectory directory_;
    std::optional<CompanionWindows> companions_;
    std::unique_ptr<PrintDialogRunner> printDialog1_;
};

}  // namespace korvel
