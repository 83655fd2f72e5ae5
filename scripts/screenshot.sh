#!/usr/bin/env bash
# Renders the running player under a virtual display to docs/screenshot.png, at twice
# the designed size as on a high-density screen. With an MP3 file it shows the player a
# few seconds into that file.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/session.sh
work="$(mktemp -d)"
player=""
trap '[ -n "$player" ] && kill "$player" 2>/dev/null; session_cleanup; rm -rf "$work"' EXIT

./scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build >/dev/null

start_virtual_display
start_private_pulse
mkdir -m 700 "$work/runtime"
args=()
if [ $# -gt 0 ]; then
    args+=("$(realpath -- "$1")")
fi
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" QT_SCALE_FACTOR=2 ./build/jorvane "${args[@]}" &
player=$!

window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --onlyvisible --name '^Jorvane$' 2>/dev/null | head -1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "The player window did not appear." >&2
    exit 1
fi
# Long enough for the one-second start of a given file and a few clock ticks.
# At twice the size the designed place lies partly off the virtual screen.
xdotool windowmove "$window" 20 20
sleep 4
xdotool mousemove 0 0
mkdir -p docs
import -window "$window" docs/screenshot.png
echo "docs/screenshot.png written."
