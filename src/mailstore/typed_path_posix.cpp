#include "typed_path.h"

#include "drive_path_posix.h"

namespace korvel {

std::optional<std::string> ResolveTypedPath(const std::string& typed,
                                            const std::string& winePrefix) {
    // The game runs under Wine: its drives are directories of the prefix.
    if (IsDrivePath(typed)) return ResolveDrivePath(typed, winePrefix);
    return typed;
}

}  // namespace korvel
