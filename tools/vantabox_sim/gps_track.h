#pragma once

#include <QRandomGenerator>
#include <QString>

namespace sim {

// The vehicle's way over the ground: along roads that run mostly straight
// and turn now and then, around a home position, turning back when it gets
// too far away.
class GpsTrack
{
public:
    GpsTrack(double latitude, double longitude);

    // Moves on by one second of driving with a slowly changing speed and course.
    void drive(QRandomGenerator &rng);
    // Stands still; the course is kept, as a receiver does.
    void stand();

    double latitude() const { return latitude_; }
    double longitude() const { return longitude_; }
    double course() const { return course_; }
    double speed_kmh() const { return speed_kmh_; }

private:
    void steer(QRandomGenerator &rng);
    double distance_from_home_m() const;

    double home_latitude_;
    double home_longitude_;
    double latitude_;
    double longitude_;
    double course_ = 75.0;
    double speed_kmh_ = 0.0;
    double turn_rate_deg_ = 0.0;  // per second, while a turn is taken
    int turn_seconds_left_ = 0;
};

// NMEA coordinates: "ddmm.mmmm" and "dddmm.mmmm", and their hemisphere letters.
QString nmea_latitude(double degrees);
QString nmea_longitude(double degrees);
QString hemisphere_ns(double latitude);
QString hemisphere_ew(double longitude);

} // namespace sim
