#!/usr/bin/env bash
# Checks the sources (tools/lint.sh: format and scripts, then clang-tidy once
# the dev build is built), builds the whole test suite (installing what is
# missing) and runs it: first as it is, then built with AddressSanitizer and
# UndefinedBehaviorSanitizer, then the tests that read in parallel built with
# ThreadSanitizer, then the fuzz targets for a short, fixed number of runs
# over their corpora.
#
#   tools/test.sh           everything, as CI runs it
#   tools/test.sh --quick   the inner loop: one build, every test but the
#                           ones labelled slow, no lint, no sanitizers, no
#                           fuzzing, no Windows stage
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

# --- Lint -------------------------------------------------------------------
# The format and the scripts need no build; clang-tidy reads the dev build's
# compile commands and the files it generates (moc, uic), so it runs once
# that is built, before any test and the other builds.
$quick || "$root/tools/lint.sh" format scripts
configure build/test dev
cmake --build --preset dev -j "$jobs"
$quick || "$root/tools/lint.sh" tidy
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

# ThreadSanitizer: only the tests labelled `parallel` (they read letters on
# several threads), and only their targets are built. Qt is not built with
# it, so its own locks and atomics are unseen: ignore_noninstrumented_modules
# keeps the sanitizer to what instrumented code does (Korvel's own, with the
# C and C++ libraries' calls it makes), and tools/tsan-suppressions.txt lists
# any report inside Qt or the system's libraries that still comes through,
# none of our own code. die_after_fork=0: QProcess starts its
# children (Python reading an export back) with a vfork-style clone that
# shares the test's memory, so the sanitizer's note that a child of a
# threaded process must start no threads lands in the test itself, which
# then starts readers for the next export; each child only execs.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1:suppressions=$root/tools/tsan-suppressions.txt"
configure build/tsan tsan
mapfile -t parallel_tests < <(ctest --preset tsan --show-only 2>/dev/null \
    | sed -n 's/^ *Test *#[0-9]*: //p')
[ ${#parallel_tests[@]} -gt 0 ] || { echo "no test is labelled parallel" >&2; exit 1; }
cmake --build --preset tsan -j "$jobs" --target "${parallel_tests[@]}"
ctest --preset tsan -j "$jobs"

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
