#!/usr/bin/env bash
# Tries the Debian package as a user would, on this machine: installs it with apt-get,
# plays a tone with /usr/bin/jorvane under a virtual display and a private sound server
# while recording the sink, checks the association written at its start and the
# desktop's default for MP3 files, then removes the package and checks that none of its
# files is left. Needs root or sudo; refuses to run while jorvane is installed, as it
# removes the package at the end. Not run by the tests, since it changes the system.
# Usage: tests/install/try-package.sh [jorvane_VERSION_ARCH.deb]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/session.sh"
source "$here/checks.sh"

deb="$(realpath "${1:-$(ls "$here"/../../jorvane_*.deb 2>/dev/null | head -n 1)}")"
[ -f "$deb" ] || { echo "No package: build one with scripts/package.sh" >&2; exit 2; }
if dpkg-query -W -f='${Status}' jorvane 2>/dev/null | grep -q 'ok installed'; then
    echo "jorvane is installed already; remove it first." >&2
    exit 2
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

work="$(mktemp -d "${TMPDIR:-/tmp}/jorvane-try.XXXXXX")"
player=""
recorder=""
installed=0
cleanup() {
    stop_processes "$recorder" "$player"
    session_cleanup
    if [ "$installed" = 1 ]; then
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq jorvane >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "Installing $deb"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
installed=1
dpkg-query -L jorvane >"$work/files"
grep -q '^audio/mpeg=.*jorvane.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop's database does not know jorvane.desktop for MP3 files"

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 8 sine 660 gain -3 2>/dev/null
/usr/bin/jorvane-convert "$work/tone.wav" "$work/tone.mp3" || fail "jorvane-convert failed"

start_private_pulse || exit 1
start_virtual_display
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DATA_DIRS XDG_CURRENT_DESKTOP QT_QPA_PLATFORM
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
parec -d jorvane_null.monitor --file-format=wav "$work/heard.wav" &
recorder=$!
/usr/bin/jorvane "$work/tone.mp3" >"$work/player.log" 2>&1 &
player=$!

registry="$HOME/.config/jorvane/registry.sqlite3"
user_entry="$HOME/.local/share/applications/jorvane.desktop"
association_written() {
    [ -f "$user_entry" ] && [ -n "$(stored_command "$registry")" ]
}
wait_for association_written || fail "no association written; $(cat "$work/player.log")"
sleep 4
stop_processes "$recorder"
recorder=""
heard="$(heard_tone "$work/heard.wav" 660)" || fail "the player was not heard: $heard"
command="$(stored_command "$registry")"
[ "$command" = "/usr/bin/jorvane %1" ] || fail "the stored command is '$command'"
grep -qx 'Exec=/usr/bin/jorvane %F' "$user_entry" || fail "the user's entry: $(cat "$user_entry")"
default="$(xdg-mime query default audio/mpeg)"
[ "$default" = jorvane.desktop ] || fail "xdg-mime query default audio/mpeg answers '$default'"
echo "Heard the player; stored command: $command; default for audio/mpeg: $default"
stop_processes "$player"
player=""

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq jorvane >/dev/null ||
    fail "apt-get remove failed"
installed=0
dpkg-query -W -f='${Status}' jorvane 2>/dev/null | grep -q 'ok installed' &&
    fail "still installed"
# A folder stays only when another package owns it too.
while read -r path; do
    if [ -d "$path" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
        fail "left behind: $path/"
    elif [ -e "$path" ] && [ ! -d "$path" ]; then
        fail "left behind: $path"
    fi
done <"$work/files"

finish "Installed, played, associated and removed without leftovers."
