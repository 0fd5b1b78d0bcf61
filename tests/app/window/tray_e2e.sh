#!/usr/bin/env bash
# Runs the built program as a user would, under Xvfb: once with a tray host
# (window hidden at start, a click on the tray icon opens it, "Beenden" from
# the tray menu ends it with the window shown), once without one (window
# shown at start, closing it ends the program) and once with a tray host that
# comes up after the program (the icon docks, closing the window then keeps
# the program in the tray). Saves screenshots as artifacts, the about box's
# among them.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source "$(dirname "$0")/../../../scripts/desktop.sh"

# Run folder and "yes" or "no" for the balloon shown when the window closes to
# the tray.
write_config() {
    printf '[Configuration for Telvista]\ndevice_ip = 127.0.0.2\nudp_ip = 127.0.0.1\nbubble = %s\n[End]\n' "$2" \
        >"$1/config.txt"
    printf '[General]\nshow_history=true\nshow_details=true\nshow_gps=true\nshow_roaming=true\n' \
        >"$1/config/Corvanet/Telvista.conf"
}

wait_for_window() {
    for _ in $(seq 100); do
        [ -n "$(main_window "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

# Geometry "x y" of the program's icon docked in the tray host.
tray_icon_position() {
    DISPLAY=$1 xwininfo -root -tree | awk '/"telvista": \("telvista" "telvista"\)  22x22/ {
        split($NF, p, "+"); print p[2] + 11, p[3] + 11; exit }'
}

# Clicks the tray icon with mouse button $2. The position is read right
# before the click: the tray host may have moved the icon since it docked.
click_tray_icon() {
    local position x y
    position=$(tray_icon_position "$1")
    [ -n "$position" ] || return 1
    read -r x y <<<"$position"
    DISPLAY=$1 xdotool mousemove "$x" "$y" click "$2"
}

# The id of the tray menu while it is shown (a popup of the program's class
# that is neither the icon nor a titled window).
tray_menu() {
    local id
    for id in $(DISPLAY=$1 xwininfo -root -tree |
        awk '/"telvista": \("telvista" "telvista"\)/ && !/ 22x22/ { print $1 }'); do
        DISPLAY=$1 xwininfo -id "$id" | grep -q 'IsViewable' && { echo "$id"; return 0; }
    done
    return 1
}

wait_for_tray_menu() {
    for _ in $(seq 30); do
        tray_menu "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Closes window $2 as a window manager would when its close button is
# pressed: a WM_DELETE_WINDOW message (no window manager runs here).
close_window() {
    DISPLAY=$1 /usr/bin/python3 - "$2" <<'PYTHON'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
event = Event()
event.xclient.type = 33  # ClientMessage
event.xclient.window = int(sys.argv[1])
event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.xclient.format = 32
event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
if not x.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event)):
    sys.exit("the message was not sent")
x.XFlush(display)
x.XCloseDisplay(display)
PYTHON
}

# Starts the tray host on display $1 and waits until it is up.
start_tray_host() {
    DISPLAY=$1 trayer --edge top --align right --widthtype pixel --width 100 --height 24 >"$work/trayer.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        DISPLAY=$1 xdotool search --class trayer >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the tray host did not start"
}

# True once the program's icon sits in the tray host (within 30 seconds: a
# loaded machine can take a while to start both).
wait_for_docked_icon() {
    for _ in $(seq 300); do
        [ -n "$(tray_icon_position "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

# True once process $1 has ended (within about five seconds).
wait_for_exit() {
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

echo "== with a tray host"
start_xvfb
start_tray_host "$display"
sleep 0.3
prepare_run_dir "$work/tray"
write_config "$work/tray" yes
start_program "$display" "$work/tray"
program=${pids[-1]}

wait_for_docked_icon "$display" || fail "the tray icon did not dock"
echo "tray icon at $(tray_icon_position "$display")"
sleep 1
[ -z "$(main_window "$display")" ] || fail "the main window is visible at start although a tray exists"

# Clicks the tray icon with mouse button $1 and waits with $2 for what it
# opens. Under load the first click can miss the icon while the tray host
# still arranges it: one more try before giving up.
click_tray_until() {
    local button=$1 wait_for=$2 attempt
    for attempt in 1 2; do
        click_tray_icon "$display" "$button" && "$wait_for" "$display" && return 0
        echo "nothing opened after click $attempt with button $button"
    done
    return 1
}

click_tray_until 1 wait_for_window || fail "a click on the tray icon did not open the window"
sleep 0.5
DISPLAY=$display import -window root "$artifacts/window_from_tray.png"
DISPLAY=$display import -window "$(main_window "$display")" "$artifacts/main_window.png"
echo "window opened from the tray"

# "Beenden" from the tray menu while the window is shown: the last entry of
# the menu, reached with the arrow key. The window closing to the tray shows
# the balloon, which must not keep the program alive.
# Only opening the menu is tried twice: a second "Beenden" could succeed
# where the first failed, once the balloon is gone.
click_tray_until 3 wait_for_tray_menu || fail "a right click on the tray icon did not open its menu"
DISPLAY=$display xdotool key Up Return
wait_for_exit "$program" || fail "\"Beenden\" did not end the program while the window was shown"
grep -q '^df_path=' "$work/tray/config/Corvanet/Telvista.conf" || fail "the settings were not saved at Beenden"
echo "Beenden ended the program and saved the settings"

echo "== without a tray host"
start_xvfb
prepare_run_dir "$work/notray"
write_config "$work/notray" no
start_program "$display" "$work/notray"
program=${pids[-1]}
wait_for_window "$display" || fail "without a tray the window must show at start"
DISPLAY=$display import -window root "$artifacts/window_without_tray.png"
echo "window shown at start without a tray"
close_window "$display" "$(main_window "$display")"
wait_for_exit "$program" || fail "without a tray, closing the window did not end the program"
grep -q '^df_path=' "$work/notray/config/Corvanet/Telvista.conf" || fail "the settings were not saved at the close"
echo "closing the window without a tray ended the program"

echo "== a tray host that comes up after the program"
start_xvfb
prepare_run_dir "$work/late"
write_config "$work/late" no
start_program "$display" "$work/late"
program=${pids[-1]}
wait_for_window "$display" || fail "without a tray yet the window must show at start"
sleep 0.5
start_tray_host "$display"
wait_for_docked_icon "$display" || fail "the tray icon did not dock in a tray host that came up later"
echo "tray icon docked at $(tray_icon_position "$display")"
sleep 1
DISPLAY=$display import -window root "$artifacts/tray_after_program.png"
close_window "$display" "$(main_window "$display")"
sleep 1
kill -0 "$program" 2>/dev/null || fail "closing the window ended the program although a tray now exists"
[ -z "$(main_window "$display")" ] || fail "the window is still shown after closing it to the tray"
click_tray_until 1 wait_for_window || fail "a click on the icon in the later tray did not open the window"
echo "closing the window kept the program in the later tray"

echo "== the about box on the X server"
DISPLAY=$display QT_QPA_PLATFORM=xcb TELVISTA_ARTIFACTS="$artifacts" \
    "$build_dir/tests/tst_startup" about_box_enter_closes_it >"$work/about.log" 2>&1 ||
    { cat "$work/about.log"; fail "the about box did not close on Enter or clipped its texts"; }
[ -s "$artifacts/about_box.png" ] || fail "no picture of the about box"

echo "tray start-up as expected"
