#!/usr/bin/env bash
# Builds the benchmarks (installing what is missing) and runs them one after
# another; each ends by printing its ratios. Not part of the test command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh" bench
build="$root/build/bench"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_BUILD_TESTS=OFF
fi
cmake --build "$build" --target korvel_bench_scan korvel_bench_startup korvel_bench_reading
for bench in korvel_bench_scan korvel_bench_startup korvel_bench_reading; do
    echo "== $bench"
    "$build/bench/$bench" "$@"
done
