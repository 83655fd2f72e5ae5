#!/usr/bin/env bash
# Adds a folder of many MP3 files to a playlist as the Playlist Editor does, with the
# editor shown, and prints the figures a large list must meet: the first entries within
# 1 s, no stall of the event loop over 50 ms, below 80 MiB, saving and restoring the whole
# list under 200 ms; and when all names and all lengths were in. Without a display the
# editor is drawn by Qt's offscreen platform.
# The folder is made here: copies (hard links) of one short file under many names, in
# sub-folders of a hundred, as an album collection lies on a disk.
#
# Usage: bench/playlist-bench.sh [FILES]   (default 10000)
set -euo pipefail
cd "$(dirname "$0")/.."

files="${1:-10000}"

source bench/install-missing.sh
install_missing sox

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target playlist-bench jorvane-convert >/dev/null

work="$(mktemp -d "${TMPDIR:-/tmp}/jorvane-playlist-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 "$work/tone.wav" synth 3 sine 440 vol 0.3
build/jorvane-convert "$work/tone.wav" "$work/tone.mp3" >/dev/null
mkdir -p "$work/music"
for ((i = 0; i < files; ++i)); do
    folder="$work/music/album $((i / 100))"
    [ -d "$folder" ] || mkdir "$folder"
    ln "$work/tone.mp3" "$folder/track $((i % 100)).mp3"
done
sync
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
build/playlist-bench "$work/music"
