#!/usr/bin/env bash
# telvista-track on a receive log: GPX to standard output, KML and CSV to
# files, the summary; a damaged and cut log gives the readable points and one
# line about the rest; a missing log ends with status 1.
# Usage: track_cli.sh TELVISTA_TRACK LOG MANUAL_PAGE
set -uo pipefail
program=$1
log=$2
manual=$3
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

# The GeoPackage holds every point with its values (as GDAL reads it) and
# the route; it cannot go to standard output.
if command -v ogrinfo >/dev/null; then
    "$program" "$log" --gpkg drive.gpkg 2>err.txt || fail "status $? for --gpkg: $(cat err.txt)"
    ogrinfo -ro -al -q drive.gpkg >gpkg.txt 2>err.txt || fail "ogrinfo cannot read the GeoPackage: $(cat err.txt)"
    python3 - <<'PY' || fail "the GeoPackage differs from the CSV"
import csv, re
with open("drive.csv", newline="", encoding="utf-8") as f:
    rows = list(csv.DictReader(f))
text = open("gpkg.txt", encoding="utf-8").read()
layers = re.split(r"\nLayer name: ", "\n" + text)
points = next(l for l in layers if l.startswith("punkte"))
route = next(l for l in layers if l.startswith("strecke"))
features = re.split(r"\n\s*OGRFeature\(punkte\):\d+\n", points)[1:]
assert len(features) == len(rows), (len(features), len(rows))
for row, feature in zip(rows, features):
    fields = dict(re.findall(r"^\s*(\w+) \(\w+(?:\(\w+\))?\) = (.*)$", feature, re.M))
    lon, lat = map(float, re.search(r"POINT \(([-\d.]+) ([-\d.]+)\)", feature).groups())
    assert abs(lat - float(row["breite"])) < 1e-7 and abs(lon - float(row["laenge"])) < 1e-7, (row, feature)
    for name in ("hoehe_m", "satelliten", "hdop", "pegel_dbm", "pegelstufe", "netz", "betreiber", "roaming",
                 "verbindung", "bytes_gesendet", "bytes_empfangen", "signalklasse", "geschwindigkeit_kmh",
                 "kurs_grad", "temperatur_c", "spannung_v"):
        want = row[name]
        got = fields.get(name, "(null)")
        if want == "":
            assert got == "(null)", (name, want, got)
        elif re.fullmatch(r"-?\d+(\.\d+)?", want):
            assert abs(float(got) - float(want)) < 1e-6, (name, want, got)
        else:
            assert got == want, (name, want, got)
    got = fields["zeit_utc"].replace("/", "-").replace(" ", "T").replace("+00", "")
    got += "" if "." in got else ".000"
    assert got == row["zeit_utc"].rstrip("Z"), (fields["zeit_utc"], row["zeit_utc"])
assert "LINESTRING" in route and "signalklasse" in route, "no route"
PY
fi
expect_status() {  # status arguments...
    local want=$1
    shift
    "$program" "$@" >out.txt 2>err.txt
    [ $? -eq "$want" ] || fail "status not $want for: $* ($(cat err.txt))"
}
expect_status 2 "$log" --gpkg -
grep -q -- "--gpkg: GeoPackage geht nicht auf die Standardausgabe" err.txt || fail "--gpkg -: $(cat err.txt)"

# Every format of the program has its option in the usage and the manual page.
"$program" --help >help.txt || fail "--help: status $?"
formats=$(sed -n 's/^  --\([a-z]*\) DATEI .*/\1/p' help.txt | grep -v config)
[ -n "$formats" ] || fail "--help names no format: $(cat help.txt)"
for format in $formats; do
    grep -q "^\.BI \\\\-\\\\-$format " "$manual" || fail "the manual page lacks --$format"
done

# A log longer than a day is read whole: every fix a point, the summary from
# the first fix to the last, nothing cut.
python3 - <<'PY' >long.log
import functools
def nmea(body):
    checksum = functools.reduce(lambda a, c: a ^ ord(c), body, 0)
    return "$%s*%02X" % (body, checksum)
import datetime
start = datetime.datetime(2026, 3, 5, 6, 0, 0)
for second in range(26 * 3600):
    t = start + datetime.timedelta(seconds=second)
    lat = 4741.0 + second * 0.0001
    print(t.strftime("%d.%m.%Y %H:%M:%S"),
          nmea("GPGGA,%s.00,%.4f,N,00930.0000,E,1,08,0.9,400.0,M,48.0,M,," % (t.strftime("%H%M%S"), lat)))
PY
TZ=UTC "$program" long.log --summary >out.txt 2>err.txt || fail "status $? for a 26-hour log: $(cat err.txt)"
[ ! -s err.txt ] || fail "a 26-hour log gives: $(cat err.txt)"
grep -q '^Punkte: 93600$' out.txt || fail "not every fix of a 26-hour log: $(grep Punkte out.txt)"
grep -q '^Beginn: 05.03.2026 06:00:00$' out.txt || fail "the summary of a 26-hour log: $(grep Beginn out.txt)"
grep -q '^Dauer: 25:59:59$' out.txt || fail "the duration of a 26-hour log: $(grep Dauer out.txt)"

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
