#include "nmea.h"

namespace {

// Where the two minute digits before the decimal point begin.
qsizetype minutes_start(const QString &coordinate)
{
    qsizetype point = coordinate.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = coordinate.size();
    return qMax<qsizetype>(point - 2, 0);
}

} // namespace

double nmea_to_degrees(const QString &coordinate)
{
    const qsizetype start = minutes_start(coordinate);
    const double degrees = coordinate.left(start).toDouble();
    const double minutes = coordinate.mid(start).toDouble();
    return minutes / 60 + degrees;
}

QString format_dms(const QString &coordinate)
{
    const qsizetype start = minutes_start(coordinate);
    QString degrees = coordinate.left(start);
    // Up to two leading zeros go (008 -> 8), but a degree of 0 stays visible.
    for (int i = 0; i < 2 && degrees.size() > 1 && degrees.startsWith(QLatin1Char('0')); ++i)
        degrees.remove(0, 1);
    const qsizetype point = coordinate.indexOf(QLatin1Char('.'));
    const QString minutes = coordinate.mid(start, (point < 0 ? coordinate.size() : point) - start);
    const double fraction = point < 0 ? 0.0 : (QLatin1Char('0') + coordinate.mid(point)).toDouble();
    const double seconds = int(fraction * 60 * 10 + 0.5) / 10.0;
    return degrees + QStringLiteral("° ") + minutes + QStringLiteral("' ") + QString::number(seconds, 'g', 6)
           + QStringLiteral("\" ");
}
