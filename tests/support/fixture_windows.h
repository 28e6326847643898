#pragma once

// The test helpers that only Windows has: file attributes, and a file that
// another program holds open.

#include <memory>
#include <string>

#include "support/fixture.h"

namespace korvel::test {

// A regular file holding `bytes` with the read-only attribute.
MakeEntry ReadOnlyFile(std::string bytes);

// A regular file holding `bytes` with the hidden attribute.
MakeEntry HiddenFile(std::string bytes);

// A regular file holding `bytes`, held open by another opener without
// sharing it (share mode 0) until the row's data goes or the test lets go
// of it (LetGo).
MakeEntry HeldWithoutSharing(std::string bytes);

// A drive that names no drive here, as "Q:".
std::string MissingDrive();

}  // namespace korvel::test
