#pragma once

// Windows drive paths ("C:\Meridian\Mail") as the game sees them under Wine,
// resolved to the directory they name in a Wine prefix.

#include <optional>
#include <string>

namespace korvel {

// True when `path` begins with an ASCII letter and a colon.
bool IsDrivePath(const std::string& path);

// The directory a drive path names inside the Wine prefix `winePrefix`, an
// absolute path (a relative one names no prefix).
//
// The drive is the prefix's `dosdevices/<letter>:` link (the letter in lower
// case, whatever case the path gives). `\` and `/` both separate components;
// empty components and `.` are skipped and `..` goes up one component, never
// above the drive's root. As in a fresh Wine process, a path without a
// separator after the colon ("c:Meridian\Mail") starts at the drive's root.
// Each remaining component is found without regard to ASCII letter case, the
// exact name first.
//
// Returns the directory's absolute path (it goes through the prefix's drive
// link), or nullopt when `path` is no drive path, or the prefix, the drive
// link or a component is missing, or the result is not a directory.
std::optional<std::string> ResolveDrivePath(const std::string& path, const std::string& winePrefix);

}  // namespace korvel
