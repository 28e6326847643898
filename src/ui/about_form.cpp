#include "ui/about_form.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "qtglue/pixel_font.h"
#include "ui/small_window_frame.h"

namespace korvel {

namespace {

constexpr QSize kClientSize{319, 177};
constexpr QSize kDialogOuterSize{327, 204};

// A one-pixel shaded box, raised or sunken, like a bevel.
void AddBevel(QWidget* parent, const char* name, QRect place, QFrame::Shadow shadow) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QString::fromLatin1(name));
    bevel->setFrameStyle(QFrame::Panel | shadow);
    bevel->setLineWidth(1);
    bevel->setGeometry(place);
}

// A picture drawn at its natural size from the top-left corner of its box.
void AddImage(QWidget* parent, const char* name, QRect place, const QString& resource) {
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(place);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(QPixmap(resource));
}

void AddLabel(QWidget* parent, const char* name, QPoint place, const QString& text, int pixels) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(PixelFont(QStringLiteral("Times New Roman"), pixels));
    label->move(place);
    label->adjustSize();
}

}  // namespace

TAbout_Form::TAbout_Form(QWidget* mainWindow, std::chrono::milliseconds splashTime)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("About_Form"));
    setWindowTitle(QStringLiteral("About Korvel"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(kClientSize);

    // Back to front, so the later boxes are drawn over the earlier ones.
    AddBevel(this, "Bevel3", {1, 1, 318, 176}, QFrame::Raised);
    AddBevel(this, "Bevel1", {10, 8, 299, 129}, QFrame::Sunken);
    AddBevel(this, "Bevel2", {19, 16, 281, 113}, QFrame::Raised);
    AddImage(this, "Image1", {27, 27, 107, 92}, QStringLiteral(":/pictures/about.png"));
    AddImage(this, "Image2", {148, 25, 149, 59}, QStringLiteral(":/pictures/logo.png"));
    AddLabel(this, "Label1", {165, 83}, QStringLiteral("Version 1.0"), 23);
    AddLabel(this, "Label3", {140, 109}, QStringLiteral("Off-line Meridian mail reader"), 11);
    AddBevel(this, "Bevel4", {12, 144, 298, 25}, QFrame::Sunken);
    AddLabel(this, "Label2", {23, 147}, QStringLiteral("Free software by the Korvel project"), 17);

    done_ = new QPushButton(QStringLiteral("&Done"), this);
    done_->setObjectName(QStringLiteral("Done"));
    done_->setGeometry(11, 144, 299, 25);
    done_->setAutoDefault(true);  // Enter on the focused button presses it
    done_->hide();
    connect(done_, &QPushButton::clicked, this, &TAbout_Form::DoneClick);

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(splashTime);
    connect(timer1_, &QTimer::timeout, this, &TAbout_Form::Timer1Timer);

    placement_ = new FramePlacement(*this);

    FormCreate();
}

void TAbout_Form::FormCreate() {
    // The splash: as designed, frameless, the credit line in the bottom band
    // visible, centred over the main window's screen.
    if (mainWindow_ && mainWindow_->screen()) setScreen(mainWindow_->screen());
    placement_->Set(
        [](QWidget& window, QMargins) { window.move(CentredCorner(window, kClientSize)); });
    KeepAbove(*this, mainWindow_);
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
        // A single fixed frame with a caption bar only (changing the flags
        // hides the window; it is shown again below).
        setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::MSWindowsFixedSizeDialogHint);
        done_->show();
    }
    timer1_->stop();
    placement_->Set([corner](QWidget& window, QMargins frame) {
        // The frame is taken off the outer size, but a frame taller than
        // the one the window was designed for never cuts into the design.
        window.setFixedSize(kDialogOuterSize.shrunkBy(frame).expandedTo(kClientSize));
        window.move(corner);
    });
    KeepAbove(*this, mainWindow_);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    show();
    raise();
    activateWindow();
    setEnabled(true);
    if (mainWindow_) mainWindow_->setEnabled(false);
}

void TAbout_Form::DoneClick() {
    setEnabled(false);
    if (mainWindow_) mainWindow_->setEnabled(true);
    hide();
    if (mainWindow_) mainWindow_->show();
}

void TAbout_Form::closeEvent(QCloseEvent* event) {
    // The system's close keystroke acts as Done, so the main window is never
    // left disabled.
    event->ignore();
    if (isVisible()) DoneClick();
}

}  // namespace korvel
