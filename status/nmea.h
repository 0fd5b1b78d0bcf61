#pragma once

#include <QString>

#include <optional>

enum class Axis { Latitude, Longitude };

// An NMEA coordinate with its hemisphere ("4807.038" and "N") in signed
// decimal degrees (south and west negative); nothing when it cannot be a
// position on the earth: other than digits with at most one decimal point,
// minutes of 60 or more, beyond 90 or 180 degrees, or a hemisphere other than
// N/S (latitude) or E/W (longitude).
std::optional<double> nmea_coordinate(QStringView coordinate, QStringView hemisphere, Axis axis);

// An NMEA time of day ("hhmmss" or "hhmmss.ss", UTC) in milliseconds since
// midnight; -1 when it is none (other than six digits with an optional
// fraction, or hours, minutes or seconds out of range).
int nmea_time_of_day_ms(QStringView text);

// An NMEA coordinate as degrees, minutes and seconds, e.g. 47° 23' 7.4" ,
// followed by `suffix` (the hemisphere as shown).
QString format_dms(const QString &coordinate, QStringView suffix = {});
