#pragma once

// A caption bar and a border that Korvel draws itself, for a window the
// window system shows without a frame of its own.

#include <optional>

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "ui/caption_frame.h"

class QMouseEvent;

namespace korvel {

// A Windows-style frame around the client area: a border of 4 pixels, and
// below the top border a caption bar of 18 pixels and a line of 1 pixel. The
// windows' outer sizes were designed with this frame (kAssumedFrame).
inline constexpr QMargins kDrawnFrame{4, 23, 4, 4};

// Fills its window, behind the client area, and draws the frame around it:
// a raised border and a caption bar with the window's title in bold, left-
// aligned, in the palette's highlight colours while the window is active and
// in grey while it is not. No icon, no system menu, no buttons. Dragging the
// caption bar moves the window; dragging the border of a sizeable frame
// resizes it. The window system does either where it can
// (QWindow::startSystemMove, startSystemResize); elsewhere the frame follows
// the mouse itself. With CaptionFrame::None it draws nothing and the client
// area fills the window.
class DrawnFrame final : public QWidget {
    Q_OBJECT

public:
    // Moves the window's child widgets (those its form made) into the client
    // area, where they keep their positions.
    DrawnFrame(QWidget& window, CaptionFrame frame);

    void SetFrame(CaptionFrame frame);
    CaptionFrame Frame() const { return frame_; }

    // The frame's widths (kDrawnFrame, or none for CaptionFrame::None).
    QMargins Margins() const;
    // The widget holding the form's controls, inside the frame.
    QWidget& Client() const { return *client_; }
    // The caption bar, in the window's coordinates; empty without a frame.
    QRect CaptionRect() const;
    // The title as the caption bar shows it: the window's title, elided
    // only where it is wider than the caption bar.
    QString ShownTitle() const;
    // The edges that dragging from `point` (in the window's coordinates)
    // resizes: none inside the border and none on a fixed frame.
    Qt::Edges EdgesAt(QPoint point) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Fit();
    void ShowCursorFor(QPoint point);
    QFont CaptionFont() const;

    QWidget& window_;
    QWidget* client_;
    CaptionFrame frame_;
    // A move or resize the frame carries out itself, where the window system
    // does not take it over: the edges dragged (none: a move), the mouse's
    // position when pressed and the window's geometry then.
    struct Drag {
        Qt::Edges edges;
        QPoint pressed;
        QRect started;
    };
    std::optional<Drag> drag_;
};

}  // namespace korvel
