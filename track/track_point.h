#pragma once

#include <QString>
#include <QtGlobal>

#include <cmath>

// One point of a drive recording: where the vehicle was at a position fix,
// and what the device had last reported about its mobile network then.
struct TrackPoint
{
    enum class Roaming { Unknown, Home, Roaming };

    qint64 time_ms = 0;          // the fix's own UTC time (its time of receipt when it gave none), ms since the epoch
    double latitude = 0.0;       // decimal degrees, south negative
    double longitude = 0.0;      // decimal degrees, west negative
    double altitude = NAN;       // metres above mean sea level; NaN: not reported
    int fix_quality = 0;         // 1 GPS, 2 differential, 6 dead reckoning, ...
    int satellites = -1;         // -1: not reported
    double hdop = NAN;           // NaN: not reported
    bool has_level = false;      // false: no signal report within the last few seconds
    int level_dbm = 0;           // the signal level, when has_level
    QString network_mode;        // as the window shows it ("LTE", "UMTS", ...); empty: not reported
    QString operator_name;       // as the window shows it; empty: not reported
    Roaming roaming = Roaming::Unknown;
    QString connection;          // the modem's connection state as reported; empty: not reported
    qint64 bytes_sent = -1;      // the device's byte totals; -1: not reported
    qint64 bytes_received = -1;
    double speed_kmh = NAN;      // speed over ground and course (true), as last reported; NaN: not reported
    double course_deg = NAN;
    double temperature_c = NAN;  // the modem's temperature; NaN: not reported
    double supply_v = NAN;       // the supply voltage; NaN: not reported
};

// Points further apart than this lie on either side of a gap: the device had
// no fix in between (fixes come about once a second).
constexpr qint64 kTrackGapMs = 5000;

// Whether `after` starts a new stretch of the route rather than continuing
// from `before`: a gap in time, or a clock that went back.
inline bool track_gap(const TrackPoint &before, const TrackPoint &after)
{
    return after.time_ms - before.time_ms > kTrackGapMs || after.time_ms < before.time_ms;
}
