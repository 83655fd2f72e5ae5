#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and checks it as the desktop and
# its tools see it: the desktop entry, the metainfo, the icons where the icon theme
# looks, the manual pages and the installed programs. Then starts the installed
# player on a file: it is heard, and the association it writes names it.
# Usage: check-install.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$(realpath "$1")"
source "$2/scripts/session.sh"
source "$2/tests/install/checks.sh"

work="$(mktemp -d "${TMPDIR:-/tmp}/jorvane-install.XXXXXX")"
prefix="$work/prefix"
player=""
recorder=""
cleanup() {
    stop_processes "$recorder" "$player"
    session_cleanup
    rm -rf "$work"
}
trap cleanup EXIT

# Nothing lands outside the prefix.
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/stage.log" ||
    fail "staged install failed: $(cat "$work/stage.log")"
outside="$(find "$work/stage" -mindepth 1 \( -type f -o -type l \) -not -path "$work/stage/usr/*")"
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
    { fail "install failed: $(cat "$work/install.log")"; exit 1; }
share="$prefix/share"

for program in jorvane jorvane-convert; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
done

# The icon theme looks for NxN/apps/NAME.png and scalable/apps/NAME.svg.
for size in 16 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x${size}/apps/jorvane.png"
    if [ ! -f "$png" ]; then
        fail "no $size px icon"
        continue
    fi
    read -r signature <<<"$(od -An -tx1 -N8 "$png" | tr -d ' ')"
    read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$(od -An -tu1 -j16 -N8 "$png")"
    width=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
    height=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
    [ "$signature" = 89504e470d0a1a0a ] && [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "$png is not a ${size}x$size PNG (${width}x$height)"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/jorvane.svg" 2>/dev/null ||
    fail "no scalable icon"

entry="$share/applications/jorvane.desktop"
report="$(desktop-file-validate "$entry" 2>&1)" && [ -z "$report" ] ||
    fail "desktop-file-validate: $report"
exec_program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
[ -x "$prefix/bin/$exec_program" ] || fail "Exec names '$exec_program', which is not installed"
grep -qx 'Icon=jorvane' "$entry" || fail "the entry's icon is not the theme's jorvane"
grep -qx 'MimeType=audio/mpeg;audio/mp3;audio/x-mp3;' "$entry" || fail "the entry's MIME types"

metainfo="$share/metainfo/jorvane.metainfo.xml"
report="$(appstreamcli validate --no-net "$metainfo" 2>&1)" ||
    fail "appstreamcli validate: $report"
for binary in $(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo"); do
    [ -x "$prefix/bin/$binary" ] || fail "the metainfo provides $binary, which is not installed"
done
launchable="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
[ -f "$share/applications/$launchable" ] || fail "the metainfo launches '$launchable'"

# The pages render without a warning, and the converter's page knows every option
# its --help names.
for page in jorvane jorvane-convert; do
    file="$share/man/man1/$page.1.gz"
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)"
    [ -f "$file" ] && [ -z "$warnings" ] || fail "man $page: ${warnings:-no page}"
done
help="$("$prefix/bin/jorvane-convert" --help)" || fail "installed jorvane-convert --help failed"
grep -q '^Usage: jorvane-convert' <<<"$help" || fail "jorvane-convert --help says: $help"
page="$(MANWIDTH=1000 man -l "$share/man/man1/jorvane-convert.1.gz" 2>/dev/null)"
for option in $(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -q -- "$option" <<<"$page" || fail "the jorvane-convert page lacks $option"
done

# The installed converter does real work.
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 6 sine 660 gain -3 2>/dev/null
"$prefix/bin/jorvane-convert" "$work/tone.wav" "$work/tone.mp3" 2>/dev/null &&
    [ -s "$work/tone.mp3" ] || fail "the installed jorvane-convert did not encode"

# The installed player plays the file it is given into a sound server of this test's
# own, whose sink is recorded. With its entry in XDG_DATA_DIRS, the user's entry and
# the stored command name the installed program.
start_private_pulse || fail "no sound server"
parec -d jorvane_null.monitor --file-format=wav "$work/heard.wav" &
recorder=$!
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_DIRS="$share" QT_QPA_PLATFORM=offscreen
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$prefix/bin/jorvane" "$work/tone.mp3" >"$work/player.log" 2>&1 &
player=$!

user_entry="$XDG_DATA_HOME/applications/jorvane.desktop"
registry="$XDG_CONFIG_HOME/jorvane/registry.sqlite3"
association_written() {
    [ -f "$user_entry" ] && grep -q jorvane.desktop "$XDG_CONFIG_HOME/mimeapps.list" 2>/dev/null &&
        [ -n "$(stored_command "$registry")" ]
}
if wait_for association_written; then
    [ "$(stored_command "$registry")" = "$prefix/bin/jorvane %1" ] ||
        fail "the stored command is '$(stored_command "$registry")'"
    grep -qx "Exec=$prefix/bin/jorvane %F" "$user_entry" &&
        grep -qx "TryExec=$prefix/bin/jorvane" "$user_entry" &&
        grep -qx 'GenericName=Audio Player' "$user_entry" && grep -qx 'Icon=jorvane' "$user_entry" ||
        fail "the user's entry is not the installed one naming the program: $(cat "$user_entry")"
    [ "$(xdg-mime query default audio/mpeg)" = jorvane.desktop ] ||
        fail "xdg-mime answers '$(xdg-mime query default audio/mpeg)'"
else
    fail "the installed player wrote no association; its output: $(cat "$work/player.log")"
fi
# Playing starts a second after the window shows.
sleep 4
stop_processes "$recorder"
recorder=""
heard="$(heard_tone "$work/heard.wav" 660)" ||
    fail "the installed player was not heard playing its file: $heard"

finish "The installed tree and the installed player are as they should be."
