#pragma once

#include <chrono>
#include <memory>

#include <QWidget>

#include "ui/small_window_frame.h"

class QTimer;

namespace Ui {
class TAbout_Form;
}

namespace korvel {

// About_Form: at start-up a frameless splash centred on the screen that hides
// itself when Timer1 fires; from the About command a framed dialog with a
// Done button while the main window takes no input.
class TAbout_Form final : public QWidget {
    Q_OBJECT

public:
    // Builds the window and runs its creation handler, which shows the
    // splash and starts Timer1. `mainWindow` is disabled while the dialog is
    // open. `splashTime` is the timer's interval.
    // The window is a window of the main window's (its child): it must be
    // destroyed before the main window, or the main window destroys it.
    TAbout_Form(QWidget& mainWindow, std::chrono::milliseconds splashTime);
    ~TAbout_Form() override;

public slots:
    // The About command (asked for by the main window's About1Click): turns
    // the window into the framed dialog, stops the timer for good, shows and
    // enables the window and disables the main window. Works the same while
    // the splash is still up.
    void ShowAsDialog();
    // Ends the splash: stops the timer and hides the window.
    void Timer1Timer();
    // Disables and hides the window, enables and shows the main window.
    void DoneClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TAbout_Form> ui_;
    QWidget& mainWindow_;
    PseudoModal modal_;
    QTimer* timer1_;
    FramePlacement* placement_;
    bool dialog_ = false;
};

}  // namespace korvel
