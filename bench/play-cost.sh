#!/usr/bin/env bash
# What playing costs: CPU share of one core, wake-ups a second (voluntary context
# switches of every thread) and peak memory of the whole process, measured after a
# warm-up while a 128 kbps MP3 plays into a private null sink under a private Xvfb with
# a window manager that has a tray. Jorvane is measured with its window shown (glow and
# meter on, as on a first run), shown with a list of 10,000 entries, shown after its
# Playlist Editor was opened and closed again, hidden in the tray, in strip mode, and
# paused and stopped in the tray; the references, in the same sitting and on the same
# file, are qmmp with its window shown and mpg123 alone. Prints one line per run, the threads
# of Jorvane with its window shown, and the goals (for the window shown, on the medians of
# five rounds); exits non-zero when a goal is missed.
#
# Usage: bench/play-cost.sh [SECONDS] [WARM-UP SECONDS]   (default 20 after 5)
# The references are installed here, for the benchmark only.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
warm="${2:-5}"
rounds=5
list_entries=10000

./scripts/install-deps.sh >/dev/null
source bench/install-missing.sh
install_missing qmmp mpg123 wmctrl

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target jorvane jorvane-convert >/dev/null
jorvane="$PWD/build/jorvane"

source scripts/session.sh
trap session_cleanup EXIT
start_private_pulse
start_virtual_display
work="$SESSION_DIR/bench"
mkdir -p "$work"

echo "Making the test file (2 minutes of music-like sound, 44.1 kHz stereo, 128 kbps)..." >&2
sox -n -r 44100 -c 2 -b 16 "$work/music.wav" synth 120 pinknoise vol 0.3 \
    synth 120 sine mix 220-880 vol 0.5 2>/dev/null
./build/jorvane-convert "$work/music.wav" "$work/music.mp3" --bitrate 128 >/dev/null
file="$work/music.mp3"

# Every process of a tree, the root first.
tree() {
    local pid="$1" child
    echo "$pid"
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
        tree "$child"
    done
}

