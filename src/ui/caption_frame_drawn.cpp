#include <QWidget>

#include "ui/caption_frame.h"
#include "ui/drawn_frame.h"

namespace korvel {

// The window managers of Linux desktops draw their buttons on any frame they
// draw (openbox keeps them whatever the Motif hints ask), and so do Qt's own
// decorations under Wayland: the window is frameless to the window system,
// and Korvel draws the frame.
void SetCaptionFrame(QWidget& window, CaptionFrame frame) {
    if (auto* drawn = window.findChild<DrawnFrame*>(QString(), Qt::FindDirectChildrenOnly))
        drawn->SetFrame(frame);
    else
        new DrawnFrame(window, frame);
    const Qt::WindowFlags flags = window.windowType() | Qt::FramelessWindowHint;
    if (window.windowFlags() != flags) window.setWindowFlags(flags);
}

}  // namespace korvel
