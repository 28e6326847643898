#pragma once

// The rows of the header reader's tables that only one system has, in the
// columns the portable rows use: "name" and "number" for the names, "make",
// "dropRights", "code" and "text" for the failures.

#include <functional>
#include <string>

#include "support/fixture.h"

namespace korvel::test {

void AddPlatformNameRows();
void AddPlatformFailureRows();

}  // namespace korvel::test
