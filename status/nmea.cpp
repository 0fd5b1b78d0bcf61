#include "nmea.h"

#include "status/device_number.h"

namespace {

constexpr int kTenthsPerMinute = 600;

// Where the two minute digits before the decimal point begin.
qsizetype minutes_start(QStringView coordinate)
{
    qsizetype point = coordinate.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = coordinate.size();
    return qMax<qsizetype>(point - 2, 0);
}

} // namespace

std::optional<double> nmea_coordinate(QStringView coordinate, QStringView hemisphere, Axis axis)
{
    const bool latitude = axis == Axis::Latitude;
    const char16_t positive = latitude ? u'N' : u'E';
    const char16_t negative = latitude ? u'S' : u'W';
    if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative))
        return std::nullopt;
    // At most dddmm before the point; digits only, so no sign, exponent, nan or inf.
    constexpr qsizetype kLongestWhole = 5;
    const qsizetype point = coordinate.indexOf(QLatin1Char('.'));
    const qsizetype whole = point < 0 ? coordinate.size() : point;
    if (whole == 0 || whole > kLongestWhole)
        return std::nullopt;
    for (qsizetype i = 0; i < coordinate.size(); ++i) {
        const char16_t c = coordinate[i].unicode();
        if (!(c >= u'0' && c <= u'9') && i != point)
            return std::nullopt;
    }
    const qsizetype start = minutes_start(coordinate);
    const double degrees = start > 0 ? decimal_value(coordinate.left(start)) : 0.0;
    const double minutes = decimal_value(coordinate.mid(start));
    if (!(minutes < 60.0))
        return std::nullopt;
    const double value = degrees + minutes / 60;
    if (!(value <= (latitude ? 90.0 : 180.0)))
        return std::nullopt;
    return hemisphere[0] == negative ? -value : value;
}

int nmea_time_of_day_ms(QStringView text)
{
    constexpr qsizetype kWhole = 6;
    if (text.size() < kWhole || (text.size() > kWhole && text[kWhole] != QLatin1Char('.')))
        return -1;
    int digits[kWhole];
    for (qsizetype i = 0; i < kWhole; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        digits[i] = c - u'0';
    }
    const int hours = digits[0] * 10 + digits[1];
    const int minutes = digits[2] * 10 + digits[3];
    const int seconds = digits[4] * 10 + digits[5];
    if (hours > 23 || minutes > 59 || seconds > 59)
        return -1;
    // The fraction to the millisecond: "5" is 500, "25" 250, "1234" 123.
    int millis = 0;
    int scale = 100;
    for (qsizetype i = kWhole + 1; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        millis += (c - u'0') * scale;
        scale /= 10;
    }
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + millis;
}

// Built in one string: the display shows a position several times a second.
QString format_dms(const QString &coordinate, QStringView suffix)
{
    const QStringView text(coordinate);
    const qsizetype start = minutes_start(text);
    QStringView degrees = text.left(start);
    // Up to two leading zeros go (008 -> 8), but a degree of 0 stays visible.
    for (int i = 0; i < 2 && degrees.size() > 1 && degrees.startsWith(QLatin1Char('0')); ++i)
        degrees = degrees.mid(1);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QStringView minutes = text.mid(start, (point < 0 ? text.size() : point) - start);
    // The fraction of a minute (the text from the point, read as "0.xxx");
    // what is not one (nan, inf, 0.5e9, ...) counts as 0.
    double fraction = 0.0;
    if (point >= 0) {
        bool ok = false;
        fraction = decimal_value(text.mid(point), &ok);
        if (!ok || !(fraction >= 0.0 && fraction < 1.0))
            fraction = 0.0;
    }
    int tenths = int(fraction * 60 * 10 + 0.5);
    // 59.96 seconds and more round to a full minute, which may fill the degree.
    QString rounded_minutes;
    QString rounded_degrees;
    if (tenths >= kTenthsPerMinute) {
        bool minutes_ok = false;
        bool degrees_ok = degrees.isEmpty();
        const int next_minute = minutes.toInt(&minutes_ok) + 1;
        const int whole_degrees = degrees.isEmpty() ? 0 : degrees.toInt(&degrees_ok);
        if (minutes_ok && next_minute >= 1 && next_minute <= 60 && degrees_ok && whole_degrees >= 0
            && whole_degrees < 360) {
            tenths -= kTenthsPerMinute;
            rounded_minutes = QStringLiteral("%1").arg(next_minute % 60, 2, 10, QLatin1Char('0'));
            minutes = rounded_minutes;
            if (next_minute == 60) {
                rounded_degrees = QString::number(whole_degrees + 1);
                degrees = rounded_degrees;
            }
        }
    }
    // Seconds to one decimal, without a trailing ".0"; 0 to 59.9 here.
    const int seconds = tenths / 10;
    QString shown;
    shown.reserve(degrees.size() + minutes.size() + suffix.size() + 12);
    shown.append(degrees).append(u"° ").append(minutes).append(u"' ");
    if (seconds >= 10)
        shown.append(QChar(u'0' + seconds / 10));
    shown.append(QChar(u'0' + seconds % 10));
    if (tenths % 10 != 0)
        shown.append(QLatin1Char('.')).append(QChar(u'0' + tenths % 10));
    shown.append(u"\" ").append(suffix);
    return shown;
}
