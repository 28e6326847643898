#pragma once

// Loading a message file for the message pane.

#include <QString>

#include <string>

namespace korvel {

// The pane text of the message numbered `number`: reads the file that
// MessageFileName gives for it from the working directory (the name is
// matched without regard to letter case) and converts it by
// MessageDisplayText. Throws GeneralError "Cannot open file <name>" (the bare
// file name) when the file cannot be opened or read, and "Text exceeds memo
// capacity" when it is larger than kMemoCapacityBytes. Nothing is changed on
// failure, so the caller keeps the pane and the print buffer as they were.
QString LoadMessageForPane(const std::string& number);

// The pane text of the given message file bytes (MessageDisplayText).
QString MessagePaneText(const std::string& fileBytes);

}  // namespace korvel
