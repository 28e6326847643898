#include "ui/notice_form.h"

#include <QFrame>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "qtglue/pixel_font.h"
#include "ui/small_window_frame.h"

namespace korvel {

namespace {

constexpr QSize kClientSize{447, 372};
constexpr int kLineHeight = 18;

}  // namespace

QStringList TForm5::NoticeLines() {
    return {
        QStringLiteral("Korvel is free of charge. You may use it and copy it as often as"),
        QStringLiteral("you like and pass it on to other players, provided that it is not"),
        QStringLiteral("altered in any way and goes along with all of its files."),
        QString(),
        QStringLiteral("If Korvel is useful to you, a small voluntary contribution towards"),
        QStringLiteral("its upkeep is welcome, though never expected. Please send it, or"),
        QStringLiteral("just a word of thanks or a fault you found, to the project itself:"),
        QStringLiteral("                    The Korvel project"),
        QStringLiteral("                    Contributions"),
        QStringLiteral("                    care of the project's maintainers"),
        QStringLiteral("                    at the project's home page"),
        QString(),
        QStringLiteral("The project seeks no profit from Korvel. Contributions only go"),
        QStringLiteral("towards recovering the cost of materials: the disks, the paper"),
        QStringLiteral("and the postage that handing out the program takes."),
        QString(),
        QStringLiteral("Thank you for using Korvel, and good reading in Meridian."),
        QStringLiteral("                    The Korvel project"),
    };
}

TForm5::TForm5()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    // The window icon is the program's own, which every window takes from
    // the application unless it has one of its own.
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Registration Information"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    setFixedSize(kClientSize);

    memo1_ = new QTextEdit(this);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setGeometry(0, 0, 447, 337);
    memo1_->setFont(PixelFont(QStringLiteral("Times New Roman"), 16));
    memo1_->setAcceptRichText(false);
    memo1_->setLineWrapMode(QTextEdit::WidgetWidth);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo1_->setFocusPolicy(Qt::ClickFocus);  // editable, but not a tab stop
    memo1_->document()->setDocumentMargin(2);
    memo1_->setPlainText(NoticeLines().join(QLatin1Char('\n')));
    // Lines 18 pixels apart, as the face's own height gives them on the
    // systems the notice was laid out for; the freely scalable faces here
    // would round the spacing up and push the last line out of sight.
    QTextCursor all(memo1_->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(kLineHeight, QTextBlockFormat::FixedHeight);
    all.mergeBlockFormat(spacing);

    auto* bevel1 = new QFrame(this);
    bevel1->setObjectName(QStringLiteral("Bevel1"));
    bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel1->setLineWidth(1);
    bevel1->setGeometry(0, 337, 447, kClientSize.height() - 337);

    done_ = new QPushButton(QStringLiteral("&Done"), this);
    done_->setObjectName(QStringLiteral("Done"));
    done_->setGeometry(8, 343, 432, 25);
    done_->setAutoDefault(true);  // Enter on the focused button presses it
    connect(done_, &QPushButton::clicked, this, &TForm5::DoneClick);
}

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
