#pragma once

#include "status/device_decoder.h"
#include "track/track_point.h"

#include <functional>
#include <vector>

// The drive recording: one point per position fix (per distinct time the
// fix gives itself), with what the device last reported about its network.
// It takes every decoded sentence with its time of receipt, hands each new
// point to its sink (a session of the drive store, an export) and keeps the
// last day of them in memory for the window.
class TrackRecorder
{
public:
    // A day at one point a second fits; beyond it the oldest hour gives way,
    // so memory holds the last 23 to 24 hours (the sink gets every point).
    static constexpr std::size_t kMaxPoints = 24 * 3600;
    static constexpr std::size_t kDropWhenFull = 3600;
    // A signal level older than this is no level of the point.
    static constexpr qint64 kLevelMaxAgeMs = 5000;
    // Fixes without a time of their own: at most one a second by receipt.
    static constexpr qint64 kMinSpacingMs = 1000;

    // After the decoder took a sentence: `now_ms` is its time of receipt,
    // UTC milliseconds since the epoch.
    void take(const DeviceState &state, Changes changes, qint64 now_ms);
    void clear();

    // Gets every new point as it is made.
    void set_sink(std::function<void(const TrackPoint &)> sink) { sink_ = std::move(sink); }
    // Whether points are kept in memory too (not when only the sink wants them).
    void keep_points(bool keep) { keep_ = keep; }
    // Points made since the recording began (kept or not).
    qint64 made() const { return made_; }

    const std::vector<TrackPoint> &points() const { return points_; }
    // Points that gave way to newer ones since the recording began.
    qint64 dropped() const { return dropped_; }

private:
    std::vector<TrackPoint> points_;
    std::function<void(const TrackPoint &)> sink_;
    bool keep_ = true;
    qint64 made_ = 0;
    bool have_last_ = false;     // the fix time of the last point, kept or not
    qint64 last_time_ms_ = 0;
    qint64 last_level_ms_ = 0;
    bool level_seen_ = false;
    qint64 dropped_ = 0;
    qint64 last_receipt_ms_ = 0;  // when the last point's fix came
};

// The UTC instant of a fix that gives only its time of day: on the UTC date
// that puts it nearest its time of receipt (`received_ms`, UTC).
qint64 fix_instant(int time_of_day_ms, qint64 received_ms);

// The point the state makes at `now_ms`, the level as `has_level` says.
TrackPoint track_point(const DeviceState &state, qint64 now_ms, bool has_level);
