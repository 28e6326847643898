/*
 * Compares two snapshots path by path in two passes: the first finds what went or changed, the
 * second what is new.
 */
#include "support/disk_snapshot.h"

namespace korvel::test {

std::string DescribeDifferences(const DiskSnapshot& before, const DiskSnapshot& after) {
    std::string report;
    for (const auto& [path, state] : before) {
        const auto it = after.find(path);
        if (it == after.end()) {
            report += "removed: " + path + "\n";
        } else if (!(it->second == state)) {
            report += "changed: " + path + "\n";
        }
    }
    // Paths in both maps were compared above, so only new ones are left.
    for (const auto& [path, state] : after) {
        if (before.find(path) == before.end()) report += "added: " + path + "\n";
    }
    return report;
}

}  // namespace korvel::test
