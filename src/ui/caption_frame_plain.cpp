#include "ui/caption_frame.h"

namespace korvel {

// Where the window system has no other channel, the window's flags (a
// caption without buttons) are the whole request.
void AskForCaptionFrame(QWidget&, FrameSizing) {}

}  // namespace korvel
