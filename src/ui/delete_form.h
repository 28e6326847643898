#pragma once

#include <memory>
#include <string>

#include <QWidget>

#include "ui/small_window_frame.h"

namespace Ui {
class TForm2;
}

namespace korvel {

// Form2, "Delete Confirmation": asks "Delete 0042.msg?" beside the main
// window, which takes no input until the question is answered. Not modal:
// Ask returns at once, and the answer goes out as a signal. The question
// stays open until the answer has been acted on (Dismiss): a deletion that
// fails leaves it open, so the user can answer again or say No.
class TForm2 final : public QWidget {
    Q_OBJECT

public:
    // `mainWindow` is disabled while the question is open. The question is a
    // window of the main window's (its child): it must be destroyed before
    // the main window, or the main window destroys it.
    explicit TForm2(QWidget& mainWindow);
    ~TForm2() override;

signals:
    // The user answered Yes: delete the selected message. The question stays
    // open until it is dismissed.
    void DeleteConfirmed();
    // The user answered No (or closed the window).
    void DeleteDeclined();

public slots:
    // Puts the question for the row's file `fileName` (bytes, as listed) in
    // the label, disables the main window, shows this window and enables it.
    void Ask(const std::string& fileName);

    // Hides the window and enables the main window again: the answer has
    // been acted on.
    void Dismiss();

    void YesButtonClick();
    void NoButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::TForm2> ui_;
    PseudoModal modal_;
};

}  // namespace korvel
