#!/usr/bin/env bash
# The dead-reckoning panel and window, the position window, the gyro
# dialogs and the WLAN panel against the simulator (loopback only), and the
# connection options dialog and the main window in demo mode, drawn on a real X server: the pictures land in
# the build's artifacts folder.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source "$(dirname "$0")/../../../scripts/desktop.sh"
start_xvfb

DISPLAY=$display QT_QPA_PLATFORM=xcb TELVISTA_ARTIFACTS="$artifacts" \
    "$build_dir/tests/tst_control_sim" screenshots
DISPLAY=$display QT_QPA_PLATFORM=xcb TELVISTA_ARTIFACTS="$artifacts" \
    "$build_dir/tests/tst_wlan_sim" screenshot
DISPLAY=$display QT_QPA_PLATFORM=xcb TELVISTA_ARTIFACTS="$artifacts" \
    "$build_dir/tests/tst_acceptance_sim" end_to_end_over_tcp
DISPLAY=$display QT_QPA_PLATFORM=xcb TELVISTA_ARTIFACTS="$artifacts" \
    "$build_dir/tests/tst_connection_dialog" screenshot
DISPLAY=$display QT_QPA_PLATFORM=xcb TELVISTA_ARTIFACTS="$artifacts" \
    "$build_dir/tests/tst_demo" screenshot
DISPLAY=$display QT_QPA_PLATFORM=xcb TELVISTA_ARTIFACTS="$artifacts" \
    "$build_dir/tests/tst_track_window" screenshot
for picture in main_window_dead_reckoning dead_reckoning_window position_window calibration_result \
    gyro_confirmation wlan_panel acceptance_report connection_dialog demo_mode track_window; do
    [ -s "$artifacts/$picture.png" ] || fail "no picture $picture.png"
done
echo "pictures in $artifacts"
