# Sourced by run.sh and test.sh: starts and stops a private sound server and a
# virtual display. Each start registers its own stop; call session_cleanup on exit.

SESSION_DIR=""
SESSION_PIDS=()

session_tmpdir() {
    if [ -z "$SESSION_DIR" ]; then
        SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/jorvane-session.XXXXXX")"
        chmod 700 "$SESSION_DIR"
    fi
}

session_cleanup() {
    local pid
    for pid in "${SESSION_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${SESSION_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    SESSION_PIDS=()
    if [ -n "$SESSION_DIR" ]; then
        rm -rf "$SESSION_DIR"
        SESSION_DIR=""
    fi
}

# Runs the command until it succeeds, for up to 10 s; when it never does, says which
# private service did not start and shows its log.
started_within_10s() {
    local what="$1" log="$2" i
    shift 2
    for i in $(seq 1 100); do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
    done
    echo "The private $what did not start; its log:" >&2
    cat "$log" >&2 2>/dev/null || true
    return 1
}

# Starts a PulseAudio daemon with one null sink ("jorvane_null") on its own socket,
# with anonymous access, and points PULSE_SERVER at it. Fails when it does not answer.
start_private_pulse() {
    session_tmpdir
    local dir="$SESSION_DIR/pulse"
    mkdir -p "$dir/home"
    PULSE_RUNTIME_PATH="$dir" HOME="$dir/home" pulseaudio -n --daemonize=no \
        --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$dir/log" \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        --load="module-null-sink sink_name=jorvane_null rate=44100 channels=2" &
    SESSION_PIDS+=($!)
    export PULSE_SERVER="unix:$dir/native"
    started_within_10s "sound server" "$dir/log" pactl info
    # From here on a test that finds no sound server fails instead of skipping.
    export JORVANE_SOUND_SERVER_REQUIRED=1
}

# Starts a private D-Bus session bus and points DBUS_SESSION_BUS_ADDRESS at it, so that
# the media-control tests never meet the user's own players.
start_private_bus() {
    session_tmpdir
    local address="unix:path=$SESSION_DIR/bus"
    dbus-daemon --session --nofork --nopidfile --address="$address" \
        >"$SESSION_DIR/bus.log" 2>&1 &
    SESSION_PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS="$address"
    started_within_10s "session bus" "$SESSION_DIR/bus.log" test -S "$SESSION_DIR/bus"
}

sound_server_answers() {
    timeout 5 pactl info >/dev/null 2>&1
}

# Starts Xvfb on a free display number with a small window manager that has a tray.
start_virtual_display() {
    session_tmpdir
    local n
    for n in $(seq 90 140); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            break
        fi
    done
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$SESSION_DIR/xvfb.log" 2>&1 &
    SESSION_PIDS+=($!)
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
        if [ -e "/tmp/.X11-unix/X$n" ]; then
            break
        fi
        sleep 0.1
    done
    if command -v icewm >/dev/null 2>&1; then
        icewm >"$SESSION_DIR/icewm.log" 2>&1 &
        SESSION_PIDS+=($!)
    fi
}

# Configures and builds one build tree. CMake's automoc can keep a stale list of
# headers in a tree built before files were added by a merge; when the build fails,
# its generated moc folders are dropped and the build is tried once more.
build_tree() {
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    if ! cmake --build "$dir" -j "$(nproc)"; then
        echo "Build failed; regenerating the moc files of $dir and building again."
        find "$dir" -maxdepth 3 -type d -name '*_autogen' -prune -exec rm -rf {} +
        cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
        cmake --build "$dir" -j "$(nproc)"
    fi
}
