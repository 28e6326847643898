#include "ui/small_window_frame.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>

namespace korvel {

namespace {

// How often and how long the frame is looked at after a window is shown.
constexpr int kSettleInterval = 50;  // milliseconds
constexpr int kSettleTicks = 40;

}  // namespace

FramePlacement::FramePlacement(QWidget& window) : QObject(&window), window_(window) {
    window_.installEventFilter(this);
}

void FramePlacement::Set(Place place, bool untilFramed) {
    place_ = std::move(place);
    untilFramed_ = untilFramed;
    Apply();
}

std::optional<QMargins> FramePlacement::ReportedFrame() const {
    if (window_.windowFlags() & Qt::FramelessWindowHint) return QMargins();
    if (!window_.testAttribute(Qt::WA_WState_Created) || !window_.isVisible()) {
        return std::nullopt;
    }
    const QRect outer = window_.frameGeometry();
    const QRect inner = window_.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void FramePlacement::Apply() {
    if (!place_ || applying_) return;
    applying_ = true;
    // Placing the window may itself make the window system report the frame
    // (or a different one): place again until it holds still.
    bool framed = false;
    for (int round = 0; round < 3; ++round) {
        const auto reported = ReportedFrame();
        framed = reported.has_value() && !reported->isNull();
        used_ = reported.value_or(kAssumedFrame);
        place_(window_, used_);
        if (ReportedFrame().value_or(used_) == used_) break;
    }
    applying_ = false;
    if (untilFramed_ && framed) place_ = nullptr;
}

void FramePlacement::ApplyIfFrameChanged() {
    if (const auto frame = ReportedFrame(); frame && *frame != used_) Apply();
}

bool FramePlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Show:
                settleTicks_ = 0;
                settle_.start(kSettleInterval, this);
                ApplyIfFrameChanged();
                break;
            case QEvent::Hide:
                settle_.stop();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                ApplyIfFrameChanged();
                break;
            default:
                break;
        }
    }
    return false;
}

void FramePlacement::timerEvent(QTimerEvent* event) {
    if (event->timerId() != settle_.timerId()) return QObject::timerEvent(event);
    if (!place_ || ++settleTicks_ >= kSettleTicks) settle_.stop();
    ApplyIfFrameChanged();
}

QPoint CentredCorner(const QWidget& window, QSize outer) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    const QRect area = screen->availableGeometry();
    // A window larger than the screen would have its caption bar and menu
    // above the top edge, out of reach: its corner stays on the screen.
    return {std::max(area.left() + (area.width() - outer.width()) / 2, area.left()),
            std::max(area.top() + (area.height() - outer.height()) / 2, area.top())};
}

QSize FittedClientSize(const QWidget& window, QSize designed, QMargins frame) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return designed;
    // The frame is told in whole pixels of the scaled screen, each side
    // rounded from the window system's own: at a fractional scale the sum may
    // come out a pixel short, and the window's last row or column would then
    // lie off the screen.
    const qreal ratio = screen->devicePixelRatio();
    const int slack = ratio == std::floor(ratio) ? 0 : 1;
    const QSize room = screen->availableGeometry().size().shrunkBy(frame) - QSize(slack, slack);
    // The layout's minimum holds before the layout has set it on the window.
    return designed.boundedTo(room)
        .expandedTo(window.minimumSizeHint())
        .expandedTo(window.minimumSize());
}

void PseudoModal::Open() {
    // Disabling the owner disables its windows as well, and takes the focus
    // from their controls: both are given back.
    QList<QWidget*> enabledWindows;
    for (QWidget* child : owner_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != &window_ && child->isWindow() && child->isEnabled()) enabledWindows << child;
    }
    const QPointer<QWidget> focus = window_.focusWidget();
    owner_.setEnabled(false);
    for (QWidget* other : enabledWindows) other->setEnabled(true);
    window_.show();
    window_.raise();
    window_.activateWindow();
    window_.setEnabled(true);
    if (focus) focus->setFocus();
}

void PseudoModal::Close() {
    window_.setEnabled(false);
    owner_.setEnabled(true);
    window_.hide();
}

}  // namespace korvel
