#pragma once

// What the message pane shows, as values the reading layer works with.

#include "reading/text_wrap.h"

class QPlainTextEdit;

namespace korvel {

// The layout of `pane` as it stands now: its paragraphs, wrapped at its
// viewport width less the document margins, in its font and text options.
TextViewLayout CapturePaneLayout(const QPlainTextEdit& pane);

}  // namespace korvel
