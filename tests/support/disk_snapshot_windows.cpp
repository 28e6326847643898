/*
 * Builds a snapshot by walking the tree depth first, taking mode, size and time from one attribute
 * query per entry. An entry whose query fails is skipped together with all below it.
 */
#include <windows.h>

#include "support/disk_snapshot.h"
#include "support/fixture.h"

namespace korvel::test {

namespace {

void Walk(const std::filesystem::path& root, const std::filesystem::path& relative,
          DiskSnapshot& out) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root / relative, error)) {
        const std::filesystem::path rel = relative / entry.path().filename();
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(entry.path().c_str(), GetFileExInfoStandard, &data)) continue;
        EntryState state;
        // The attributes stand for the type and the permissions here.
        state.mode = data.dwFileAttributes;
        const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        state.size = directory ? 0
                               : static_cast<long long>(
                                     (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) |
                                     data.nFileSizeLow);
        // FILETIME counts steps of 100 ns. Present-day values times 100 pass the signed 64-bit
        // maximum, so the product is formed unsigned; the stored number may come out negative, yet
        // equal times still compare equal.
        state.mtimeNs = static_cast<long long>(
            ((static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
             data.ftLastWriteTime.dwLowDateTime) *
            100);
        // Keys are UTF-8 with forward slashes: a\b is stored as "a/b".
        const std::u8string name = rel.generic_u8string();
        out.emplace(std::string(name.begin(), name.end()), state);
        if (directory) Walk(root, rel, out);
    }
}

}  // namespace

DiskSnapshot TakeSnapshot(const std::string& root) {
    DiskSnapshot snapshot;
    Walk(FsPath(root), std::filesystem::path(), snapshot);
    return snapshot;
}

}  // namespace korvel::test
