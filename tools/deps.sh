#!/usr/bin/env bash
# Installs the Debian packages Korvel needs to build, run and test, when any
# of them is missing. Quiet and quick when everything is in place.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-qpa-plugins libgl-dev
    libcups2-dev fonts-liberation
)
case "${1:-}" in
    # cups-daemon: the print scheduler (cupsd) the printing tests start for
    # themselves; cups: its own drivers (cups-driverd, and sample.drv from
    # cups-common), which give their queues a PPD; cups-client: lp, whose
    # jobs they compare Korvel's with; poppler-utils reads back what was
    # printed; python3 (its mail parser) and mblaze read back the mail
    # korvel-cli exports; the mail writer's fuzz target reads its messages
    # back with GMime (libgmime-3.0-dev); bash-completion, whose helpers
    # korvel-cli's completion uses when they are there; xdg-user-dirs, whose
    # xdg-user-dir names the documents folder the desktop's archive writes
    # into. The lint (tools/lint.sh) needs clang-format and clang-tidy 14,
    # and ShellCheck for the scripts.
    test) packages+=(poppler-utils cups-daemon cups cups-client clang libclang-rt-14-dev
                     python3 mblaze libgmime-3.0-dev bash-completion xdg-user-dirs clang-format-14
                     clang-tidy-14 shellcheck) ;;
    # ripgrep: the search benchmark's peer (no test needs it).
    bench) packages+=(libbenchmark-dev ripgrep) ;;
    package) packages+=(dpkg-dev lintian desktop-file-utils appstream file) ;;
    # tools/screenshot.sh: a virtual X server, xwininfo, and ImageMagick's
    # import and convert.
    screenshot) packages+=(xvfb xauth x11-utils imagemagick) ;;
    # The Windows build: the MinGW-w64 cross compiler, Wine to run its
    # programs, dpkg-dev to unpack Qt's source package, NSIS and zip for the
    # release files, Xvfb for the window tests under Wine, the print
    # scheduler of the printing test under Wine (cups-daemon, with
    # cups-client's lpstat and lpadmin to set it up), Ghostscript to see
    # that the pages printed under Wine carry ink.
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64 dpkg-dev patch nsis zip xvfb xauth
                        cups-daemon cups-client poppler-utils ghostscript) ;;
esac

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
