#!/usr/bin/env bash
# Runs every fuzz target over its seed corpus and then for a fixed number of
# generated inputs:  fuzz/run.sh <fuzz build dir> [runs] [target...]
# New interesting inputs are kept in a scratch directory, never in the
# repository; a crash leaves its input in <fuzz build dir>/artifacts/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
runs="${2:-20000}"
shift $(( $# >= 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(header_reader message_loader print_layout mail_format)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/../tools/lsan-suppressions.txt:print_suppressions=0}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/artifacts"

for target in "${targets[@]}"; do
    mkdir -p "$scratch/$target"
    echo "== fuzz_$target: $runs runs over fuzz/corpus/$target"
    start=$SECONDS
    # The targets' own scratch files go below the scratch directory too.
    mkdir -p "$scratch/tmp"
    TMPDIR="$scratch/tmp" "$build/fuzz_$target" -seed=1 -runs="$runs" -max_len=16384 -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/${target}-" \
        "$scratch/$target" "$here/corpus/$target" 2>"$scratch/$target.log" || {
        tail -n 60 "$scratch/$target.log"
        echo "fuzz_$target failed; the input is in $build/artifacts/" >&2
        exit 1
    }
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$scratch/$target.log" || true
    echo "   $(( SECONDS - start )) s"
done
