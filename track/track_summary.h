#pragma once

#include "display/signal_levels.h"
#include "files/config_values.h"
#include "track/track_point.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>

#include <vector>

using SignalThresholds = std::array<int, kLevelCount + 1>;

// What a point says about the mobile network, the same on the map, in the
// chart, in the summary and in every file. The levels keep their numbers,
// so a level class converts to its level and back.
enum class SignalClass {
    NoLevel = 0,    // no signal report, or a value outside the thresholds
    Level1, Level2, Level3, Level4, Level5, Level6,
    NoNetwork,      // the device said it was on no network
};
constexpr int kSignalClassCount = int(SignalClass::NoNetwork) + 1;

// The class of a point. "No network" goes before any level: a modem that is
// not registered still measures the cells around it.
SignalClass signal_class(const TrackPoint &point, const SignalThresholds &thresholds);

// 1..6 for a level class, 0 for the others.
inline int class_level(SignalClass signal)
{
    return signal >= SignalClass::Level1 && signal <= SignalClass::Level6 ? int(signal) : 0;
}

// "Stufe 1" to "Stufe 6", "kein Pegel", "kein Netz": in the summary, the
// chart and as the value in the files.
QString signal_class_text(SignalClass signal);

// Its colour as 0xRRGGBB: a level's is its lamp's, as on the bars.
quint32 signal_class_rgb(SignalClass signal);

// Whether the device said at the point that it was on no network: a
// connection state that is no registration, or the operator label it shows
// for limited service and for a deregistered modem.
bool no_network_reported(const TrackPoint &point);

// What a drive recording says in figures.
struct TrackSummary
{
    qint64 points = 0;           // how many
    qint64 begin_ms = 0;         // the earliest and the latest point's time
    qint64 end_ms = 0;
    qint64 duration_ms = 0;      // from the one to the other, never negative
    double distance_m = 0.0;     // along the points, none across a gap
    // Time per signal class (indexed by SignalClass) and per network mode,
    // in ms: each point stands for the time to the next one, none across a
    // gap (track_gap).
    std::array<qint64, kSignalClassCount> class_ms{};
    QList<QPair<QString, qint64>> mode_ms;  // in order of first appearance; "" is none reported
    qint64 roaming_ms = 0;
    // The longest stretch without a network (has_network false): from its
    // first point to the first point with a network again (or the last
    // point); a gap ends it.
    qint64 no_network_ms = 0;
    qint64 no_network_from = -1;  // index of its first point; -1: none
    qint64 no_network_to = -1;    // index of the point it ended at
    TrackPoint no_network_start;  // those two points
    TrackPoint no_network_end;
};

// Whether the device showed a network at a point: a signal report and an
// operator, and no word that it was on no network. Where it did not is
// where a technician looks for a dead zone, so a point without any report
// counts as one too.
bool has_network(const TrackPoint &point);

// Great-circle distance in metres.
double distance_m(double lat1, double lon1, double lat2, double lon2);

// The summary of points taken one by one, in the order recorded: it keeps
// only the point before and the running figures, so a recording of any
// length is summed up in constant memory.
class TrackSummarizer
{
public:
    explicit TrackSummarizer(const SignalThresholds &thresholds) : thresholds_(thresholds) {}
    void add(const TrackPoint &point);
    // The figures of the points so far.
    TrackSummary result() const;

private:
    void end_stretch(const TrackPoint &at, qint64 index, TrackSummary &summary) const;
    void count_step(const TrackPoint &point, qint64 step);

    SignalThresholds thresholds_;
    TrackSummary summary_;
    TrackPoint previous_;
    qint64 stretch_from_ = -1;  // the open stretch without a network
    TrackPoint stretch_start_;
};

TrackSummary summarize(const std::vector<TrackPoint> &points, const ConfigValues &config);

// The summary as lines of text, German, for the window and the command line.
QString summary_text(const TrackSummary &summary);
