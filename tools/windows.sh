#!/usr/bin/env bash
# Builds Korvel for 64-bit Windows on this Linux machine and runs its tests
# under Wine, installing what is missing first:
#
#   tools/windows.sh            build Qt for Windows once (about 40 minutes on
#                               2 cores), then Korvel, then run the tests
#   tools/windows.sh --if-cached
#                               the same, but only when the Windows Qt is
#                               already built; otherwise says so and exits 0
#                               (the test command's Windows stage)
#   tools/windows.sh --bench [rounds]
#                               builds as above, then runs the Windows
#                               benchmarks under Wine instead of the tests
#                               (see the README's Benchmarks)
#
# Qt is built from Debian's own qt6-base source into a cache outside the
# checkout, ${KORVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-~/.cache}/korvel-windows},
# which also holds the Wine prefix the programs run in. Korvel builds in
# build/windows through the `windows` preset.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if_cached=false
bench=false
case "${1:-}" in
    --if-cached) if_cached=true ;;
    --bench) bench=true; shift ;;
    "") ;;
    *) echo "usage: $0 [--if-cached | --bench [rounds]]" >&2; exit 2 ;;
esac

cache="${KORVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvel-windows}"
if $if_cached && [ ! -f "$cache/qt/.complete" ]; then
    echo "Windows stage skipped: no Windows Qt built in $cache (tools/windows.sh builds it)."
    exit 0
fi

"$root/tools/deps.sh" windows
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
# Wine lists the printers of the CUPS scheduler that CUPS_SERVER names each
# time a program starts: the Wine programs started here (and the tests,
# which name their own) never see the machine's printers.
export CUPS_SERVER="$cache/no-print-scheduler"
"$root/tools/windows/build-qt.sh" "$cache"

# Wine's prefix, once. Only 64-bit Wine exists here, so wineboot reports that
# it cannot start the 32-bit half; the prefix is complete without it.
# wineboot returns while the Wine server still holds the new registry in
# memory: it writes system.reg only when it exits, a few seconds after the
# last program, so every step that makes or changes the prefix waits for the
# server to end (wineserver -w). That also leaves no server behind that was
# started without a display, whose desktop would then never show a window.
export KORVEL_WINE_PREFIX="$cache/wine"
wait_for_wine() { WINEPREFIX="$KORVEL_WINE_PREFIX" /usr/lib/wine/wineserver -w; }
if [ ! -f "$KORVEL_WINE_PREFIX/system.reg" ]; then
    WINEPREFIX="$KORVEL_WINE_PREFIX" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    wait_for_wine
    [ -f "$KORVEL_WINE_PREFIX/system.reg" ] || { echo "windows.sh: could not make the Wine prefix $KORVEL_WINE_PREFIX" >&2; exit 1; }
fi

export KORVEL_WINDOWS_QT="$cache/qt"
jobs="$(nproc)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

# The tests, one at a time: they share one Wine prefix and its server.
# Their windows are drawn on Qt's offscreen platform, as on Linux, on
# screens of its own, but Wine still wants an X display (without one every
# window test starts some seconds slower, and a test that draws through
# Windows itself shows nothing): a small virtual one serves, and the Wine
# server lives inside it. Wine's services start with the first program and
# keep a pipe open that CTest would wait on, so they are started there
# first; the server is stopped there at the end, so none outlives the
# display it was started with (a later program's windows would never show).
stop_wine() { WINEPREFIX="$KORVEL_WINE_PREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT
# The benchmarks draw real windows, on Windows' own platform: the Wine
# server and its desktop start inside the virtual display, once, before the
# first timing, and the server is stopped there at the end.
if $bench; then
    stop_wine
    WINEPREFIX="$KORVEL_WINE_PREFIX" /usr/lib/wine/wineserver -w
    # The script in quotes is expanded by the shell inside the display.
    # shellcheck disable=SC2016
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        set -e
        build/windows/wine-run cmd /c exit
        for program in korvel_bench_scan_windows korvel_bench_startup_windows; do
            echo "== $program"
            build/windows/wine-run "build/windows/$program.exe" "$@"
        done
        WINEPREFIX="$KORVEL_WINE_PREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true
        WINEPREFIX="$KORVEL_WINE_PREFIX" /usr/lib/wine/wineserver -w' bash "$@"
    exit 0
fi
# shellcheck disable=SC2016
xvfb-run -a -s "-screen 0 640x480x24" bash -c '
    build/windows/wine-run cmd /c exit
    ctest --preset windows -j 1
    status=$?
    WINEPREFIX="$KORVEL_WINE_PREFIX" /usr/lib/wine/wineserver -k 2>/dev/null
    WINEPREFIX="$KORVEL_WINE_PREFIX" /usr/lib/wine/wineserver -w
    exit $status'

# The release files: a portable zip and the installer.
"$root/tools/windows/release.sh" build/windows "$KORVEL_WINDOWS_QT" build/windows/release
