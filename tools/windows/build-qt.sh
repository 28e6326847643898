#!/usr/bin/env bash
# Builds the part of Qt that Korvel needs for 64-bit Windows, from Debian's
# own qt6-base source, into a cache outside the checkout:
#
#   tools/windows/build-qt.sh CACHE_DIR
#
# installs Qt into CACHE_DIR/qt (Core, Gui, Widgets, PrintSupport, Test, the
# windows and offscreen platform plugins). A finished install is marked with
# CACHE_DIR/qt/.complete and reused; a half-done build goes on where it
# stopped. The source comes through a private apt configuration with one
# deb-src line, so the machine's /etc/apt is left as it is.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cache="${1:?usage: build-qt.sh CACHE_DIR}"
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
prefix="$cache/qt"
version=6.4.2

if [ -f "$prefix/.complete" ]; then
    exit 0
fi

# The source, once.
src="$cache/src/qt6-base-$version+dfsg"
if [ ! -f "$src/.unpacked" ]; then
    apt="$cache/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
    mirror="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
    [ -n "$mirror" ] || mirror="$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)"
    [ -n "$mirror" ] || { echo "build-qt.sh: no Debian mirror found in /etc/apt" >&2; exit 1; }
    echo "deb-src $mirror bookworm main" > "$apt/sources.list"
    aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
             -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
    apt-get "${aptopts[@]}" update -qq
    rm -rf "$cache/src"
    mkdir -p "$cache/src"
    (cd "$cache/src" && apt-get "${aptopts[@]}" source -qq "qt6-base=$version+dfsg-10")
    # Debian's own patches are applied by dpkg-source as it unpacks.
    for p in "$here"/qt-patches/*.patch; do
        [ -e "$p" ] || continue
        patch -d "$src" -p1 --forward < "$p"
    done
    touch "$src/.unpacked"
fi

build="$cache/build-qt"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$src" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
        -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
        -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF \
        -DFEATURE_tabletevent=OFF \
        -DFEATURE_testlib=ON -DFEATURE_printsupport=ON
fi
cmake --build "$build"
cmake --install "$build"
touch "$prefix/.complete"
