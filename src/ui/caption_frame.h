#pragma once

// The frame of the small windows beside the main window: a caption bar and a
// border and nothing else, with no system menu and no minimise, maximise or
// close button; or no frame at all.

class QWidget;

namespace korvel {

enum class CaptionFrame {
    None,      // frameless (the start-up splash)
    Fixed,     // a caption bar and a single fixed border
    Sizeable,  // a caption bar and a border that resizes the window
};

// Gives `window`, a dialog whose form has made its controls, the frame
// `frame`; may be called again to change it (changing the window's flags may
// hide the window). The window's size and position are its frame's (the
// outer ones) whichever way the frame is made.
//
// Where the window system draws such a frame from Qt's window flags (a
// caption without buttons: Windows), the flags are all it takes. Where it
// draws its buttons regardless (X11 window managers such as openbox, Qt's
// own decorations under Wayland), the window is frameless to the window
// system and Korvel draws the caption bar and border itself (DrawnFrame),
// with the form's controls moved into the client area inside it at their
// designed places. Closing the window by the window system's own means
// (Alt+F4) still sends the window a close event either way.
void SetCaptionFrame(QWidget& window, CaptionFrame frame);

}  // namespace korvel
