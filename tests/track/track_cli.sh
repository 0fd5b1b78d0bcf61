#!/usr/bin/env bash
# telvista-track on a receive log: GPX to standard output, KML and CSV to
# files, the summary; a damaged and cut log gives the readable points and one
# line about the rest; a missing log ends with status 1.
# Usage: track_cli.sh TELVISTA_TRACK LOG
set -uo pipefail
program=$1
log=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$tmp" || exit 1  # no config.txt here: the default thresholds

"$program" "$log" --gpx - --kml drive.kml --csv drive.csv >out.gpx 2>err.txt \
    || fail "status $? for an intact log: $(cat err.txt)"
[ ! -s err.txt ] || fail "an intact log gives: $(cat err.txt)"
"$program" "$log" --summary >out.txt 2>err.txt || fail "status $? for the summary: $(cat err.txt)"
points=$(sed -n 's/^Punkte: //p' out.txt)
[ -n "$points" ] && [ "$points" -gt 10 ] || fail "no point count in the summary: $(cat out.txt)"
grep -q '^Längste Strecke ohne Netz: ' out.txt || fail "summary without the stretch without network"
[ "$(grep -c '<trkpt ' out.gpx)" -eq "$points" ] || fail "GPX on standard output has not $points points"
python3 - "$points" <<'PY' || fail "KML or CSV do not hold the points"
import csv, sys, xml.etree.ElementTree as ET
points = int(sys.argv[1])
with open("drive.csv", newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
assert len(rows) == points + 1, (len(rows), points)
kml = ET.parse("drive.kml").getroot()
assert kml.tag.endswith("kml")
assert any(e.tag.endswith("LineString") for e in kml.iter())
PY

# A line of garbage, a sentence with a wrong checksum, and a cut last line.
{
    head -n 40 "$log"
    echo "garbage without a time stamp"
    echo "05.03.2026 09:03:10 \$GPGGA,broken*00"
    sed -n '41,$p' "$log"
    echo -n "05.03.2026 09:10:00 \$GPGGA,091000.00,4741."
} >damaged.log
"$program" damaged.log --csv damaged.csv >out.txt 2>err.txt || fail "status $? for a damaged log"
[ "$(wc -l <err.txt)" -eq 1 ] || fail "not one line about the damage: $(cat err.txt)"
grep -q 'nicht lesbar' err.txt && grep -q 'abgeschnitten' err.txt || fail "the line says: $(cat err.txt)"
[ "$(($(wc -l <damaged.csv) - 1))" -eq "$points" ] || fail "the damaged log lost readable points"

# A target that is no regular file is left as it is, with status 1 and a
# line naming it: a FIFO, and as root a character device (made here, never
# one under /dev).
mkfifo pipe.gpx
targets=(pipe.gpx)
if [ "$(id -u)" -eq 0 ] && mknod full.gpx c 1 7 2>/dev/null; then
    targets+=(full.gpx)
fi
for target in "${targets[@]}"; do
    type_before=$(stat -c %F "$target")
    "$program" "$log" --gpx "$target" >out.txt 2>err.txt
    status=$?
    [ "$status" -eq 1 ] || fail "status $status for --gpx $target ($type_before)"
    grep -q "$target kann nicht geschrieben werden" err.txt || fail "--gpx $target: $(cat err.txt)"
    [ "$(stat -c %F "$target")" = "$type_before" ] || fail "$target was replaced by a $(stat -c %F "$target")"
done

# Calls that cannot give what was asked for: a message naming the option or
# the file, and a status that is not 0.
: >empty.log
echo "nothing of a receive log here" >other.log
expect_failure() {  # expected-status expected-text arguments...
    local want=$1 text=$2
    shift 2
    "$program" "$@" >out.txt 2>err.txt
    local status=$?
    [ "$status" -eq "$want" ] || fail "status $status (not $want) for: $*"
    grep -qF -- "$text" err.txt || fail "for: $* the message is: $(cat err.txt)"
}
expect_failure 1 "--config: missing.txt" "$log" --config missing.txt
expect_failure 2 "--gpx, --summary" "$log" --gpx - --summary
expect_failure 2 "--gpx, --kml" "$log" --gpx - --kml -
expect_failure 2 "--kml ohne Datei" "$log" --kml
expect_failure 2 "unbekannte Option --xml" "$log" --xml x.xml
expect_failure 2 "--tz: unbekannte Zeitzone Mars/Olympus" "$log" --tz Mars/Olympus
expect_failure 1 "empty.log" empty.log --gpx empty.gpx
expect_failure 1 "other.log" other.log
[ ! -e empty.gpx ] || fail "a log without a log line gave a GPX file"

"$program" --version >out.txt 2>err.txt || fail "--version: status $?"
grep -qE '^telvista-track [0-9]+\.[0-9]+' out.txt || fail "--version says: $(cat out.txt)"
"$program" "$log" >out.txt 2>err.txt || fail "no output asked for: status $?"
grep -q '^Punkte: ' out.txt || fail "without an output asked for, no summary: $(cat out.txt)"

# Standard output on a full disk (a full device made here, as root only).
if [ "$(id -u)" -eq 0 ] && mknod full c 1 7 2>/dev/null; then
    "$program" "$log" --summary >full 2>err.txt
    status=$?
    [ "$status" -eq 1 ] || fail "status $status for a summary to a full disk"
    grep -q "Standardausgabe" err.txt || fail "full disk: $(cat err.txt)"
    "$program" "$log" --csv - >full 2>err.txt
    [ $? -eq 1 ] || fail "a CSV to a full disk is reported as written"
fi

"$program" missing.log --summary >out.txt 2>err.txt
status=$?
[ "$status" -eq 1 ] || fail "status $status for a missing log"
[ "$(wc -l <err.txt)" -eq 1 ] && grep -q 'missing.log' err.txt || fail "missing log: $(cat err.txt)"
echo "PASS"
