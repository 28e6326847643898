#include "typed_path.h"

namespace korvel {

// Drive letters, UNC paths and relative paths are the system's own here:
// entering the directory resolves them.
std::optional<std::string> ResolveTypedPath(const std::string& typed, const std::string&) {
    return typed;
}

std::string WinePrefixFromEnvironment() { return std::string(); }

}  // namespace korvel
