#pragma once

// Asking the window system for a frame that has a caption bar and a border
// and nothing else: no system menu, no minimise, maximise or close button.

class QWidget;

namespace korvel {

enum class FrameSizing { Sizeable, Fixed };

// Keeps asking the window system, each time `window` is shown, for a caption
// bar and a border only (the border sizeable or fixed). Qt's window flags
// (a caption without buttons) already say so to most window systems; X11
// window managers are told through the Motif hints, where Qt limits what the
// user may do with the window but asks for no decorations, so that the
// window manager draws all its buttons. Closing the window by the window
// manager's own means (Alt+F4) still sends the window a close event.
// Elsewhere, the window's flags are all there is to ask with.
void AskForCaptionFrame(QWidget& window, FrameSizing sizing);

}  // namespace korvel
