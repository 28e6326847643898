#pragma once

#include <string>

namespace korvel {

// Deletes the message `number` (its file `number` + ".msg", found without
// regard to letter case) from `listedDirectory`, the directory the list was
// scanned from; empty means the working directory. Only a regular file of
// that name directly inside the directory is ever removed: a number that
// names a directory, a symbolic link or a path leading elsewhere removes
// nothing. Throws GeneralError("File not Found") when nothing was removed,
// also for an empty number (no message selected).
void DeleteMessageFile(const std::string& listedDirectory, const std::string& number);

}  // namespace korvel
