#pragma once

#include "track/track_point.h"
#include "track/track_summary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// A drive recording as files for other programs: GPX 1.1 for GPS tools, KML
// for map viewers, CSV for spreadsheets. All three are UTF-8 with times in
// UTC (ISO 8601 with "Z"); text the device reported is escaped for the
// format, and characters no XML document may hold are replaced by U+FFFD.

// The namespace of our own elements in a GPX file's <extensions>.
inline constexpr char kTrackGpxNamespace[] = "https://telvista.example/gpx/1";

// GPX 1.1: one track, a new <trkseg> after every gap (track_gap); per point
// <ele>, <time>, <sat> and <hdop> when known, and in <extensions>
// (namespace above, prefix "tv") the signal in dBm, its level, the signal
// class (signal_class_text), the network mode, the operator, roaming, the
// connection state and the fix quality.
QByteArray track_gpx(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);

// KML 2.2: the route as line segments, a new one wherever the signal class,
// the network mode or roaming changes, and after a gap. A point stands for
// the way to the next one, as in the summary: a segment runs from its first
// point to the first point of the next segment (so the line runs on), or to
// its own last point before a gap. Each segment has the colour of its class
// (signal_class_rgb), its time as a <TimeSpan>, and class, levels, network
// mode, operator, roaming and times in its description and as fields in
// <ExtendedData>. A segment that covers no way (a point alone between two
// gaps, or a change at the last point before one) is a placemark of its own.
QByteArray track_kml(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);

// CSV after RFC 4180: a header row, then a row per point, CRLF line ends;
// an unknown value is an empty field. New columns go at the end, so files
// read by column number stay readable. Text that a spreadsheet would take
// for a formula (leading "=", "+", "-", "@") is led by an apostrophe.
QByteArray track_csv(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);

// Writes the three files "<base>.gpx", "<base>.kml" and "<base>.csv", each
// in one step (a reader finds the old file or the complete new one).
// Returns the paths that could not be written; empty when all three are.
QStringList write_track_exports(const QString &base_path, const std::vector<TrackPoint> &points,
                                const SignalThresholds &thresholds);
