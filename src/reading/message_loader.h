#pragma once

// Loading a message file for the message pane.

#include <QString>

#include <cstddef>
#include <string>

namespace korvel {

class DirectoryHandle;

// Longest run of characters without a space, tab or line end that the pane
// takes; a longer one is refused with "Text exceeds memo capacity" like an
// oversized file. The pane has to break such a run anywhere, and laying it out
// costs time that grows with the square of its length: a 1 MiB run would hold
// the window for minutes, a 32 KiB one takes about 0.2 s. Real words are far
// shorter.
inline constexpr std::size_t kLongestUnbrokenRun = 32 * 1024;

// The pane text of the message file `fileName` (a row's FileName) in
// `directory`, the listed directory: the name is matched without regard to
// letter case and the file converted by MessageDisplayText. Throws
// GeneralError "Cannot open file <name>" (the bare file name, or ".msg" for
// the empty name of the empty row: FileNameInTexts) when the file cannot be
// opened or read, and "Text exceeds memo capacity" when it is
// larger than kMemoCapacityBytes or holds a run of more than
// kLongestUnbrokenRun characters without a space. Nothing is changed on
// failure, so the caller keeps the pane and the print buffer as they were.
QString LoadMessageForPane(const DirectoryHandle& directory, const std::string& fileName);

// The pane text of the given message file bytes (MessageDisplayText).
QString MessagePaneText(const std::string& fileBytes);

}  // namespace korvel
