#include "ui/about_form.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "qtglue/pixel_font.h"
#include "ui/caption_frame.h"
#include "ui/picture.h"
#include "ui_about_form.h"

namespace korvel {

namespace {

constexpr QSize kClientSize{319, 177};
constexpr QSize kDialogOuterSize{327, 204};

void SetLabelFont(QLabel* label, int pixels) {
    label->setFont(PixelFont(QStringLiteral("Times New Roman"), pixels));
    label->adjustSize();
}

}  // namespace

TAbout_Form::TAbout_Form(QWidget& mainWindow, std::chrono::milliseconds splashTime)
    // A dialog of the main window's, which the window system keeps above it,
    // as splash and as dialog (for a plain window Qt would not tell a window
    // manager whose it is).
    : QWidget(&mainWindow, Qt::Dialog),
      ui_(std::make_unique<Ui::TAbout_Form>()),
      mainWindow_(mainWindow),
      modal_(*this, mainWindow) {
    ui_->setupUi(this);
    SetCaptionFrame(*this, CaptionFrame::None);  // the splash's
    // The form's pictures again, sharp at any scale.
    ui_->Image1->setPixmap(Picture(QStringLiteral(":/pictures/about.png")));
    ui_->Image2->setPixmap(Picture(QStringLiteral(":/pictures/logo.png")));
    setFixedSize(kClientSize);
    SetLabelFont(ui_->Label1, 23);
    SetLabelFont(ui_->Label3, 11);
    SetLabelFont(ui_->Label2, 17);
    ui_->Done->hide();  // shown by the About command, over the bottom band
    connect(ui_->Done, &QPushButton::clicked, this, &TAbout_Form::DoneClick);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(splashTime);
    connect(timer1_, &QTimer::timeout, this, &TAbout_Form::Timer1Timer);

    placement_ = new FramePlacement(*this);

    FormCreate();
}

TAbout_Form::~TAbout_Form() = default;

void TAbout_Form::FormCreate() {
    // The splash: as designed, frameless, the credit line in the bottom band
    // visible, centred over the main window's screen.
    if (mainWindow_.screen()) setScreen(mainWindow_.screen());
    placement_->Set(
        [](QWidget& window, QMargins) { window.move(CentredCorner(window, kClientSize)); });
    // The splash leaves the keyboard with the main window's path box.
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    timer1_->start();
}

void TAbout_Form::Timer1Timer() {
    // The splash is shown once: the timer has done its work.
    timer1_->stop();
    hide();
}

void TAbout_Form::ShowAsDialog() {
    // The dialog keeps the corner where the splash was centred.
    const QPoint corner = frameGeometry().topLeft();
    if (!dialog_) {
        dialog_ = true;
        // A single fixed frame with a caption bar only (changing the frame
        // may hide the window; it is shown again below).
        SetCaptionFrame(*this, CaptionFrame::Fixed);
        ui_->Done->show();
    }
    timer1_->stop();
    placement_->Set([corner](QWidget& window, QMargins frame) {
        // The window system's frame is taken off the outer size, but a
        // frame taller than the one the window was designed for never cuts
        // into the design.
        window.setFixedSize(kDialogOuterSize.shrunkBy(frame).expandedTo(kClientSize));
        window.move(corner);
    });
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    modal_.Open();
}

void TAbout_Form::DoneClick() {
    modal_.Close();
    mainWindow_.show();
}

void TAbout_Form::closeEvent(QCloseEvent* event) {
    // The system's close keystroke acts as Done, so the main window is never
    // left disabled.
    event->ignore();
    if (isVisible()) DoneClick();
}

}  // namespace korvel
