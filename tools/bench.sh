#!/usr/bin/env bash
# Builds the benchmarks (installing what is missing) and runs them one after
# another; each ends by printing its ratios. Not part of the test command.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh" bench
cd "$root"
build="$root/build/bench"
[ -f "$build/build.ninja" ] || cmake --preset bench
cmake --build --preset bench --target korvel_bench_scan korvel_bench_startup korvel_bench_reading \
    korvel_bench_cli
for bench in korvel_bench_scan korvel_bench_startup korvel_bench_reading korvel_bench_cli; do
    echo "== $bench"
    "$build/bench/$bench" "$@"
done
