#!/usr/bin/env python3
"""The sample drive's GPX and KML read back by gpsbabel, its KML and
GeoPackage by GDAL's ogrinfo, and its CSV by Python's csv module: every point
where it was, every segment with its fields, every row as it was."""

import csv
import datetime
import io
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

SAMPLE = sys.argv.pop(1) if len(sys.argv) > 1 else None
GAP_MS = 5000
TOLERANCE = 1e-6


def iso(ms):
    at = datetime.datetime.fromtimestamp(ms / 1000, datetime.timezone.utc)
    return at.strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (ms % 1000)


def unicsv(args, path):
    out = subprocess.run(["gpsbabel"] + args + ["-f", path, "-o", "unicsv,utc=0", "-F", "-"],
                         check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


def coordinates(rows):
    return [(float(r["Latitude"]), float(r["Longitude"])) for r in rows]


def ogr_features(path):
    """The features ogrinfo reads from a file: their fields by name, and
    the number of points of their geometry."""
    out = subprocess.run(["ogrinfo", "-ro", "-al", "-q", path], check=True, capture_output=True,
                         text=True).stdout
    features = []
    for line in out.splitlines():
        if line.startswith("OGRFeature("):
            features.append({"fields": {}, "points": None, "layer": line[len("OGRFeature("):line.index(")")]})
            continue
        field = re.match(r"  (\w+) \(\w+\) = (.*)$", line)
        geometry = re.match(r"  (POINT|LINESTRING) \((.*)\)$", line)
        if features and field:
            features[-1]["fields"][field.group(1)] = field.group(2)
        elif features and geometry:
            places = [tuple(map(float, xy.split())) for xy in geometry.group(2).split(",")]
            features[-1]["points"] = len(places)
            features[-1]["places"] = places
    return features


class Readers(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        subprocess.run([SAMPLE, cls.dir.name], check=True)
        cls.base = os.path.join(cls.dir.name, "fahrt")
        with open(cls.base + ".json", encoding="utf-8") as f:
            cls.points = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def assert_same_places(self, got, expected):
        self.assertEqual(len(got), len(expected))
        for i, ((lat, lon), p) in enumerate(zip(got, expected)):
            self.assertLessEqual(abs(lat - p["lat"]), TOLERANCE, "latitude of point %d" % i)
            self.assertLessEqual(abs(lon - p["lon"]), TOLERANCE, "longitude of point %d" % i)

    def test_gpx(self):
        rows = unicsv(["-t", "-i", "gpx"], self.base + ".gpx")
        self.assert_same_places(coordinates(rows), self.points)
        for row, p in zip(rows, self.points):
            self.assertEqual(row["Date"].replace("/", "-") + "T" + row["Time"] + "Z", iso(int(p["time_ms"])))
            if p["ele"] is None:
                self.assertEqual(row["Altitude"], "")
            else:
                self.assertAlmostEqual(float(row["Altitude"]), p["ele"], delta=0.051)
            self.assertEqual(row["Satellites"], str(p["sat"]) if p["sat"] >= 0 else "")

    def gap_before(self, i):
        return i == 0 or self.points[i]["time_ms"] - self.points[i - 1]["time_ms"] > GAP_MS

    def gap_after(self, i):
        return i + 1 == len(self.points) or self.gap_before(i + 1)

    def test_kml(self):
        # Lines join where the class, the network or roaming changes, so a
        # point at a change ends one line and starts the next. A point alone
        # between two gaps is a placemark of its own, and so is one that
        # changes right before a gap (the line before it ends on it too).
        def changes(i):
            return any(self.points[i][key] != self.points[i - 1][key] for key in ("class", "mode", "roaming"))

        def lone(i):
            return self.gap_before(i) and self.gap_after(i)

        def placemark(i):
            return (self.gap_before(i) or changes(i)) and self.gap_after(i)

        on_lines = [p for i, p in enumerate(self.points) if not lone(i)]
        marks = [p for i, p in enumerate(self.points) if placemark(i)]
        self.assertTrue(any(lone(i) for i in range(len(self.points))), "the sample has a point alone between gaps")
        lines = coordinates(unicsv(["-t", "-i", "kml"], self.base + ".kml"))
        collapsed = [c for i, c in enumerate(lines) if i == 0 or c != lines[i - 1]]
        self.assertGreater(len(lines), len(collapsed), "lines are joined at changes")
        self.assert_same_places(collapsed, on_lines)
        self.assert_same_places(coordinates(unicsv(["-w", "-i", "kml"], self.base + ".kml")), marks)

    def test_kml_fields(self):
        # GIS tools see each segment's fields and time: the points from its
        # begin to its end are its geometry, and all but a joined last one
        # (the next segment's first) are of its class.
        features = ogr_features(self.base + ".kml")
        self.assertGreater(len(features), 10)
        classes = set()
        for n, feature in enumerate(features):
            fields = feature["fields"]
            for name in ("signalklasse", "pegel_min_dbm", "pegel_max_dbm", "netz", "betreiber", "roaming",
                         "beginn", "ende"):
                self.assertIn(name, fields, "feature %d" % n)
            for name, value in (("begin", fields["beginn"]), ("end", fields["ende"])):
                # The TimeSpan as a date field, "2026/03/01 09:05:07.250+00".
                self.assertEqual(fields.get(name), value[:-1].replace("-", "/", 2).replace("T", " ") + "+00")
            inside = [p for p in self.points if fields["beginn"] <= iso(int(p["time_ms"])) <= fields["ende"]]
            self.assertEqual(feature["points"], len(inside), "feature %d" % n)
            own = inside if len(inside) == 1 else inside[:-1]
            self.assertEqual({p["class"] for p in own}, {fields["signalklasse"]}, "feature %d" % n)
            classes.add(fields["signalklasse"])
        self.assertIn("kein Netz", classes)

    def test_csv(self):
        with open(self.base + ".csv", encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f))
        header, rows = rows[0], rows[1:]
        # Columns keep their places; new ones come at the end.
        self.assertEqual(header, ["zeit_utc", "breite", "laenge", "hoehe_m", "fix", "satelliten", "hdop",
                                  "pegel_dbm", "pegelstufe", "netz", "betreiber", "roaming", "verbindung",
                                  "bytes_gesendet", "bytes_empfangen", "signalklasse", "geschwindigkeit_kmh",
                                  "kurs_grad", "temperatur_c", "spannung_v"])
        self.assertEqual(len(rows), len(self.points))
        self.assertTrue(any("\n" in p["operator"] and "," in p["operator"] and '"' in p["operator"]
                            for p in self.points))
        roaming = {0: "", 1: "nein", 2: "ja"}

        for row, p in zip(rows, self.points):
            self.assertEqual(len(row), len(header))
            expected = [
                iso(int(p["time_ms"])), None, None, None, str(p["fix"]),
                str(p["sat"]) if p["sat"] >= 0 else "", None,
                str(p["level_dbm"]) if p["has_level"] else "", None,
                p["mode"], p["operator"], roaming[p["roaming"]], p["connection"],
                str(int(p["sent"])) if p["sent"] >= 0 else "",
                str(int(p["received"])) if p["received"] >= 0 else "",
                p["class"],
            ]
            for i, value in enumerate(expected):
                if value is not None:
                    self.assertEqual(row[i], value, "%s of %s" % (header[i], row[0]))
            for column, key, decimals in ((3, "ele", 1), (6, "hdop", 2), (16, "speed_kmh", 1), (17, "course_deg", 1),
                                          (18, "temp_c", 0), (19, "supply_v", 1)):
                if p[key] is None:
                    self.assertEqual(row[column], "")
                else:
                    self.assertEqual(len((row[column] + ".").split(".")[1]), decimals)
                    self.assertLessEqual(abs(float(row[column]) - p[key]), 0.5 * 10 ** -decimals + 1e-9)
            self.assertLessEqual(abs(float(row[1]) - p["lat"]), TOLERANCE)
            self.assertLessEqual(abs(float(row[2]) - p["lon"]), TOLERANCE)
            self.assertEqual(row[8] == "", not p["has_level"] or not -150 < p["level_dbm"] <= -10)

    def test_geopackage(self):
        # Every point with every value, as GDAL reads the file; the route as
        # lines of the same segments as the KML.
        features = ogr_features(self.base + ".gpkg")
        points = [f for f in features if f["layer"] == "punkte"]
        route = [f for f in features if f["layer"] == "strecke"]
        self.assertEqual(len(points), len(self.points))
        roaming = {0: "(null)", 1: "nein", 2: "ja"}
        for n, (feature, p) in enumerate(zip(points, self.points)):
            fields = feature["fields"]
            (lon, lat), = feature["places"]
            self.assertLessEqual(abs(lat - p["lat"]), TOLERANCE, "point %d" % n)
            self.assertLessEqual(abs(lon - p["lon"]), TOLERANCE, "point %d" % n)
            self.assertEqual(fields["zeit_utc"], iso(int(p["time_ms"]))[:-1].replace("-", "/", 2).replace("T", " ")
                             + "+00", "point %d" % n)
            self.assertEqual(fields["signalklasse"], p["class"])
            # ogrinfo prints a line break in a value as it is: the first line is compared.
            self.assertEqual(fields["betreiber"], p["operator"].split("\n")[0])
            self.assertEqual(fields["roaming"], roaming[p["roaming"]])
            self.assertEqual(fields["pegel_dbm"], str(p["level_dbm"]) if p["has_level"] else "(null)")
            self.assertEqual(fields["satelliten"], str(p["sat"]) if p["sat"] >= 0 else "(null)")
            self.assertEqual(fields["bytes_empfangen"], str(int(p["received"])) if p["received"] >= 0 else "(null)")
            for name, key in (("hoehe_m", "ele"), ("hdop", "hdop"), ("geschwindigkeit_kmh", "speed_kmh"),
                              ("kurs_grad", "course_deg"), ("temperatur_c", "temp_c"), ("spannung_v", "supply_v")):
                if p[key] is None:
                    self.assertEqual(fields[name], "(null)", "%s of point %d" % (name, n))
                else:
                    self.assertLessEqual(abs(float(fields[name]) - p[key]), TOLERANCE, "%s of point %d" % (name, n))
        kml = [f for f in ogr_features(self.base + ".kml")]
        self.assertEqual([f["fields"]["signalklasse"] for f in route], [f["fields"]["signalklasse"] for f in kml])
        self.assertEqual([f["fields"]["beginn"] for f in route], [f["fields"]["begin"] for f in kml])


if __name__ == "__main__":
    if not SAMPLE:
        sys.exit("usage: export_readers.py TRACK_EXPORT_SAMPLE")
    unittest.main()
