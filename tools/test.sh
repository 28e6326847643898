#!/usr/bin/env bash
# Builds the whole test suite (installing what is missing) and runs it: first
# as it is, then built with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the fuzz targets for a short, fixed number of runs over their corpora.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh" test
jobs="$(nproc)"

build="$root/build/test"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_BUILD_BENCH=OFF
fi
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# --- Sanitizers -------------------------------------------------------------
# Any report ends the test program with an error, which fails its test.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

asan="$root/build/asan"
if [ ! -f "$asan/build.ninja" ]; then
    cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_BUILD_BENCH=OFF \
        -DKORVEL_SANITIZE=ON
fi
cmake --build "$asan" -j "$jobs"
ctest --test-dir "$asan" --output-on-failure -j "$jobs"

# --- Fuzz targets -----------------------------------------------------------
# Each target runs over its seed corpus (which keeps every input that once
# made it fail) and then a fixed number of generated inputs. New inputs go to
# a scratch directory, never into the repository.
fuzz="$root/build/fuzz"
if [ ! -f "$fuzz/build.ninja" ]; then
    cmake -S "$root/fuzz" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
cmake --build "$fuzz" -j "$jobs"
"$root/fuzz/run.sh" "$fuzz" 20000
