#include "ui/delete_form.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "qtglue/pixel_font.h"
#include "qtglue/text_codec.h"
#include "ui/caption_frame.h"
#include "ui/picture.h"
#include "ui/texts.h"
#include "ui_delete_form.h"

namespace korvel {

namespace {

constexpr QPoint kPosition{263, 244};
constexpr QSize kOuterSize{236, 133};

}  // namespace

TForm2::TForm2(QWidget& mainWindow)
    // A dialog of the main window's, which the window system keeps above it
    // (for a plain window Qt would not tell a window manager whose it is).
    : QWidget(&mainWindow, Qt::Dialog),
      ui_(std::make_unique<Ui::TForm2>()),
      modal_(*this, mainWindow) {
    ui_->setupUi(this);
    // A sizeable frame with a caption only: no system menu, no minimise,
    // maximise or close button.
    SetCaptionFrame(*this, CaptionFrame::Sizeable);
    // The form's picture again, sharp at any scale.
    ui_->Image1->setPixmap(Picture(QStringLiteral(":/pictures/confirm.png")));
    ui_->Label1->setFont(PixelFont(QStringLiteral("Arial"), 16));
    QPalette black = ui_->Label1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    ui_->Label1->setPalette(black);
    ui_->Label1->adjustSize();
    // No is first in the tab order, so it has the focus when the window
    // first opens. Neither button is a default button: Enter goes to the
    // focused one (keyPressEvent) and nothing answers Esc.
    ui_->NoButton->setFocus();

    connect(ui_->YesButton, &QPushButton::clicked, this, &TForm2::YesButtonClick);
    connect(ui_->NoButton, &QPushButton::clicked, this, &TForm2::NoButtonClick);

    // Outer size and position include the frame, whoever draws it.
    (new FramePlacement(*this))->Set([](QWidget& window, QMargins frame) {
        window.resize(kOuterSize.shrunkBy(frame));
        window.move(kPosition);  // a window's position is its frame's corner
    });
}

TForm2::~TForm2() = default;

void TForm2::Ask(const std::string& fileName) {
    // The file name in the file system's encoding, as the list shows names.
    ui_->Label1->setText(DeleteQuestion(PathFromBytes(fileName)));
    ui_->Label1->adjustSize();
    modal_.Open();
}

void TForm2::Dismiss() { modal_.Close(); }

void TForm2::YesButtonClick() { emit DeleteConfirmed(); }

void TForm2::NoButtonClick() { emit DeleteDeclined(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter presses the button that has the focus.
            if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
                if (button->isEnabled()) button->click();
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            event->accept();  // no cancel button
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void TForm2::closeEvent(QCloseEvent* event) {
    // The system's close keystroke answers No, so the main window is never
    // left disabled.
    event->ignore();
    if (isVisible()) NoButtonClick();
}

}  // namespace korvel
