#include "ui/notice_form.h"

#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "qtglue/pixel_font.h"
#include "ui/small_window_frame.h"
#include "ui/texts.h"
#include "ui_notice_form.h"

namespace korvel {

namespace {

constexpr QSize kClientSize{447, 372};
constexpr int kLineHeight = 18;

}  // namespace

TForm5::TForm5()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::TForm5>()) {
    // The window icon is the program's own, which every window takes from
    // the application unless it has one of its own.
    ui_->setupUi(this);
    setFixedSize(kClientSize);

    QTextEdit* memo = ui_->Memo1;
    memo->setFont(PixelFont(QStringLiteral("Times New Roman"), 16));
    memo->document()->setDocumentMargin(2);
    memo->setPlainText(NoticeLines().join(QLatin1Char('\n')));
    // Lines 18 pixels apart, as the face's own height gives them on the
    // systems the notice was laid out for; the freely scalable faces here
    // would round the spacing up and push the last line out of sight.
    QTextCursor all(memo->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(kLineHeight, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(spacing);

    connect(ui_->Done, &QPushButton::clicked, this, &TForm5::DoneClick);
}

TForm5::~TForm5() = default;

void TForm5::ShowNotice() {
    if (!shownBefore_) {
        shownBefore_ = true;
        (new FramePlacement(*this))->Set([](QWidget& window, QMargins frame) {
            window.move(CentredCorner(window, kClientSize.grownBy(frame)));
        });
    }
    // Hidden windows keep their position, so later showings reappear where
    // the window was last.
    show();
    raise();
    activateWindow();
}

void TForm5::DoneClick() { hide(); }

}  // namespace korvel
