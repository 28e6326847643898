#!/usr/bin/env bash
# Builds the whole test suite (installing what is missing) and runs it: first
# as it is, then built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the fuzz targets for a short, fixed number of runs over their corpora.
#
#   tools/test.sh           everything, as CI runs it
#   tools/test.sh --quick   the inner loop: one build, every test but the
#                           ones labelled slow, no sanitizers, no fuzzing,
#                           no Windows stage
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
quick=false
case "${1:-}" in
    --quick) quick=true ;;
    "") ;;
    *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
"$root/tools/deps.sh" test
jobs="$(nproc)"

# Configures a preset's build directory when it has none yet or when the
# presets changed since it was configured (CMake's own checks see changes to
# the CMakeLists, not to the presets).
configure() {
    local dir="$1" preset="$2"
    if [ ! -f "$dir/build.ninja" ] || [ CMakePresets.json -nt "$dir/CMakeCache.txt" ]; then
        cmake --preset "$preset"
    fi
}

configure build/test dev
cmake --build --preset dev -j "$jobs"
if $quick; then
    ctest --preset quick -j "$jobs"
    exit 0
fi
ctest --preset dev -j "$jobs"

# --- Sanitizers -------------------------------------------------------------
# Any report ends the test program with an error, which fails its test.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

configure build/asan asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# --- Fuzz targets -----------------------------------------------------------
# Each target runs over its seed corpus (which keeps every input that once
# made it fail) and then a fixed number of generated inputs. New inputs go to
# a scratch directory, never into the repository.
fuzz="$root/build/fuzz"
if [ ! -f "$fuzz/build.ninja" ]; then
    cmake -S "$root/fuzz" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKORVEL_WERROR=ON
fi
cmake --build "$fuzz" -j "$jobs"
"$root/fuzz/run.sh" "$fuzz" 20000

# --- Windows ----------------------------------------------------------------
# The Windows build and its tests under Wine, when the Windows Qt has been
# built on this machine (tools/windows.sh builds it, once); otherwise a line
# says that the stage was skipped.
"$root/tools/windows.sh" --if-cached
