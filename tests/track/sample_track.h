#pragma once

#include "track/track_point.h"

#include <QString>

#include <cmath>
#include <vector>

// A drive of a few minutes across the prime meridian (west longitudes
// negative, east positive): LTE with the signal rising and falling, a dead
// zone (the modem searching, no signal report), a stretch on UMTS, a gap
// without a fix, a point alone between two gaps, and an operator name that
// needs quoting in every format.
namespace sample_track {

inline const QString kAwkwardOperator = QStringLiteral("Netz, \"S\u00fcd\" <b>&\nZwei");
inline constexpr qint64 kStart = 1772355907250;  // 2026-03-01T09:05:07.250Z

inline std::vector<TrackPoint> points()
{
    std::vector<TrackPoint> out;
    qint64 time = kStart;
    for (int i = 0; i < 300; ++i) {
        if (i == 200 || i == 230 || i == 231)
            time += 20000;  // no fix for twenty seconds
        else if (i > 0)
            time += 1000;
        TrackPoint p;
        p.time_ms = time;
        p.latitude = 51.4779123 + i * 0.0000871;
        p.longitude = -0.0031337 + i * 0.0000213;
        p.altitude = i % 17 == 5 ? NAN : 45.25 + i * 0.1;
        p.fix_quality = i < 150 ? 1 : (i < 260 ? 2 : 6);
        p.satellites = i % 23 == 7 ? -1 : 6 + i % 5;
        p.hdop = i % 19 == 3 ? NAN : 0.8 + (i % 7) * 0.1;
        const bool dead_zone = i >= 100 && i < 130;
        p.has_level = !dead_zone && i % 41 != 40;
        if (p.has_level)
            p.level_dbm = -70 + int(std::lround(22 * std::sin(i / 15.0)));
        p.network_mode = dead_zone ? QString() : (i >= 160 && i < 220 ? QStringLiteral("UMTS") : QStringLiteral("LTE"));
        p.operator_name = i >= 50 && i < 80 ? kAwkwardOperator : QStringLiteral("Telvia");
        p.roaming = i < 20 ? TrackPoint::Roaming::Unknown
                           : (i >= 250 ? TrackPoint::Roaming::Roaming : TrackPoint::Roaming::Home);
        p.connection = dead_zone ? QStringLiteral("Searching") : QStringLiteral("Registered");
        p.bytes_sent = i % 13 == 0 ? -1 : 1000 + i * 517;
        p.bytes_received = i % 13 == 0 ? -1 : 5000 + qint64(i) * 70000000;
        p.speed_kmh = i < 10 ? NAN : 30.0 + (i % 40) * 1.25;
        p.course_deg = i < 10 ? NAN : (i * 7) % 360 + 0.5;
        p.temperature_c = i % 29 == 0 ? NAN : 38 + i % 9;
        p.supply_v = i % 31 == 0 ? NAN : 12.0 + (i % 11) * 0.1;
        out.push_back(p);
    }
    return out;
}

} // namespace sample_track
