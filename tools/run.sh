#!/usr/bin/env bash
# Builds Korvel (installing what is missing) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh"
# Configured and built from the source tree, through its presets; Korvel
# itself starts in the caller's directory, where it keeps KORVEL.INI.
(
    cd "$root"
    [ -f build/release/build.ninja ] || cmake --preset release
    cmake --build --preset release
)
exec "$root/build/release/src/korvel" "$@"
