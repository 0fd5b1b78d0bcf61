#pragma once

#include "track/track_point.h"
#include "track/track_summary.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// A drive recording as files for other programs: GPX 1.1 for GPS tools, KML
// for map viewers, CSV for spreadsheets, GeoPackage for GIS. All are UTF-8
// with times in UTC (ISO 8601 with "Z"); text the device reported is
// escaped for the format, and characters no XML document may hold are
// replaced by U+FFFD. Every file is written point by point, so a recording
// of any length is exported in bounded memory.

// The namespace of our own elements in a GPX file's <extensions>.
inline constexpr char kTrackGpxNamespace[] = "https://telvista.example/gpx/1";

// A file of one format in the making: points in recorded order, then
// finish(). Until finish() succeeds nothing is in place of the target; a
// file is replaced in one step (a reader finds the old or the complete new
// one), and what is not a regular file is never replaced.
class TrackWriter
{
public:
    virtual ~TrackWriter() = default;
    virtual void add(const TrackPoint &point) = 0;
    // Completes the file; false when it could not be written whole.
    virtual bool finish() = 0;
};

// One export format. New formats are a row of kTrackFormats and a writer:
// the window's file filter, telvista-track's options and its usage text
// are made from the table.
struct TrackFormat
{
    const char *suffix;       // the file suffix, and the option of telvista-track ("--gpx")
    const char *name;         // "GPX"
    const char *description;  // German, a sentence for the usage text
    bool streams;             // whether it can go to standard output
    std::unique_ptr<TrackWriter> (*open)(const QString &path, const SignalThresholds &thresholds);
};

// GPX 1.1: one track, a new <trkseg> after every gap (track_gap); per point
// <ele>, <time>, <sat> and <hdop> when known, and in <extensions>
// (namespace above, prefix "tv") the signal in dBm, its level, the signal
// class (signal_class_text), the network mode, the operator, roaming, the
// connection state, the fix quality, speed, course, the modem's temperature
// and the supply voltage.
//
// KML 2.2: the route as line segments, a new one wherever the signal class,
// the network mode or roaming changes, after a gap, and after an hour's
// points (so a segment is held in bounded memory). A point stands for the
// way to the next one, as in the summary: a segment runs from its first
// point to the first point of the next segment (so the line runs on), or to
// its own last point before a gap. Each segment has the colour of its class
// (signal_class_rgb), its time as a <TimeSpan>, and class, levels, network
// mode, operator, roaming and times in its description and as fields in
// <ExtendedData>. A segment that covers no way (a point alone between two
// gaps, or a change at the last point before one) is a placemark of its own.
//
// CSV after RFC 4180: a header row, then a row per point, CRLF line ends;
// an unknown value is an empty field. New columns go at the end, so files
// read by column number stay readable. Text that a spreadsheet would take
// for a formula (leading "=", "+", "-", "@") is led by an apostrophe.
//
// GeoPackage 1.3 (an SQLite file): the layer "punkte" with a point per fix
// and every value of the point as a field (the CSV's columns), and the layer
// "strecke" with the route's segments as lines, as in the KML; WGS 84.
extern const std::array<TrackFormat, 4> kTrackFormats;

// The format whose suffix `path` ends in (case-insensitively), or null.
const TrackFormat *track_format_of(const QString &path);

// A writer of `format` to `path`; "-" is standard output (only for a
// format that streams). Null when the file cannot be begun.
std::unique_ptr<TrackWriter> open_track_writer(const TrackFormat &format, const QString &path,
                                               const SignalThresholds &thresholds);

// The text formats whole, in memory.
QByteArray track_gpx(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);
QByteArray track_kml(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);
QByteArray track_csv(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds);

// Writes "<base>.<suffix>" for every format; returns the paths that could
// not be written (empty when all are).
QStringList write_track_exports(const QString &base_path, const std::vector<TrackPoint> &points,
                                const SignalThresholds &thresholds);
