#pragma once

// The directory a path typed into the path box names, before the scan enters
// it. Where the game runs under Wine on this system, its drive paths are
// directories of the Wine prefix; where it runs natively, a typed path is a
// path of the system like any other.

#include <optional>
#include <string>

namespace korvel {

// The path to enter for the path box text `typed`: `typed` itself, or, for a
// drive path ("C:\MERIDIAN\MAIL\") on a system where drives live in a Wine
// prefix, the directory it names in `winePrefix` (ResolveDrivePath);
// nullopt when it names none there.
std::optional<std::string> ResolveTypedPath(const std::string& typed,
                                            const std::string& winePrefix);

// The Wine prefix whose drives drive paths are looked up in: where they live
// in one, $WINEPREFIX when it is set and not empty, otherwise $HOME/.wine,
// empty when neither can be formed; empty too where drive paths are the
// system's own.
std::string WinePrefixFromEnvironment();

}  // namespace korvel
