# shellcheck shell=bash
# Sourced by the installation checks: what they ask of an installed player, and how
# they count failures and end what they started.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Ends with the failures counted, or with the success message given.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1"
}

# Stops the processes given (empty ones are skipped) and waits for them.
stop_processes() {
    local pid
    for pid in "$@"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
}

# The command stored for opening MP3 files in the registry file given, or nothing.
stored_command() {
    sqlite3 "$1" "SELECT rtrim(CAST(v.data AS TEXT), char(0)) FROM value v
        JOIN key c ON c.id = v.key AND c.name = 'command' AND v.name = ''
        JOIN key o ON o.id = c.parent AND o.name = 'open'
        JOIN key s ON s.id = o.parent AND s.name = 'shell'
        JOIN key m ON m.id = s.parent AND m.name = 'Mp3C'" 2>/dev/null
}

# Succeeds when the recording given holds a clear tone within 20 Hz of the frequency
# given; else says what it holds.
heard_tone() {
    local stat rms frequency
    stat="$(sox "$1" -n remix - stat 2>&1)"
    rms="$(awk '/RMS +amplitude/ { print $3 }' <<<"$stat")"
    frequency="$(awk '/Rough +frequency/ { print $3 }' <<<"$stat")"
    awk -v r="${rms:-0}" -v f="${frequency:-0}" -v want="$2" \
        'BEGIN { exit !(r > 0.1 && f > want - 20 && f < want + 20) }' && return 0
    echo "RMS ${rms:-?}, ${frequency:-?} Hz"
    return 1
}

# Waits up to 30 seconds for a command to succeed.
wait_for() {
    local _
    for _ in $(seq 1 150); do
        if "$@"; then
            return 0
        fi
        sleep 0.2
    done
    return 1
}
