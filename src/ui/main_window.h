#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QMainWindow>

#include "mailstore/mail_directory.h"
#include "reading/text_wrap.h"
#include "ui/command_runner.h"
#include "ui/line_edit_path_text.h"
#include "ui/message_list_model.h"

namespace Ui {
class TForm1;
}

namespace korvel {

class PrintDialogRunner;
class PrintSubmitter;
class TPrintBuffer;

// The main window: message list, command buttons, path box, logo and message
// pane. It wires controls to commands; the commands themselves live in the
// mail directory core and in the printing unit. Every command runs through
// the window's CommandRunner, so its errors reach the error box.
//
// What other windows do for a command (ask before deleting, hold the print
// buffer, show About and the notice) the window does not reach for: it
// announces what the user asked for with a signal and takes the answers
// through its slots. The code that creates all windows connects them once
// (KorvelWindows). A signal goes out once the command's own work is done,
// outside its CommandRunner: what a slot does is that slot's own business.
class TForm1 final : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and runs its creation handler (FormCreate), which
    // reads the settings file and scans. The window is not shown. Every scan
    // (also this one, Scan, and the one after Delete) shows the wait cursor
    // over the program's windows while it runs.
    // `reporter` shows the errors of every command; `printDialog` is the
    // print dialog Print shows (PrintDialog1), `printSubmitter` what sends
    // its prints to a printer. `startDirectory`: the
    // absolute path of the directory the program started in, where the
    // settings file lives (see MailDirectory). `winePrefix`: the Wine prefix
    // whose drives Windows drive paths name.
    TForm1(ErrorReporter& reporter, PrintDialogRunner& printDialog, PrintSubmitter& printSubmitter,
           const std::string& startDirectory, const std::string& winePrefix);
    ~TForm1() override;

    // Shows the window centred on its screen.
    void ShowCentred();

signals:
    // Delete with a row selected: ask whether to delete the row's file,
    // named `fileName` (bytes, as listed; ".msg" for the empty row of an
    // entry that could not be read). The window takes the answer through
    // DeleteSelectedMessage or KeepSelectedMessage.
    void DeleteAsked(const std::string& fileName);
    // The answer to the delete question has been acted on, so the question
    // may go: after a deletion (before the rescan that follows it), or when
    // the deletion was declined (before the selection is given back). A
    // deletion that failed announces nothing: the question stays open.
    void DeleteSettled();
    // A message was shown in the pane: `pane` is the pane's layout with the
    // message in it, `source` the message's file name.
    void MessageShown(const TextViewLayout& pane, const QString& source);
    // Print was asked for; the holder of the print buffer answers with Print.
    void PrintAsked();
    void AboutAsked();
    void NoticeAsked();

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

    // The Print command for the print buffer `buffer`: "Select a message to
    // print" when no row is selected, otherwise the print dialog and the
    // copies (see PrintMessage). Errors go to the error box.
    void Print(const TPrintBuffer& buffer);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static std::unique_ptr<Ui::TForm1> BuildUi(QMainWindow* window);
    void FormCreate();
    void SetUpControls();
    void ConnectCommands();
    // Shows the selected row's message in the pane and announces it
    // (MessageShown); nothing when no row is selected. An error leaves the
    // pane and the print buffer as they were.
    void ShowMessageText();

    // The selected row of the message list, or -1; SelectRow(-1) clears the
    // selection.
    int SelectedRow() const;
    void SelectRow(int row);
    // The texts and file name of the selected row; none when no row is
    // selected.
    std::optional<TMessageSummary> SelectedMessage() const;

    std::unique_ptr<Ui::TForm1> ui_;
    CommandRunner runner_;
    MessageListModel model_;
    LineEditPathText pathText_;
    MailDirectory directory_;
    PrintDialogRunner& printDialog1_;
    PrintSubmitter& printSubmitter_;
};

}  // namespace korvel
