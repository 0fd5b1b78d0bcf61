#pragma once

#include <QString>

// An NMEA coordinate (ddmm.mmmm or dddmm.mmmm) in decimal degrees.
double nmea_to_degrees(const QString &coordinate);

// An NMEA coordinate as degrees, minutes and seconds, e.g. 47° 23' 7.4" ,
// followed by `suffix` (the hemisphere as shown).
QString format_dms(const QString &coordinate, QStringView suffix = {});
