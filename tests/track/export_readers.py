#!/usr/bin/env python3
"""The sample drive's GPX and KML read back by gpsbabel, and its CSV by
Python's csv module: every point where it was, every row as it was."""

import csv
import datetime
import io
import json
import math
import os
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

    def test_kml(self):
        # Lines join where the level or the network changes, so a point at
        # a change ends one line and starts the next; a point alone between
        # two gaps is a placemark of its own.
        def lone(i):
            t = self.points[i]["time_ms"]
            before = i == 0 or t - self.points[i - 1]["time_ms"] > GAP_MS
            after = i + 1 == len(self.points) or self.points[i + 1]["time_ms"] - t > GAP_MS
            return before and after

        on_lines = [p for i, p in enumerate(self.points) if not lone(i)]
        alone = [p for i, p in enumerate(self.points) if lone(i)]
        self.assertTrue(alone, "the sample has a point alone between gaps")
        lines = coordinates(unicsv(["-t", "-i", "kml"], self.base + ".kml"))
        collapsed = [c for i, c in enumerate(lines) if i == 0 or c != lines[i - 1]]
        self.assertGreater(len(lines), len(collapsed), "lines are joined at changes")
        self.assert_same_places(collapsed, on_lines)
        self.assert_same_places(coordinates(unicsv(["-w", "-i", "kml"], self.base + ".kml")), alone)

    def test_csv(self):
        with open(self.base + ".csv", encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f))
        header, rows = rows[0], rows[1:]
        self.assertEqual(header[:3], ["zeit_utc", "breite", "laenge"])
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
            ]
            for i, value in enumerate(expected):
                if value is not None:
                    self.assertEqual(row[i], value, "%s of %s" % (header[i], row[0]))
            for column, key, decimals in ((3, "ele", 1), (6, "hdop", 2)):
                if p[key] is None:
                    self.assertEqual(row[column], "")
                else:
                    self.assertEqual(len(row[column].split(".")[1]), decimals)
                    self.assertLessEqual(abs(float(row[column]) - p[key]), 0.5 * 10 ** -decimals + 1e-9)
            self.assertLessEqual(abs(float(row[1]) - p["lat"]), TOLERANCE)
            self.assertLessEqual(abs(float(row[2]) - p["lon"]), TOLERANCE)
            self.assertEqual(row[8] == "", not p["has_level"] or not -150 < p["level_dbm"] <= -10)


if __name__ == "__main__":
    if not SAMPLE:
        sys.exit("usage: export_readers.py TRACK_EXPORT_SAMPLE")
    unittest.main()
