#pragma once

#include <functional>
#include <string>

#include <QWidget>

class QLabel;
class QPushButton;

namespace korvel {

// What the delete confirmation needs from its owner. The window never sees
// the main window's type: it disables and enables it through the QWidget and
// reaches the list and the commands through these callbacks.
struct DeleteConfirmationHooks {
    // The main window: disabled while the question is open.
    QWidget* mainWindow = nullptr;
    // Runs a command through the program's error box (errors that escape the
    // command are reported there, the program carries on).
    std::function<void(std::function<void()>)> runCommand;
    // Deletes the file of the message selected in the list now; throws an
    // error saying why when nothing could be deleted.
    std::function<void()> deleteSelected;
    // Scans the mail directory again (the Scan button's click).
    std::function<void()> rescan;
    // The selected row of the message list (-1: none) and selecting a row
    // again (-1 clears the selection).
    std::function<int()> selectedRow;
    std::function<void(int)> selectRow;
};

// Form2, "Delete Confirmation": asks "Delete 0042.msg?" beside the main
// window, which stays disabled until Yes (after a successful deletion) or No.
// Not modal: Ask returns at once and the answer arrives as a button click.
class TForm2 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(DeleteConfirmationHooks hooks);

    // Puts the question for the row's file `fileName` (bytes, as listed) in
    // the label, disables the main window, shows this window and enables it.
    void Ask(const std::string& fileName);

    QLabel* Label1() const { return label1_; }
    QPushButton* YesButton() const { return yesButton_; }
    QPushButton* NoButton() const { return noButton_; }

public slots:
    // Deletes the selected message; when that fails the error propagates and
    // the window stays open with the main window disabled. Otherwise hides
    // the window, enables the main window and rescans.
    void YesButtonClick();
    // Hides the window, enables the main window and keeps the list's
    // selection as it was.
    void NoButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Dismiss();
    void Run(void (TForm2::*handler)());

    DeleteConfirmationHooks hooks_;
    QLabel* label1_;
    QLabel* image1_;
    QPushButton* yesButton_;
    QPushButton* noButton_;
};

}  // namespace korvel
