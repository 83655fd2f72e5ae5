#!/usr/bin/env bash
# Where the user-interface thread spends its time while a file plays with the player
# window shown (glow and meter on, as on a first run): perf samples that thread, with
# call graphs, under a private virtual display and null sink, on the same kind of file
# that bench/play-cost.sh plays. Prints the thread's wake-ups a second, the share of its
# samples under each part of the drawing (inclusive, so the parts overlap) and the
# functions that take the most samples themselves.
#
# Usage: bench/profile-play.sh [SECONDS] [BUILD FOLDER]   (default 30, build)
# The recording and the full reports stay in a folder of their own, named at the end.
# perf is installed here, for the benchmark only.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
build="${2:-build}"
# Samples a second of the thread's CPU time: the thread runs about 1.5 % of the time,
# so this gives a few thousand samples in half a minute.
frequency=4999

./scripts/install-deps.sh >/dev/null
source bench/install-missing.sh
install_missing perf=linux-perf

cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target jorvane jorvane-convert >/dev/null

source scripts/session.sh
trap session_cleanup EXIT
start_private_pulse
start_virtual_display
work="$(mktemp -d "${TMPDIR:-/tmp}/jorvane-profile.XXXXXX")"
mkdir -m 700 "$work/home" "$work/home/run"

sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 120 pinknoise vol 0.3 \
    synth 120 sine mix 220-880 vol 0.5 2>/dev/null
"$build/jorvane-convert" "$work/music.wav" "$work/music.mp3" --bitrate 128 >/dev/null

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_RUNTIME_DIR="$work/home/run" "$build/jorvane" "$work/music.mp3" >/dev/null 2>&1 &
pid=$!
SESSION_PIDS+=("$pid")
sleep 7

switches() { awk '/^voluntary_ctxt_switches/{print $2}' "/proc/$pid/task/$pid/status"; }
before=$(switches)
perf record -q -F "$frequency" --call-graph dwarf,16384 -t "$pid" -o "$work/perf.data" \
    -- sleep "$seconds" 2>/dev/null
after=$(switches)
echo "User-interface thread: $(( (after - before) / seconds )) wake-ups/s"

perf report -i "$work/perf.data" --children --no-demangle --stdio --sort symbol \
    -g none --percent-limit 0 2>/dev/null >"$work/children.txt"
perf report -i "$work/perf.data" --no-children --stdio --sort dso,symbol -g none \
    --percent-limit 0.2 2>/dev/null >"$work/self.txt"

# part: a pattern of the mangled names of the functions whose callees make up the part.
share() {
    awk -v pattern="$2" -v part="$1" '
        $1 ~ /%$/ && $0 ~ pattern { v = $1; sub(/%/, "", v); if (v + 0 > best) best = v + 0 }
        END { printf "  %-44s %5.1f %%\n", part, best }' "$work/children.txt"
}
echo
echo "Share of the thread's samples under each part (inclusive):"
share "timers (every tick's handlers)" "QTimerInfoList.*activateTimers"
share "painting and flushing (repaint manager)" "QWidgetRepaintManager.*paintAndFlush"
share "  waiting for the X server before painting" "QXcbConnection.*sync"
share "  flushing to X (backing store)" "QBackingStore.*flush"
share "  painting the widgets" "QWidgetPrivate.*drawWidget"
share "label text (setText, size hints)" "QLabel.*setText"
share "palette and style (setPalette, polish)" "QWidget.*setPalette"
share "level meter figures" "PlayerWindow.*drawDueFigures"
share "marquee step" "PlayerWindow.*scrollTitle"
share "glow step" "PlayerWindow.*glowStep"
share "clock" "PlayerWindow.*showPosition"
share "X events (reading and handling)" "QXcbConnection.*processXcbEvents"
echo
echo "Functions taking the most samples themselves:"
grep -E '^ +[0-9.]+%' "$work/self.txt" | head -25
echo
echo "Recording and full reports (children.txt, self.txt): $work"
