#pragma once

#include "files/config_values.h"
#include "track/track_point.h"

#include <QList>
#include <QPair>
#include <QString>

#include <array>

#include <vector>

// What a drive recording says in figures.
struct TrackSummary
{
    qint64 duration_ms = 0;      // first to last point
    double distance_m = 0.0;     // along the points
    // Time per signal class 0 (no level) to 6, and per network mode, in ms.
    // Each point stands for the time to the next one, at most kMaxStepMs.
    std::array<qint64, 7> class_ms{};
    QList<QPair<QString, qint64>> mode_ms;  // in order of first appearance; "" is none reported
    qint64 roaming_ms = 0;
    // The longest stretch without a network (no level, or no operator):
    // from its first point to the first point with a network again.
    qint64 no_network_ms = 0;
    int no_network_from = -1;    // index of its first point; -1: none
    int no_network_to = -1;      // index of the point it ended at (or the last one)
};

// A point stands for at most this long; a longer pause is a gap.
constexpr qint64 kMaxStepMs = 10000;

// Whether the device had a network at a point.
bool has_network(const TrackPoint &point);

// The signal class 1..6 of a point as the bars show it, 0 without a level.
int signal_class(const TrackPoint &point, const ConfigValues &config);

// Great-circle distance in metres.
double distance_m(double lat1, double lon1, double lat2, double lon2);

TrackSummary summarize(const std::vector<TrackPoint> &points, const ConfigValues &config);

// The summary as lines of text, German, for the window and the command line.
QString summary_text(const TrackSummary &summary, const std::vector<TrackPoint> &points);
