#include "drive_path_posix.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "file_name_text.h"
#include "file_system.h"
#include "typed_path.h"

namespace korvel {

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The components of the part after "X:", with empty components and "."
// dropped and every ".." taking the component before it away (at the root it
// has nothing to take). Windows folds ".." this way before it looks at the
// disk, so "C:\Gone\..\Meridian" is C:\Meridian even without a "Gone".
std::vector<std::string> NormalisedComponents(const std::string& rest) {
    std::vector<std::string> components;
    std::string current;
    const auto finish = [&] {
        if (current == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!current.empty() && current != ".") {
            components.push_back(current);
        }
        current.clear();
    };
    for (const char c : rest) {
        if (c == '\\' || c == '/') {
            finish();
        } else {
            current += c;
        }
    }
    finish();
    return components;
}

}  // namespace

bool IsDrivePath(const std::string& path) {
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

std::optional<std::string> ResolveDrivePath(const std::string& path,
                                            const std::string& winePrefix) {
    if (!IsDrivePath(path) || winePrefix.empty() || winePrefix.front() != '/' ||
        !IsDirectory(winePrefix))
        return std::nullopt;
    const std::string drive = std::string(1, AsciiLower(path[0])) + ':';
    std::string resolved = JoinPath(JoinPath(winePrefix, "dosdevices"), drive);
    if (!IsDirectory(resolved)) return std::nullopt;

    for (const std::string& component : NormalisedComponents(path.substr(2))) {
        const auto name = ResolveEntryName(DirectoryHandle::Open(resolved), component);
        if (!name) return std::nullopt;
        resolved = JoinPath(resolved, *name);
    }
    if (!IsDirectory(resolved)) return std::nullopt;
    return resolved;
}

std::string WinePrefixFromEnvironment() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
        return prefix;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return JoinPath(home, ".wine");
    }
    return std::string();
}

}  // namespace korvel
