#!/usr/bin/env bash
# Builds Korvel (installing what is missing) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh"
build="$root/build/release"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF
fi
cmake --build "$build" --target korvel
exec "$build/src/korvel" "$@"
