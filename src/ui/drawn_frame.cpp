#include "ui/drawn_frame.h"

#include <algorithm>

#include <qdrawutil.h>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

namespace korvel {

namespace {

constexpr int kBorder = kDrawnFrame.left();
constexpr int kCaptionHeight = kDrawnFrame.top() - kBorder - 1;
// The grips at the corners of a sizeable border reach along the edges as
// far as the caption bar reaches down.
constexpr int kCorner = kBorder + kCaptionHeight;
// The title's distance from the caption bar's ends.
constexpr int kTitleIndent = 3;

// A Windows caption bar's colours while its window is not active.
const QColor kInactiveCaption(128, 128, 128);
const QColor kInactiveTitle(212, 208, 200);

Qt::CursorShape CursorFor(Qt::Edges edges) {
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
    if (edges & (Qt::TopEdge | Qt::BottomEdge)) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace

DrawnFrame::DrawnFrame(QWidget& window, CaptionFrame frame)
    : QWidget(&window), window_(window), frame_(frame) {
    const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Made after the frame, the client area lies above it.
    client_ = new QWidget(&window);
    client_->setObjectName(QStringLiteral("ClientArea"));
    // Within one window the controls keep their order, and so their tab
    // order.
    for (QWidget* control : controls) {
        if (control != this) control->setParent(client_);
    }
    setMouseTracking(true);  // the cursor shows where the border resizes
    window_.installEventFilter(this);
    SetFrame(frame);
}

void DrawnFrame::SetFrame(CaptionFrame frame) {
    frame_ = frame;
    drag_.reset();
    // The frame never folds over itself.
    const QMargins margins = Margins();
    window_.setMinimumSize(window_.minimumSize().expandedTo(
        QSize(margins.left() + margins.right(), margins.top() + margins.bottom())));
    setCursor(Qt::ArrowCursor);
    Fit();
    update();
}

QMargins DrawnFrame::Margins() const {
    return frame_ == CaptionFrame::None ? QMargins() : kDrawnFrame;
}

QRect DrawnFrame::CaptionRect() const {
    if (frame_ == CaptionFrame::None) return {};
    return {kBorder, kBorder, width() - 2 * kBorder, kCaptionHeight};
}

QFont DrawnFrame::CaptionFont() const {
    QFont font = window_.font();
    font.setBold(true);
    return font;
}

QString DrawnFrame::ShownTitle() const {
    if (frame_ == CaptionFrame::None) return {};
    const int room = CaptionRect().width() - 2 * kTitleIndent;
    return QFontMetrics(CaptionFont()).elidedText(window_.windowTitle(), Qt::ElideRight, room);
}

Qt::Edges DrawnFrame::EdgesAt(QPoint point) const {
    if (frame_ != CaptionFrame::Sizeable || !rect().contains(point) ||
        rect().marginsRemoved({kBorder, kBorder, kBorder, kBorder}).contains(point))
        return {};
    Qt::Edges edges;
    if (point.x() < kCorner)
        edges |= Qt::LeftEdge;
    else if (point.x() >= width() - kCorner)
        edges |= Qt::RightEdge;
    if (point.y() < kCorner)
        edges |= Qt::TopEdge;
    else if (point.y() >= height() - kCorner)
        edges |= Qt::BottomEdge;
    return edges;
}

void DrawnFrame::Fit() {
    setGeometry(window_.rect());
    client_->setGeometry(window_.rect().marginsRemoved(Margins()));
}

bool DrawnFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Resize:
                Fit();
                break;
            case QEvent::ActivationChange:
            case QEvent::WindowTitleChange:
                update();
                break;
            default:
                break;
        }
    }
    return false;
}

void DrawnFrame::paintEvent(QPaintEvent*) {
    if (frame_ == CaptionFrame::None) return;
    QPainter painter(this);
    // The frame is drawn alike whether or not the window takes input (its
    // owner disables it for a moment while opening it).
    QPalette colours = palette();
    colours.setCurrentColorGroup(QPalette::Active);
    // The border only: the client area shows the window's background.
    painter.setClipRegion(QRegion(rect()).subtracted(client_->geometry()));
    painter.fillRect(rect(), colours.button());
    qDrawWinPanel(&painter, rect(), colours);

    const bool active = window_.isActiveWindow();
    painter.fillRect(CaptionRect(), active ? colours.highlight().color() : kInactiveCaption);
    painter.setFont(CaptionFont());
    painter.setPen(active ? colours.highlightedText().color() : kInactiveTitle);
    painter.drawText(CaptionRect().adjusted(kTitleIndent, 0, -kTitleIndent, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ShownTitle());
}

void DrawnFrame::ShowCursorFor(QPoint point) {
    const Qt::CursorShape shape = CursorFor(EdgesAt(point));
    if (cursor().shape() != shape) setCursor(shape);
}

void DrawnFrame::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const Qt::Edges edges = EdgesAt(point);
    if (event->button() != Qt::LeftButton || (!edges && !CaptionRect().contains(point))) {
        return;  // the fixed border and the line below the caption bar do nothing
    }
    ShowCursorFor(point);
    // The window system moves and resizes the window where it can, as it
    // does with frames it draws itself (snapping to edges, showing the
    // size); elsewhere the frame follows the mouse.
    QWindow* handle = window_.windowHandle();
    const bool bySystem =
        handle && (edges ? handle->startSystemResize(edges) : handle->startSystemMove());
    if (!bySystem) drag_ = Drag{edges, event->globalPosition().toPoint(), window_.geometry()};
}

void DrawnFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_) {
        ShowCursorFor(event->position().toPoint());
        return;
    }
    const QPoint moved = event->globalPosition().toPoint() - drag_->pressed;
    const QRect started = drag_->started;
    if (!drag_->edges) {
        window_.move(started.topLeft() + moved);
        return;
    }
    // The edges dragged follow the mouse, within the window's least and
    // largest sizes; the opposite edges stay.
    const QSize least = window_.minimumSize();
    const QSize most = window_.maximumSize();
    QRect resized = started;
    if (drag_->edges & Qt::LeftEdge)
        resized.setLeft(started.right() + 1 -
                        std::clamp(started.width() - moved.x(), least.width(), most.width()));
    if (drag_->edges & Qt::RightEdge)
        resized.setWidth(std::clamp(started.width() + moved.x(), least.width(), most.width()));
    if (drag_->edges & Qt::TopEdge)
        resized.setTop(started.bottom() + 1 -
                       std::clamp(started.height() - moved.y(), least.height(), most.height()));
    if (drag_->edges & Qt::BottomEdge)
        resized.setHeight(std::clamp(started.height() + moved.y(), least.height(), most.height()));
    window_.setGeometry(resized);
}

void DrawnFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) drag_.reset();
}

}  // namespace korvel
