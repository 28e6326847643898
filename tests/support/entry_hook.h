#pragma once

#include <functional>
#include <string>

namespace korvel::test {

// A seam in directory listing: while set, `hook` is called with the name of
// every entry that readdir(3) hands out, after the listing produced it and
// before the caller sees it. Lets a test change the file system between the
// moment an entry is listed and the moment the scan reads it.
void SetListedEntryHook(std::function<void(const std::string&)> hook);

}  // namespace korvel::test
