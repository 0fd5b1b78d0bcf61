# Shared by scripts/run.sh and the user-level tests: a private X display, a clean-up of every
# process they start, and the run folder the program expects.
# Source it after setting build_dir.

artifacts="$build_dir/artifacts"
mkdir -p "$artifacts"
work=$(mktemp -d)
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}
cleanup() {
    stop_all
    rm -rf "$work"
}
trap cleanup EXIT

# Fails the test, with the end of every program log of this run.
fail() {
    echo "FAIL: $*"
    local log
    for log in "$work"/*/telvista.log; do
        [ -s "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    for log in "$work"/xvfb-*.log; do
        [ -s "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }
    done
    exit 1
}

# Starts Xvfb on a free display and sets display to its name. Without
# -noreset the server resets when its last client leaves (the readiness check
# below) and refuses connections for a moment, which a program started right
# then does not survive.
start_xvfb() {
    local n=90
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb-$n.log" 2>&1 &
    local server=$!
    pids+=($server)
    for _ in $(seq 50); do
        # A server that ended left the display to whoever holds it: not ours.
        kill -0 "$server" 2>/dev/null || fail "Xvfb :$n ended at start"
        xdpyinfo -display ":$n" >/dev/null 2>&1 && kill -0 "$server" 2>/dev/null && { display=":$n"; return 0; }
        sleep 0.1
    done
    fail "Xvfb :$n did not start"
}

# A run folder with the program's pictures and help page and private
# settings; the caller writes config.txt and settings into it.
prepare_run_dir() {
    local dir=$1
    mkdir -p "$dir/config/Corvanet" "$dir/runtime"
    chmod 700 "$dir/runtime"
    cp -r "$build_dir/Icons" "$build_dir/data" "$build_dir/Beschreibung_Telvista.html" "$dir/"
}

# Starts the program in a run folder on a display, always on loopback.
start_program() {
    local on_display=$1 dir=$2
    (cd "$dir" && DISPLAY=$on_display XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/runtime" \
        exec "$build_dir/telvista" -devip 127.0.0.2 -uip 127.0.0.1 >"$dir/telvista.log" 2>&1) &
    pids+=($!)
}

# The id of the visible main window, if there is one.
main_window() {
    DISPLAY=$1 xdotool search --onlyvisible --name '^Telvista 127\.0\.0\.2$' 2>/dev/null | head -n 1
}
