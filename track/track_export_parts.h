#pragma once

// What the export formats share: the route cut into segments, what a
// segment says, and the texts of times and classes as the files write them.

#include "track/track_point.h"
#include "track/track_summary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

// A stretch of the route with one signal class, network mode and roaming:
// its own points, and the point its line runs to (the next segment's first,
// or its own last before a gap).
struct RouteSegment
{
    const std::vector<TrackPoint> &points;
    const TrackPoint &end;
    bool runs_on;  // `end` is the next segment's first point
    SignalClass signal;
};

// Cuts the points into segments as they come: at a change of class, mode or
// roaming, at a gap, and after kMaxSegmentPoints so that a long drive in
// one class is not held whole.
class RouteSegments
{
public:
    static constexpr std::size_t kMaxSegmentPoints = 3600;

    RouteSegments(const SignalThresholds &thresholds, std::function<void(const RouteSegment &)> to)
        : thresholds_(thresholds), emit_(std::move(to))
    {
    }

    void add(const TrackPoint &p)
    {
        const SignalClass next = signal_class(p, thresholds_);
        if (own_.empty()) {
            start(p, next);
            return;
        }
        const TrackPoint &last = own_.back();
        if (track_gap(last, p)) {
            emit_({own_, own_.back(), false, signal_});
            start(p, next);
            return;
        }
        if (next != signal_ || p.network_mode != last.network_mode || p.roaming != last.roaming
            || own_.size() >= kMaxSegmentPoints) {
            emit_({own_, p, true, signal_});
            start(p, next);
            return;
        }
        own_.push_back(p);
    }

    void finish()
    {
        if (!own_.empty())
            emit_({own_, own_.back(), false, signal_});
        own_.clear();
    }

private:
    void start(const TrackPoint &p, SignalClass signal)
    {
        own_.clear();
        own_.push_back(p);
        signal_ = signal;
    }

    SignalThresholds thresholds_;
    std::function<void(const RouteSegment &)> emit_;
    std::vector<TrackPoint> own_;
    SignalClass signal_ = SignalClass::NoLevel;
};

// What a segment says beyond its class: the same in the KML and the GeoPackage.
struct SegmentFacts
{
    QString class_name;
    QString mode;        // "unbekannt" where none was reported
    QString name;        // of the placemark
    QStringList operators;
    QString roaming;
    bool any_level = false;
    int low = 0, high = 0;
    double top_speed = NAN;
    QByteArray begin, finish;
};

// "2026-03-01T09:05:07.250Z", from milliseconds since the epoch.
QByteArray time_text(qint64 ms);

// The class of a point as the files write it.
const QByteArray &class_text(const TrackPoint &point, const SignalThresholds &thresholds);

// "ja", "nein", or empty when not reported.
QString roaming_text(TrackPoint::Roaming roaming);

SegmentFacts segment_facts(const RouteSegment &segment);
