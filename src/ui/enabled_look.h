#pragma once

class QWidget;

namespace korvel {

// Draws `window` and its controls alike whether the window is enabled or
// not. The window is disabled while another window asks a question: it takes
// no input, its shortcuts are off and screen readers report it unavailable,
// but it keeps its colours, pictures and button faces, so that the letter it
// shows stays readable. For use on a window none of whose controls is ever
// disabled on its own (each would look enabled). Call once the controls have
// their own palettes.
void KeepEnabledLook(QWidget& window);

}  // namespace korvel
