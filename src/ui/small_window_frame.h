#pragma once

// What the windows beside the main window share: outer sizes and positions
// that include the window frame, and showing one while the main window takes
// no input.

#include <functional>
#include <optional>

#include <QBasicTimer>
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QSize>

class QWidget;

namespace korvel {

// The frame a window is assumed to have before the window system has reported
// its real one: a Windows-style caption bar and border.
inline constexpr QMargins kAssumedFrame{4, 23, 4, 4};

// Places a top-level window by its frame. The window system tells the frame
// around a window only once the window is shown, and some only a little
// later; the placement is therefore worked out from the frame known at the
// time and worked out again whenever the reported frame changes. Moving or
// resizing by the user does not change the frame and is left alone.
class FramePlacement final : public QObject {
public:
    // Sets the window's size and position for the given frame, the one the
    // window system draws around the window. A frameless window has none:
    // its size is its outer size, the frame Korvel draws for some (see
    // caption_frame.h) lying inside it.
    using Place = std::function<void(QWidget& window, QMargins frame)>;

    explicit FramePlacement(QWidget& window);

    // Places the window now and whenever its reported frame changes; with
    // `untilFramed`, only until it has been placed for a real frame reported
    // by the window system (a window placed when first shown and left to the
    // user afterwards, also when maximising changes its frame).
    void Set(Place place, bool untilFramed = false);

    // The frame the window system reports around the window (frameless
    // windows: none); nullopt while the window is not shown.
    std::optional<QMargins> ReportedFrame() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Apply();
    void ApplyIfFrameChanged();

    QWidget& window_;
    Place place_;
    bool untilFramed_ = false;
    QMargins used_;
    bool applying_ = false;
    // Some window managers tell the frame only after the window is shown,
    // and Qt then sends the window no event: the frame is looked at a few
    // times after each showing.
    QBasicTimer settle_;
    int settleTicks_ = 0;
};

// The top-left corner that centres a window of outer size `outer` on the
// screen of `window` (or the primary screen), moved onto the screen's
// available area where the window is larger than that area.
QPoint CentredCorner(const QWidget& window, QSize outer);

// The client size `designed`, made smaller where the window with `frame`
// around it would be wider or higher than the available area of its screen
// (or the primary screen); never below the window's minimum size.
QSize FittedClientSize(const QWidget& window, QSize designed, QMargins frame);

// A window shown beside its owner (the main window) while the owner takes no
// input, without a modal loop of its own: the delete confirmation and the
// About dialog. The window is a dialog of the owner's (made with the owner as
// its parent), so the window system keeps it above the owner; disabling the
// owner disables such windows too, and Open enables them again.
class PseudoModal {
public:
    PseudoModal(QWidget& window, QWidget& owner) : window_(window), owner_(owner) {}

    // Disables the owner, shows the window above it, brings it to the front
    // and enables it. The owner's other windows that took input before (the
    // start-up splash) still do.
    void Open();
    // Disables and hides the window and enables the owner again.
    void Close();

private:
    QWidget& window_;
    QWidget& owner_;
};

}  // namespace korvel
