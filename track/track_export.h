#pragma once

#include "display/signal_levels.h"
#include "track/track_point.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// A drive recording as files for other programs: GPX 1.1 for GPS tools, KML
// for map viewers, CSV for spreadsheets. All three are UTF-8 with times in
// UTC (ISO 8601 with "Z"); text the device reported is escaped for the
// format, and characters no XML document may hold are replaced by U+FFFD.

using SignalThresholds = std::array<int, kLevelCount + 1>;

// The namespace of our own elements in a GPX file's <extensions>.
inline constexpr char kTrackGpxNamespace[] = "https://telvista.example/gpx/1";

// The signal level 1..6 of a point as the bars showed it; 0 when the point
// has no signal report or its value lies outside the thresholds.
int track_point_level(const TrackPoint &point, const SignalThresholds &thresholds);

// GPX 1.1: one track, a new <trkseg> after every gap; per point <ele>,
// <time>, <sat> and <hdop> when known, and in <extensions> (namespace
// above, prefix "tv") the signal in dBm, its level, the network mode, the
// operator, roaming, the connection state and the fix quality.
QByteArray track_gpx(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);

// KML 2.2: the route as line segments, a new one wherever the signal level
// or the network mode changes (joined to the one before, so the line runs
// on) or a gap lies between two points (not joined). Each segment has the
// colour of the signal bars at its level, grey without one, and names the
// network mode, operator, levels and times in its description. A point
// alone between two gaps is a placemark of its own.
QByteArray track_kml(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);

// CSV after RFC 4180: a header row, then a row per point, CRLF line ends;
// an unknown value is an empty field. Text that a spreadsheet would take
// for a formula (leading "=", "+", "-", "@") is led by an apostrophe.
QByteArray track_csv(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);

// Writes the three files "<base>.gpx", "<base>.kml" and "<base>.csv", each
// in one step (a reader finds the old file or the complete new one).
// Returns the paths that could not be written; empty when all three are.
QStringList write_track_exports(const QString &base_path, const std::vector<TrackPoint> &points,
                                const SignalThresholds &thresholds);
