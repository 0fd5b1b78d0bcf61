#include "nmea.h"

namespace {

constexpr int kTenthsPerMinute = 600;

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
    QString minutes = coordinate.mid(start, (point < 0 ? coordinate.size() : point) - start);
    // The fraction of a minute; what is not one (nan, inf, 0.5e9, ...) counts as 0.
    double fraction = 0.0;
    if (point >= 0) {
        bool ok = false;
        fraction = (QLatin1Char('0') + coordinate.mid(point)).toDouble(&ok);
        if (!ok || !(fraction >= 0.0 && fraction < 1.0))
            fraction = 0.0;
    }
    int tenths = int(fraction * 60 * 10 + 0.5);
    // 59.96 seconds and more round to a full minute, which may fill the degree.
    if (tenths >= kTenthsPerMinute) {
        bool minutes_ok = false;
        bool degrees_ok = degrees.isEmpty();
        const int next_minute = minutes.toInt(&minutes_ok) + 1;
        const int whole_degrees = degrees.isEmpty() ? 0 : degrees.toInt(&degrees_ok);
        if (minutes_ok && next_minute >= 1 && next_minute <= 60 && degrees_ok && whole_degrees >= 0
            && whole_degrees < 360) {
            tenths -= kTenthsPerMinute;
            minutes = QStringLiteral("%1").arg(next_minute % 60, 2, 10, QLatin1Char('0'));
            if (next_minute == 60)
                degrees = QString::number(whole_degrees + 1);
        }
    }
    const double seconds = tenths / 10.0;
    return degrees + QStringLiteral("° ") + minutes + QStringLiteral("' ") + QString::number(seconds, 'g', 6)
           + QStringLiteral("\" ");
}
