#!/usr/bin/env bash
# Checks the sources without changing them; any finding fails it.
#
#   tools/lint.sh [format] [scripts] [tidy]     the parts named; all without
#
#   format   every C++ file of the tree matches .clang-format (clang-format
#            14); `clang-format -i FILE` brings one to it.
#   scripts  shellcheck over the shell scripts and the shell templates.
#   tidy     clang-tidy 14 with .clang-tidy over every unit of the Linux
#            build (src/ and tests/; the Windows-only units are not in its
#            compile database). It reads build/test/compile_commands.json and
#            the files the build generates (moc, uic): run it after the dev
#            build (tools/test.sh does).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"

parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(format scripts tidy)

lint_format() {
    echo "lint: clang-format"
    git ls-files -z -- '*.cpp' '*.h' | xargs -0 -n 20 -P "$jobs" clang-format-14 --dry-run -Werror
}

lint_scripts() {
    echo "lint: shellcheck"
    local scripts=()
    mapfile -t scripts < <(git ls-files -- 'tools/*.sh' 'tools/windows/*.sh' 'tests/support/*.sh' \
        fuzz/run.sh .ci/run resources/export-launcher.in resources/menu-launcher.in \
        tools/windows/wine-run.in)
    shellcheck "${scripts[@]}"
}

lint_tidy() {
    echo "lint: clang-tidy"
    local database="$root/build/test/compile_commands.json"
    if [ ! -f "$database" ]; then
        echo "lint: $database is missing: configure and build the dev preset first" >&2
        exit 1
    fi
    # The units of src/ and tests/ that the Linux build compiles.
    local units=()
    mapfile -t units < <(python3 - "$database" "$root" <<'EOF'
import json, os, subprocess, sys
database, root = sys.argv[1], sys.argv[2]
built = {os.path.realpath(entry["file"]) for entry in json.load(open(database))}
tracked = subprocess.run(["git", "ls-files", "-z", "--", "src/*.cpp", "tests/*.cpp"],
                         cwd=root, check=True, capture_output=True, text=True).stdout
for name in tracked.split("\0"):
    path = os.path.realpath(os.path.join(root, name))
    if name and path in built:
        print(path)
EOF
    )
    [ ${#units[@]} -gt 0 ] || { echo "lint: no unit of src/ or tests/ in $database" >&2; exit 1; }
    # The database is the GCC build's: clang does not know all of its
    # warning options. A unit's findings are printed together, once it is
    # done. (The quoted script is expanded by the shell xargs starts.)
    # shellcheck disable=SC2016
    printf '%s\0' "${units[@]}" | xargs -0 -n 1 -P "$jobs" sh -c '
        out="$(clang-tidy-14 --quiet -p "$1" --extra-arg=-Wno-unknown-warning-option "$2" 2>&1)" ||
            { printf "%s\n" "$out" | grep -v " generated\.$"; exit 1; }' lint "$root/build/test" ||
        { echo "lint: clang-tidy has findings (above)" >&2; exit 1; }
}

for part in "${parts[@]}"; do
    case "$part" in
        format) lint_format ;;
        scripts) lint_scripts ;;
        tidy) lint_tidy ;;
        *) echo "usage: $0 [format] [scripts] [tidy]" >&2; exit 2 ;;
    esac
done
