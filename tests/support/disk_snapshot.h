#pragma once

#include <map>
#include <string>

namespace korvel::test {

// What a directory tree holds, entry by entry: type, permission bits, size,
// modification time and, for a symbolic link, its target. Links are not
// followed. Used to show that an operation left everything on disk alone.
struct EntryState {
    unsigned mode = 0;
    long long size = 0;
    long long mtimeNs = 0;
    std::string linkTarget;

    friend bool operator==(const EntryState&, const EntryState&) = default;
};

using DiskSnapshot = std::map<std::string, EntryState>;

// Every entry below `root`, keyed by its path relative to `root`.
DiskSnapshot TakeSnapshot(const std::string& root);

// A readable list of the differences, empty when there are none.
std::string DescribeDifferences(const DiskSnapshot& before, const DiskSnapshot& after);

}  // namespace korvel::test
