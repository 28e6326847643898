#pragma once

// Every text of the reading layer that the user sees: the print buffer's
// instructions before any message is shown, and the errors of showing a
// message. Each error is shown as it stands, followed by a full stop.

#include <string>

#include <QStringList>

namespace korvel {

// The print buffer's text before any message has been shown: ten lines of
// instructions, not yet wrapped at the buffer's width.
QStringList BufferInstructionLines();

// A message file that cannot be opened or read: "Cannot open file 0042.msg".
std::string CannotOpenFile(const std::string& fileName);
inline constexpr char kTextExceedsMemoCapacity[] = "Text exceeds memo capacity";

}  // namespace korvel
