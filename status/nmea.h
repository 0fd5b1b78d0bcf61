#pragma once

#include <QString>

// An NMEA coordinate (ddmm.mmmm or dddmm.mmmm) in decimal degrees.
double nmea_to_degrees(const QString &coordinate);

// An NMEA coordinate as degrees, minutes and seconds, e.g. 47° 23' 7.4" .
QString format_dms(const QString &coordinate);
