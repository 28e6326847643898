#pragma once

// The rows of the readers' table that differ by system, in its columns
// "readers", "firstUnreadable" and "code": the first entry that cannot be
// read, and the code a reader meets there.

#include <string>

namespace korvel::test {

void AddUnreadableRow(const std::string& name, unsigned readers);

}  // namespace korvel::test
