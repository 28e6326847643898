#include <QWidget>

#include "ui/caption_frame.h"

namespace korvel {

// The window system draws the frame the window's flags ask for: a caption
// without buttons, with a sizeable or a single fixed border.
void SetCaptionFrame(QWidget& window, CaptionFrame frame) {
    Qt::WindowFlags flags = window.windowType();
    switch (frame) {
        case CaptionFrame::None:
            flags |= Qt::FramelessWindowHint;
            break;
        case CaptionFrame::Fixed:
            flags |=
                Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
            break;
        case CaptionFrame::Sizeable:
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
            break;
    }
    if (window.windowFlags() != flags) window.setWindowFlags(flags);
}

}  // namespace korvel
