#!/usr/bin/env bash
# `cmake --install` of the build tree into a temporary prefix: the programs,
# the desktop entry, icons, AppStream data, manual pages and example
# configuration land where a Linux desktop expects them, the standard
# checkers accept them, and the README's install recipe and table and the
# manual page say what really happens.
# Usage: install_tree.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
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
# Only the package carries the Debian changelog; test data stays out. The
# pictures and help page are built into the program, and the machine's
# kernel settings are not the program's to change.
[ ! -e "$prefix/share/doc/telvista/changelog.Debian.gz" ] || fail "plain install has the Debian changelog"
! find "$prefix" -name '*.chk' -o -name 'nmea' | grep -q . || fail "test data installed"
[ ! -e "$prefix/share/telvista" ] || fail "share/telvista installed, which the program never reads"
sysctl=$(find "$prefix" -path '*sysctl*' -printf '%P ')
[ -z "$sysctl" ] || fail "kernel settings installed: $sysctl"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -qx "Exec=telvista" "$prefix/share/applications/$id.desktop" || fail "desktop entry does not start telvista"
for program in "$prefix"/bin/*; do
    grep -q "<binary>$(basename "$program")</binary>" "$prefix/share/metainfo/$id.metainfo.xml" \
        || fail "the AppStream data does not name bin/$(basename "$program")"
done

# The README's install table has a row for everything installed and no row
# for anything that is not. A row is a path under the prefix, a folder when
# it ends in "/", with {a,b} for alternatives.
readme=$source_dir/README.md
sed -n '/^## Installing/,/^## /p' "$readme" | sed -n 's/^| `\([^`]*\)` |.*/\1/p' >"$tmp/rows"
[ -s "$tmp/rows" ] || fail "no install table in the README"
patterns=()
while read -r row; do
    pattern=$(sed -e 's/[.]/\\./g' -e 's/{/(/g' -e 's/}/)/g' -e 's/,/|/g' <<<"$row")
    [[ "$row" == */ ]] && pattern="$pattern.+"
    patterns+=("^($pattern)\$")
    matches=$( (cd "$prefix" && find . -type f -printf '%P\n') | grep -Ec "^($pattern)\$")
    [ "$matches" -gt 0 ] || fail "the README lists $row, which is not installed"
done <"$tmp/rows"
while read -r file; do
    listed=no
    for pattern in "${patterns[@]}"; do grep -Eq "$pattern" <<<"$file" && listed=yes && break; done
    [ "$listed" = yes ] || fail "$file is installed, but the README's table does not list it"
done < <(cd "$prefix" && find . -type f -printf '%P\n')

# The README's recipe builds everything the install takes from the build
# tree, so it also works on a fresh clone, where nothing else is built.
targets=$(sed -n '/^## Installing/,/^## /p' "$readme" | sed -n 's/^ *cmake --build [^ ]* --target \([^#]*\).*/\1/p')
[ -n "$targets" ] || fail "the README's install recipe builds no named target"
if [ -f "$build_dir/build.ninja" ]; then
    binary_dir=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$build_dir/CMakeCache.txt")
    # Everything those targets depend on, as the nodes of ninja's graph.
    # shellcheck disable=SC2086  # the targets are words
    ninja -C "$build_dir" -t graph $targets 2>"$tmp/ninja.log" >"$tmp/graph" || { cat "$tmp/ninja.log"; fail "ninja -t graph $targets"; }
    grep -o 'label="[^"]*"' "$tmp/graph" | sed -e 's/^label="//' -e 's/"$//' >"$tmp/made"
    # file(INSTALL ... FILES "path" ...) may span lines.
    find "$build_dir" -name cmake_install.cmake -not -path '*/_CPack_Packages/*' -exec grep -hozP 'file\(INSTALL[^)]*\)' {} + |
        tr '\0' '\n' | grep -o '"[^"]*"' | tr -d '"' | grep -F "$binary_dir/" | sed "s|^$binary_dir/||" | sort -u >"$tmp/taken"
    [ -s "$tmp/taken" ] || fail "no installed file found in the build tree's install rules"
    while read -r file; do
        grep -qxF "$file" "$tmp/made" || fail "the README's recipe (--target $targets) does not build $file, which the install takes"
    done <"$tmp/taken"
else
    echo "not a Ninja build tree: what the README's recipe builds is not checked"
fi

# The manual pages render without a warning, and name every option and
# everything the program reads.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/telvista.1.gz" 2>&1 >"$tmp/man.txt")
[ -z "$warnings" ] || fail "man warns: $warnings"
for option in -di -uip -uport -devip -tport -sport -baud -snmp -demo --help --version config.txt \
    '~/.config/telvista/' '$XDG_CONFIG_HOME/telvista/' '/etc/xdg/telvista/' '$XDG_CONFIG_DIRS'; do
    grep -qF -e "$option" "$tmp/man.txt" || fail "the manual page does not name $option"
done
sed -n '/^SIEHE AUCH/,$p' "$tmp/man.txt" | grep -qF 'telvista-track(1)' || fail "the manual page does not refer to telvista-track(1)"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$prefix/share/man/man1/telvista-track.1.gz" 2>&1 >"$tmp/man-track.txt")
[ -z "$warnings" ] || fail "man warns about telvista-track.1: $warnings"
for option in --gpx --kml --csv --summary --config; do
    grep -qe "$option" "$tmp/man-track.txt" || fail "the manual page of telvista-track does not name $option"
done

# The menu entries, windows and buttons the manual page names are the ones
# the forms have: "menu > entry" for an entry of a menu.
LC_ALL=C.UTF-8 MANWIDTH=2000 man -E UTF-8 -l "$prefix/share/man/man1/telvista.1.gz" 2>/dev/null | tr -s ' ' >"$tmp/man-wide.txt"
ui_text() {
    python3 - "$source_dir/$1" "$2" <<'PY'
import sys
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
name = sys.argv[2]
def prop(element, key):
    found = element.find(f"property[@name='{key}']/string")
    return found.text if found is not None else None
element = next(e for e in root.iter() if e.get("name") == name and e.tag in ("widget", "action"))
text = prop(element, "text") or prop(element, "windowTitle")
menu = next((m for m in root.iter("widget")
             if m.get("class") == "QMenu" and m.find(f"addaction[@name='{name}']") is not None), None)
print(f"{prop(menu, 'title')} > {text}" if menu is not None else text)
PY
}
while read -r form name; do
    text=$(ui_text "$form" "$name") || fail "no $name in $form"
    grep -qF -e "$text" "$tmp/man-wide.txt" || fail "the manual page does not name \"$text\" ($name in $form)"
done <<'FORMS'
app/window/forms/telvista.ui actionSpeichern
app/window/forms/telvista.ui actionDemo
app/window/forms/telvista.ui actionFahrtaufzeichnung
app/window/forms/telvista.ui actionAbnahmetest
track/window/forms/trackwindow.ui TrackWindow
track/window/forms/trackwindow.ui track_export
acceptance/window/forms/acwindow.ui AcWindow
acceptance/window/forms/acwindow.ui ac_pdf
FORMS

# The example configuration is a loopback one.
grep -q '^device_ip = 127\.0\.0\.2 ' "$prefix/share/doc/telvista/examples/config.txt" || fail "example device_ip"
grep -q '^udp_ip = 127\.0\.0\.1 ' "$prefix/share/doc/telvista/examples/config.txt" || fail "example udp_ip"
echo "PASS"
