#!/usr/bin/env bash
# Takes a screenshot of Korvel's main window with the sample mail directory
# listed, under a virtual X server without a window manager (so the shot
# shows the menu bar and the client area, without a frame).
#   tools/screenshot.sh [KORVEL_BINARY] [OUTPUT_PNG] [WIDTHxHEIGHT]
# WIDTHxHEIGHT opens the window at another size (Qt's own -geometry option
# of the X11 platform), to see how the window behaves when resized.
# KORVEL_SCALE=1.5 (or 2, ...) in the environment shows the window scaled as
# on a screen set to 150 % (Qt's QT_SCALE_FACTOR), on a virtual screen that
# much larger, to check that it keeps its proportions and its pictures stay
# sharp.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/deps.sh" screenshot
binary="$(realpath "${1:-$root/build/release/src/korvel}")"
output="$(realpath -m "${2:-$root/docs/screenshot.png}")"
size="${3:-}"
scale="${KORVEL_SCALE:-1}"
screen="$(awk -v s="$scale" 'BEGIN { if (s + 0 <= 0) exit 1; printf "%dx%d", 1024 * s, 768 * s }')" ||
    { echo "KORVEL_SCALE must be a positive number, not '$scale'" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Korvel reads its settings file from the directory it starts in.
printf '%s\r\n' "$root/examples/mail" > "$work/KORVEL.INI"

cat > "$work/shoot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
work="$1" binary="$2" output="$3" size="$4"
cd "$work"
if [ -n "$size" ]; then "$binary" -geometry "$size" & else "$binary" & fi
pid=$!
geometry=""
for _ in $(seq 50); do
    geometry="$(xwininfo -root -tree 2>/dev/null |
        awk '/"Korvel": \("korvel"/ {print $(NF-1); exit}')"
    [ -n "$geometry" ] && break
    sleep 0.2
done
# The start-up splash stands over the window for 3.5 seconds.
sleep 4.5
import -window root "$work/root.png"
kill "$pid"
wait "$pid" 2>/dev/null || true
[ -n "$geometry" ] || { echo "Korvel's window did not appear" >&2; exit 1; }
convert "$work/root.png" -crop "$geometry" +repage "$output"
INNER
chmod +x "$work/shoot.sh"
mkdir -p "$(dirname "$output")"
QT_SCALE_FACTOR="$scale" xvfb-run -a -s "-screen 0 ${screen}x24" \
    "$work/shoot.sh" "$work" "$binary" "$output" "$size" 2>&1 |
    grep -v XDG_RUNTIME_DIR || true
[ -f "$output" ] && echo "Screenshot: $output"
