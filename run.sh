#!/usr/bin/env bash
# Builds Jorvane when needed and starts the player, optionally with an MP3 file.
# Without a display it starts a virtual one; without a sound server a private one.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/session.sh
trap session_cleanup EXIT
trap 'exit 130' INT TERM

./scripts/install-deps.sh
build_tree build

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    start_virtual_display
    echo "No display found: the player runs on the virtual display $DISPLAY (Xvfb)."
fi
if ! sound_server_answers; then
    start_private_pulse
    echo "No sound server answered: playing into a private PulseAudio null sink ($PULSE_SERVER)."
fi

args=()
if [ $# -gt 0 ]; then
    args+=("$(realpath -- "$1")")
fi
./build/jorvane "${args[@]}"
