#include "gps_track.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kMetresPerDegree = 111320.0;
constexpr double kSecondsPerStep = 1.0;
constexpr double kCruiseKmh = 45.0;
constexpr double kMaxKmh = 80.0;
constexpr double kSpeedStepKmh = 4.0;
// Roads run mostly straight and turn now and then at a junction: a turn of
// 45 to 105 degrees either way, taken over a few seconds.
constexpr double kCourseJitterDeg = 1.5;
constexpr double kTurnChance = 1.0 / 40.0;
constexpr double kMinTurnDeg = 45.0;
constexpr double kMaxTurnDeg = 105.0;
constexpr int kTurnSeconds = 5;
constexpr double kTurnKmh = 25.0;
// Beyond this the vehicle turns back towards home a little every second.
constexpr double kRoamingRadiusM = 4000.0;
constexpr double kTurnBackDeg = 10.0;

double uniform(QRandomGenerator &rng, double low, double high)
{
    return low + rng.generateDouble() * (high - low);
}

double normalised_course(double degrees)
{
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

QString nmea_coordinate(double degrees, int degree_digits)
{
    // Rounded once in units of 1/10000 minute, so 59.99996 minutes carry
    // into the degrees instead of printing as 60.0000.
    constexpr qint64 kUnitsPerMinute = 10000;
    constexpr qint64 kUnitsPerDegree = 60 * kUnitsPerMinute;
    const qint64 units = qRound64(std::abs(degrees) * kUnitsPerDegree);
    const double minutes = double(units % kUnitsPerDegree) / kUnitsPerMinute;
    return QStringLiteral("%1%2")
        .arg(units / kUnitsPerDegree, degree_digits, 10, QLatin1Char('0'))
        .arg(minutes, 7, 'f', 4, QLatin1Char('0'));
}

} // namespace

GpsTrack::GpsTrack(double latitude, double longitude)
    : home_latitude_(latitude), home_longitude_(longitude), latitude_(latitude), longitude_(longitude)
{
}

void GpsTrack::drive(QRandomGenerator &rng)
{
    steer(rng);
    // Speed wanders around cruising speed, never backwards.
    speed_kmh_ += uniform(rng, -kSpeedStepKmh, kSpeedStepKmh) + 0.1 * (kCruiseKmh - speed_kmh_);
    speed_kmh_ = qBound(5.0, speed_kmh_, kMaxKmh);
    if (turn_seconds_left_ > 0)
        speed_kmh_ = std::min(speed_kmh_, kTurnKmh);  // slowed down for the junction

    const double metres = speed_kmh_ / 3.6 * kSecondsPerStep;
    const double course_rad = qDegreesToRadians(course_);
    latitude_ += metres * std::cos(course_rad) / kMetresPerDegree;
    longitude_ += metres * std::sin(course_rad) / (kMetresPerDegree * std::cos(qDegreesToRadians(latitude_)));
}

void GpsTrack::stand()
{
    speed_kmh_ = 0.0;
}

void GpsTrack::steer(QRandomGenerator &rng)
{
    // One draw a second, as many as ever: the seed's other values stay.
    const double draw = rng.generateDouble();
    if (turn_seconds_left_ > 0) {
        course_ += turn_rate_deg_;
        --turn_seconds_left_;
    } else if (draw < kTurnChance) {
        const double share = draw / kTurnChance;  // 0..1: left turns below one half
        const double size = kMinTurnDeg + std::fabs(share * 2.0 - 1.0) * (kMaxTurnDeg - kMinTurnDeg);
        turn_rate_deg_ = (share < 0.5 ? -size : size) / kTurnSeconds;
        turn_seconds_left_ = kTurnSeconds;
    } else {
        course_ += ((draw - kTurnChance) / (1.0 - kTurnChance) * 2.0 - 1.0) * kCourseJitterDeg;
    }
    if (distance_from_home_m() > kRoamingRadiusM) {
        const double north = home_latitude_ - latitude_;
        const double east = (home_longitude_ - longitude_) * std::cos(qDegreesToRadians(latitude_));
        const double home_course = qRadiansToDegrees(std::atan2(east, north));
        const double error = normalised_course(home_course - course_ + 180.0) - 180.0;
        course_ += qBound(-kTurnBackDeg, error, kTurnBackDeg);
    }
    course_ = normalised_course(course_);
}

double GpsTrack::distance_from_home_m() const
{
    const double north = (latitude_ - home_latitude_) * kMetresPerDegree;
    const double east = (longitude_ - home_longitude_) * kMetresPerDegree * std::cos(qDegreesToRadians(latitude_));
    return std::hypot(north, east);
}

QString nmea_latitude(double degrees)
{
    return nmea_coordinate(degrees, 2);
}

QString nmea_longitude(double degrees)
{
    return nmea_coordinate(degrees, 3);
}

QString hemisphere_ns(double latitude)
{
    return latitude < 0.0 ? QStringLiteral("S") : QStringLiteral("N");
}

QString hemisphere_ew(double longitude)
{
    return longitude < 0.0 ? QStringLiteral("W") : QStringLiteral("E");
}

} // namespace sim
