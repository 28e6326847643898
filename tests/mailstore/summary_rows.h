#pragma once

// The rows of the header reader's tables that only one system has, in the
// columns the portable rows use: "name" and "number" for the names, "make",
// "dropRights", "code" and "text" for the failures.

#include <functional>
#include <string>

#include "support/fixture.h"

namespace korvel::test {

// Drops this thread's file access rights to an ordinary user's for a row
// whose entry only such a user cannot read (the directory holding it is
// `directory`); false when that is not possible here. Empty for the rows
// that need no such step. (The same type as MakeEntry, whose metatype it
// shares.)
using DropRights = std::function<bool(const std::string& directory)>;

void AddPlatformNameRows();
void AddPlatformFailureRows();

}  // namespace korvel::test