# One line per thread of the tree: id, name, CPU time in nanoseconds, voluntary switches.
# The scheduler's own count of run time is exact, where the clock ticks of the task's stat
# (10 ms each) would blur a difference of a few per cent over a sitting.
snapshot() {
    local pid task
    for pid in $(tree "$1"); do
        for task in /proc/"$pid"/task/*; do
            [ -r "$task/schedstat" ] || continue
            printf '%s %s %s %s\n' "$(basename "$task")" "$(tr ' ' _ <"$task/comm")" \
                "$(awk '{print $1}' "$task/schedstat" 2>/dev/null)" \
                "$(awk '/^voluntary_ctxt_switches/{print $2}' "$task/status" 2>/dev/null)"
        done
    done | sort
}

peak_memory_kib() {
    local pid total=0 hwm
    for pid in $(tree "$1"); do
        hwm=$(awk '/VmHWM/{print $2}' /proc/"$pid"/status 2>/dev/null || true)
        total=$((total + ${hwm:-0}))
    done
    echo "$total"
}

# The Jorvane window of a process, once it shows.
player_window() {
    local pid="$1" window i
    for i in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1 || true)
        [ -n "$window" ] && { echo "$window"; return 0; }
        sleep 0.1
    done
    return 1
}

# A left click at a place of the window, in its logical pixels.
click() {
    xdotool mousemove --window "$1" "$2" "$3" mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

# measure LABEL SETUP COMMAND...: starts COMMAND with its own home (made ready by the
# function named in $prepare, if any), runs SETUP with the process id, warms up, then
# measures. Leaves the figures in $cpu, $wakes, $mib and the per-thread lines in
# $threads; tells whether the sink had a stream meanwhile.
prepare=""
measure() {
    local label="$1" setup="$2" pid before after home streams
    shift 2
    home="$(mktemp -d "$work/home.XXXXXX")"
    mkdir -m 700 "$home/run"
    if [ -n "$prepare" ]; then
        "$prepare" "$home"
    fi
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$home/run" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 2
    "$setup" "$pid"
    sleep "$warm"
    before="$(snapshot "$pid")"
    sleep "$seconds"
    after="$(snapshot "$pid")"
    streams=$(pactl list short sink-inputs 2>/dev/null | wc -l)
    mib=$(awk -v k="$(peak_memory_kib "$pid")" 'BEGIN { printf "%.1f", k / 1024 }')
    for p in $(tree "$pid" | tac); do
        kill "$p" 2>/dev/null || true
    done
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    local figures
    figures="$(join <(echo "$before") <(echo "$after") |
        awk -v s="$seconds" '
            { cpu = ($6 - $3) / 1e9 / s * 100; wake = ($7 - $4) / s; total += cpu; wakes += wake
              if (cpu > 0 || wake >= 1)
                  lines = lines sprintf("    %-16s cpu %5.2f %%  %6.1f wake-ups/s\n", $2, cpu, wake) }
            END { printf "%.2f %.1f\n%s", total, wakes, lines }')"
    read -r cpu wakes <<<"$(head -1 <<<"$figures")"
    threads="$(tail -n +2 <<<"$figures")"
    printf '%-36s cpu %5.2f %%  %6.1f wake-ups/s  peak %5.1f MiB  %s\n' "$label" "$cpu" \
        "$wakes" "$mib" "$([ "$streams" -gt 0 ] && echo sounding || echo silent)"
}

# qmmp plays through the sound server rather than a sound card.
qmmp_home() {
    mkdir -p "$1/.config/qmmp"
    printf '[Output]\ncurrent_plugin=pulseaudio\n' >"$1/.config/qmmp/qmmprc"
}

nothing() { :; }
shown() { player_window "$1" >/dev/null; }
to_tray() {
    local window
    window="$(player_window "$1")"
    sleep 1
    click "$window" 342 14
}
to_strip() {
    local window
    window="$(player_window "$1")"
    sleep 1
    click "$window" 356 14
}
paused_to_tray() {
    local window
    window="$(player_window "$1")"
    sleep 1.5
    click "$window" 283 150
    sleep 0.3
    click "$window" 342 14
}
editor_opened_and_closed() {
    local window
    window="$(player_window "$1")"
    sleep 1
    xdotool windowactivate --sync "$window" key ctrl+e
    sleep 1
    wmctrl -c "Playlist Editor"
}
stopped_to_tray() {
    local window
    window="$(player_window "$1")"
    sleep 1
    click "$window" 342 14
}

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "Measuring ${seconds} s after ${warm} s of warm-up, one after another..." >&2
# The list of 10,000 entries (the file over and over), given as a list file, so that the
# list fills in, its tags are read and the first entry plays.
long_list="$work/long.m3u8"
{
    echo "#EXTM3U"
    for _ in $(seq "$list_entries"); do echo "$file"; done
} >"$long_list"
# The window shown, alone and with the list or the closed editor, is measured in rounds
# that take turns and compared by their medians: the machine's own pace drifts between
# sittings by more than the 10 % that the list and the editor may cost.
shown_runs="" shown_wake_runs="" list_runs="" editor_runs="" shown_mib=0
run_shown() {
    measure "Jorvane, window shown" shown "$jorvane" "$file"
    shown_runs+=" $cpu" shown_wake_runs+=" $wakes" shown_threads=$threads
    shown_mib=$(awk -v a="$shown_mib" -v b="$mib" 'BEGIN { print (b > a ? b : a) }')
}
run_list() {
    measure "Jorvane, shown, $list_entries in the list" shown "$jorvane" "$long_list"
    list_runs+=" $cpu"
}
run_editor() {
    measure "Jorvane, shown, editor closed" editor_opened_and_closed "$jorvane" "$file"
    editor_runs+=" $cpu"
}
# Each round starts with another of the three, so that none always follows another.
order=(run_shown run_list run_editor)
for round in $(seq 0 $((rounds - 1))); do
    for i in 0 1 2; do
        "${order[$(((round + i) % 3))]}"
    done
done
shown_cpu=$(median <<<"$shown_runs") shown_wakes=$(median <<<"$shown_wake_runs")
list_cpu=$(median <<<"$list_runs") editor_cpu=$(median <<<"$editor_runs")
measure "Jorvane, in the tray" to_tray "$jorvane" "$file"
tray_cpu=$cpu tray_wakes=$wakes
measure "Jorvane, strip mode" to_strip "$jorvane" "$file"
strip_cpu=$cpu strip_wakes=$wakes
measure "Jorvane, paused in the tray" paused_to_tray "$jorvane" "$file"
paused_wakes=$wakes
measure "Jorvane, stopped in the tray" stopped_to_tray "$jorvane"
stopped_wakes=$wakes
prepare=qmmp_home
measure "qmmp, window shown" nothing qmmp "$file"
qmmp_cpu=$cpu
prepare=""
measure "mpg123" nothing mpg123 -q "$file"
mpg123_cpu=$cpu

echo
echo "Threads of Jorvane with its window shown:"
echo "$shown_threads"

failed=0
goal() {
    local text="$1" value="$2" limit="$3"
    local verdict=met
    awk -v v="$value" -v l="$limit" 'BEGIN { exit !(v <= l) }' || { verdict=MISSED; failed=1; }
    printf '%-66s %8.2f  (at most %.2f)  %s\n' "$text" "$value" "$limit" "$verdict"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 99) }'; }

echo
echo "Goals:"
goal "window shown: CPU against qmmp" "$(ratio "$shown_cpu" "$qmmp_cpu")" 0.5
goal "window shown: wake-ups a second" "$shown_wakes" 60
goal "in the tray: CPU against mpg123" "$(ratio "$tray_cpu" "$mpg123_cpu")" 1.5
goal "in the tray: wake-ups a second" "$tray_wakes" 25
goal "strip mode: CPU against qmmp" "$(ratio "$strip_cpu" "$qmmp_cpu")" 0.5
goal "paused in the tray: wake-ups a second" "$paused_wakes" 2
goal "stopped in the tray: wake-ups a second" "$stopped_wakes" 2
goal "window shown: peak memory, MiB" "$shown_mib" 50
goal "window shown, $list_entries in the list: CPU against an empty list" \
    "$(ratio "$list_cpu" "$shown_cpu")" 1.1
goal "window shown, editor opened and closed: CPU against never opened" \
    "$(ratio "$editor_cpu" "$shown_cpu")" 1.1
exit "$failed"
