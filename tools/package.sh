#!/usr/bin/env bash
# Builds Korvel's Debian package (installing what is missing) in
# build/package, checks it with lintian, desktop-file-validate and
# appstreamcli, and prints the package's path as its last line.
#   tools/package.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh" package
cd "$root"
build="$root/build/package"

# Debian's compiler and linker flags (hardening), given on every run so that
# an old cache cannot keep others. The program finds Qt in the system's
# library directory, so it gets no run-time search path of its own.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
# The build directory and its settings are the preset "package"
# (CMakePresets.json).
cmake --preset package -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset package -j 2
rm -f "$build"/korvel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/korvel_*.deb)"

# --- Checks -----------------------------------------------------------------
check="$build/check"
rm -rf "$check"
mkdir -p "$check"
dpkg-deb -x "$deb" "$check/root"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' | grep -v '/$' | sort >"$check/files"

app_id="$(basename "$(ls "$check/root/usr/share/applications/"*.desktop)" .desktop)"
expected=(
    /usr/bin/korvel
    /usr/bin/korvel-cli
    /usr/libexec/korvel/korvel-cli-print.so
    /usr/libexec/korvel/menu-launcher
    /usr/libexec/korvel/export-launcher
    /usr/share/man/man1/korvel-cli.1.gz
    /usr/share/bash-completion/completions/korvel-cli
    "/usr/share/applications/$app_id.desktop"
    "/usr/share/metainfo/$app_id.metainfo.xml"
    /usr/share/icons/hicolor/scalable/apps/korvel.svg
    /usr/share/man/man1/korvel.1.gz
    /usr/share/doc/korvel/copyright
    /usr/share/doc/korvel/changelog.gz
    /usr/share/doc/korvel/README.TXT
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/korvel.png")
done
missing=0
for f in "${expected[@]}"; do
    if ! grep -qxF "$f" "$check/files"; then
        echo "package lacks $f" >&2
        missing=1
    fi
done
[ "$missing" -eq 0 ]

desktop-file-validate "$check/root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$check/root/usr/share/metainfo/$app_id.metainfo.xml"
# lintian fails on errors; warnings are shown (and kept only for a reason
# given in the lintian overrides shipped with the package).
lintian --fail-on error "$deb" >&2

echo "$deb"
