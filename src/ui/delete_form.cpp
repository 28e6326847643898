#include "ui/delete_form.h"

#include <utility>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "qtglue/pixel_font.h"
#include "qtglue/text_codec.h"
#include "ui/small_window_frame.h"

namespace korvel {

namespace {

constexpr QPoint kPosition{263, 244};
constexpr QSize kOuterSize{236, 133};

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    // Neither button is a default button: Enter goes to the focused one
    // (keyPressEvent), and nothing answers Esc.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

TForm2::TForm2(DeleteConfirmationHooks hooks)
    : QWidget(nullptr,
              // A sizeable frame with a caption only: no system menu, no
              // minimise, maximise or close button.
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Delete Confirmation"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));

    label1_ = new QLabel(QStringLiteral("Delete"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setFont(PixelFont(QStringLiteral("Arial"), 16));
    QPalette black = label1_->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    label1_->setPalette(black);
    label1_->move(56, 24);
    label1_->adjustSize();

    image1_ = new QLabel(this);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setGeometry(0, 16, 49, 49);
    image1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image1_->setPixmap(QPixmap(QStringLiteral(":/pictures/confirm.png")));

    // Created in tab order: No first, so it has the focus when the window
    // first opens.
    noButton_ = MakeButton(this, "NoButton", QStringLiteral("&No"), {128, 64, 75, 25});
    yesButton_ = MakeButton(this, "YesButton", QStringLiteral("&Yes"), {24, 64, 75, 25});
    setTabOrder(noButton_, yesButton_);
    noButton_->setFocus();

    connect(yesButton_, &QPushButton::clicked, this, [this] { Run(&TForm2::YesButtonClick); });
    connect(noButton_, &QPushButton::clicked, this, [this] { Run(&TForm2::NoButtonClick); });

    // Outer size and position include the frame, whatever frame the window
    // system draws.
    (new FramePlacement(*this))->Set([](QWidget& window, QMargins frame) {
        window.resize(kOuterSize.shrunkBy(frame));
        window.move(kPosition);  // a window's position is its frame's corner
    });
}

void TForm2::Ask(const std::string& fileName) {
    // The file name in the file system's encoding, as the list shows names.
    label1_->setText(QStringLiteral("Delete ") + PathFromBytes(fileName) + QLatin1Char('?'));
    label1_->adjustSize();
    if (hooks_.mainWindow) hooks_.mainWindow->setEnabled(false);
    KeepAbove(*this, hooks_.mainWindow);
    show();
    raise();
    activateWindow();
    setEnabled(true);
}

void TForm2::YesButtonClick() {
    if (hooks_.deleteSelected) hooks_.deleteSelected();  // throws: the window stays
    Dismiss();
    if (hooks_.rescan) hooks_.rescan();
}

void TForm2::NoButtonClick() {
    const int row = hooks_.selectedRow ? hooks_.selectedRow() : -1;
    Dismiss();
    if (hooks_.selectRow) hooks_.selectRow(row);
}

void TForm2::Dismiss() {
    setEnabled(false);
    if (hooks_.mainWindow) hooks_.mainWindow->setEnabled(true);
    hide();
}

void TForm2::Run(void (TForm2::*handler)()) {
    if (hooks_.runCommand) {
        hooks_.runCommand([this, handler] { (this->*handler)(); });
    } else {
        (this->*handler)();
    }
}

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
    if (isVisible()) Run(&TForm2::NoButtonClick);
}

}  // namespace korvel
