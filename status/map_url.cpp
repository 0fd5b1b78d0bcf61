/*
 * Builds a map search address for a position, each coordinate to six significant digits.
 */
#include "status/map_url.h"

#include <QString>

QUrl map_url(double latitude, double longitude)
{
    return QUrl(QStringLiteral("https://maps.google.com/?q=") + QString::number(latitude, 'g', 6) + QLatin1Char('+')
                + QString::number(longitude, 'g', 6));
}
