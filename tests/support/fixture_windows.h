#pragma once

// The test helpers that only Windows has: file attributes, access lists,
// and a file that another program holds open.

#include <memory>
#include <string>

#include "support/fixture.h"

namespace korvel::test {

// A regular file holding `bytes` with the read-only attribute.
MakeEntry ReadOnlyFile(std::string bytes);

// A regular file holding `bytes` with the hidden attribute.
MakeEntry HiddenFile(std::string bytes);

// A regular file holding `bytes` with an access list of its own, as a file
// in a folder shared with others may have: full control for the system and
// the file's owner, reading and writing for everyone, nothing taken from the
// folder.
MakeEntry SharedWithEveryone(std::string bytes);

// The access list of `path` in the system's text form (SDDL: "D:..."); empty
// when the system cannot tell.
std::string AccessListOf(const std::string& path);

// A regular file holding `bytes`, held open by another opener without
// sharing it (share mode 0) until the row's data goes or the test lets go
// of it (LetGo).
MakeEntry HeldWithoutSharing(std::string bytes);

// A drive that names no drive here, as "Q:".
std::string MissingDrive();

}  // namespace korvel::test
