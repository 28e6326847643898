#pragma once

// Every text of the mail directory core that the user sees: the file layer's
// words for a failed file operation and the errors of the Save and Delete
// commands. Each is shown as it stands, followed by a full stop.

#include <string>

namespace korvel {

// The text for a DOS-style error code of the file layer (io_code): "File not
// found", "File access denied", ..., and "I/O error <code>" for any other.
std::string IoErrorText(int code);

// Save with an empty path box.
inline constexpr char kTypePathToSave[] = "Type the path that you would like saved";
// Delete of a message file that is not there: the command's own words.
inline constexpr char kDeleteFileNotFound[] = "File not Found";

}  // namespace korvel
