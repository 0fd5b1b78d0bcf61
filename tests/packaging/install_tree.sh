#!/usr/bin/env bash
# `cmake --install` of the build tree into a temporary prefix: the program,
# its desktop entry, icons, AppStream data, manual page, example
# configuration and run-time pictures land where a Linux desktop expects
# them, and the standard checkers accept them.
# Usage: install_tree.sh BUILD_DIR
set -uo pipefail
build_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$tmp/usr
cmake --install "$build_dir" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install"; }

id=de.corvanet.telvista
expected=(
    bin/telvista
    bin/telvista-track
    share/applications/$id.desktop
    share/metainfo/$id.metainfo.xml
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/telvista.1.gz
    share/man/man1/telvista-track.1.gz
    share/doc/telvista/copyright
    share/doc/telvista/examples/config.txt
    lib/sysctl.d/60-telvista.conf
    share/telvista/Beschreibung_Telvista.html
    share/telvista/Telvista_demo_log.txt
    share/telvista/Icons/AppIcon.ico
    share/telvista/Icons/Icon0.png
    share/telvista/Icons/Icon5.png
    share/telvista/data/Pfeilup_3.png
    share/telvista/data/arlage4.png
    share/telvista/data/corvanet_logo.png
)
for size in 48 64 128 256; do expected+=("share/icons/hicolor/${size}x$size/apps/$id.png"); done
for file in "${expected[@]}"; do
    [ -s "$prefix/$file" ] || fail "missing: $file"
done
[ -x "$prefix/bin/telvista" ] || fail "bin/telvista is not executable"
[ -x "$prefix/bin/telvista-track" ] || fail "bin/telvista-track is not executable"
for size in 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/$id.png" | grep -q "PNG image data, $size x $size" \
        || fail "the ${size}px icon is not a ${size}x$size PNG"
done
# Only the package carries the Debian changelog; test data stays out.
[ ! -e "$prefix/share/doc/telvista/changelog.Debian.gz" ] || fail "plain install has the Debian changelog"
! find "$prefix" -name '*.chk' -o -name 'nmea' | grep -q . || fail "test data installed"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Exec=telvista" "$prefix/share/applications/$id.desktop" || fail "desktop entry does not start telvista"

# The manual page renders without a warning and names every option.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/telvista.1.gz" 2>&1 >"$tmp/man.txt")
[ -z "$warnings" ] || fail "man warns: $warnings"
for option in -di -uip -uport -devip -tport -sport -baud -snmp -demo --help --version config.txt; do
    grep -qe "$option" "$tmp/man.txt" || fail "the manual page does not name $option"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/telvista-track.1.gz" 2>&1 >"$tmp/man-track.txt")
[ -z "$warnings" ] || fail "man warns about telvista-track.1: $warnings"
for option in --gpx --kml --csv --summary --config; do
    grep -qe "$option" "$tmp/man-track.txt" || fail "the manual page of telvista-track does not name $option"
done

# The example configuration is a loopback one.
grep -q '^device_ip = 127\.0\.0\.2 ' "$prefix/share/doc/telvista/examples/config.txt" || fail "example device_ip"
grep -q '^udp_ip = 127\.0\.0\.1 ' "$prefix/share/doc/telvista/examples/config.txt" || fail "example udp_ip"
echo "PASS"
