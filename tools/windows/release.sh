#!/usr/bin/env bash
# Makes Korvel's Windows release files from a finished Windows build:
#
#   tools/windows/release.sh BUILD_DIR QT_DIR OUT_DIR
#
# OUT_DIR/korvel-<version>-windows.zip: korvel.exe and korvel-cli.exe (a
# console program, with korvel-cli-print.dll, the module it loads to print)
# with the DLLs and Qt plugins they need, PowerShell's completion for
# korvel-cli, and the players' notes for Windows as README.TXT;
# OUT_DIR/korvel-<version>-setup.exe: the same files in an NSIS installer.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: release.sh BUILD_DIR QT_DIR OUT_DIR}" && pwd)"
qt="${2:?}"
out="${3:?}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || { echo "release.sh: no project version in $build" >&2; exit 1; }
exe="$build/korvel.exe"
cli="$build/korvel-cli.exe"
cli_print="$build/korvel-cli-print.dll"
for f in "$exe" "$cli" "$cli_print"; do
    [ -f "$f" ] || { echo "release.sh: $f is not built" >&2; exit 1; }
done

cxx=x86_64-w64-mingw32-g++-posix
stage="$build/release-stage/Korvel"
rm -rf "$build/release-stage"
mkdir -p "$stage/platforms" "$stage/styles"

x86_64-w64-mingw32-strip -o "$stage/korvel.exe" "$exe"
x86_64-w64-mingw32-strip -o "$stage/korvel-cli.exe" "$cli"
cp "$cli_print" "$stage/"  # stripped with the other DLLs below
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6PrintSupport; do
    cp "$qt/bin/$dll.dll" "$stage/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
if [ -f "$qt/plugins/styles/qwindowsvistastyle.dll" ]; then
    cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
else
    rmdir "$stage/styles"
fi
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    cp "$($cxx -print-file-name=$dll)" "$stage/"
done
# The message pane points players to README.TXT beside the program: the
# players' notes for Windows, with Windows' line ends.
sed 's/$/\r/' "$root/resources/windows/README.TXT" > "$stage/README.TXT"
# PowerShell's tab completion for korvel-cli, which a player loads in their
# profile.
sed 's/$/\r/' "$root/resources/windows/korvel-cli-completion.ps1" \
    > "$stage/korvel-cli-completion.ps1"
find "$stage" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Every DLL the program and its plugins import must be one of the system's
# or one staged here.
missing=""
while IFS= read -r f; do
    for dep in $(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\tDLL Name: //p'); do
        [ -e "$stage/$dep" ] && continue
        case "${dep,,}" in
            kernel32.dll|user32.dll|gdi32.dll|shell32.dll|ole32.dll|oleaut32.dll|advapi32.dll|\
            comdlg32.dll|winspool.drv|uxtheme.dll|dwmapi.dll|imm32.dll|winmm.dll|ws2_32.dll|\
            version.dll|netapi32.dll|userenv.dll|mpr.dll|shlwapi.dll|d3d9.dll|d3d11.dll|\
            dxgi.dll|dwrite.dll|d2d1.dll|setupapi.dll|wtsapi32.dll|msvcrt.dll|ntdll.dll|\
            comctl32.dll|authz.dll|shcore.dll|api-ms-win-*) ;;
            *) missing="$missing $(basename "$f"):$dep" ;;
        esac
    done
done < <(find "$stage" -name '*.exe' -o -name '*.dll')
[ -z "$missing" ] || { echo "release.sh: not staged:$missing" >&2; exit 1; }

zip="$out/korvel-$version-windows.zip"
rm -f "$zip"
(cd "$build/release-stage" && zip -qr9 "$zip" Korvel)

# The uninstaller removes exactly the files the installer put there.
list="$build/release-stage/files.nsh"
: > "$list"
# $INSTDIR is the installer's variable, for makensis to expand.
# shellcheck disable=SC2016
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) | while read -r f; do
    printf 'Delete "$INSTDIR\\%s"\n' "${f//\//\\}" >> "$list"
done
# shellcheck disable=SC2016
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while read -r d; do
    printf 'RMDir "$INSTDIR\\%s"\n' "${d//\//\\}" >> "$list"
done
setup="$out/korvel-$version-setup.exe"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
    -DICON="$root/resources/windows/korvel.ico" -DFILE_LIST="$list" \
    "$root/resources/windows/korvel.nsi"
# The installer carries its manifest (so does the uninstaller, written from
# the same stub): read back out of the file, where it lies as plain text.
manifest="$(grep -ao '<assembly .*</assembly>' "$setup" | head -n 1)"
for want in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
            '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
            'WindowsSettings">true</longPathAware>' 'WindowsSettings">true</dpiAware>'; do
    grep -qF "$want" <<< "$manifest" ||
        { echo "release.sh: the installer's manifest lacks $want" >&2; exit 1; }
done
echo "$zip ($(du -k "$zip" | cut -f1) KiB)"
echo "$setup ($(du -k "$setup" | cut -f1) KiB)"
