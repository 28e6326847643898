#pragma once

#include <QString>

namespace korvel {

// What the message pane shows before any message: how to use the program.
QString InstructionsText();

}  // namespace korvel
