#include "data_file.h"

#include <QtGlobal>

#include <cmath>

namespace {

const char *const kDfKeys[kDfLineCount] = {
    "date",           "time",          "mode",
    "signal",         "connection",    "temperature",
    "supply_voltage", "data_upload",   "data_download",
    "gps_satellites", "latitude",      "longitude",
    "gps_speed",      "gps_direction", "dead_reckoning",
    "dr_direction",   "dr_calibration_ticks", "dr_calibration_gyro",
    "dr_calibration_bias_gyro", "gps_or_dr", "DIgn",
    "DIn1",           "DIn2",          "DIn3",
    "mobile_ip_status", "mobile_ip_device", "speed_ticks",
    "speed_from_ticks",
};

// Keys are filled up with the digit zero, which readers of the file expect.
constexpr int kKeyWidth = 24;

} // namespace

QStringList empty_df_list()
{
    QStringList list;
    for (const char *key : kDfKeys)
        list << QString::fromLatin1(key).leftJustified(kKeyWidth, QLatin1Char('0')) + QLatin1Char('=');
    return list;
}

void set_df_entry(QStringList &list, DfLine line, const QString &value)
{
    set_df_entry(list, line, {QStringView(value)});
}

void set_df_entry(QStringList &list, DfLine line, std::initializer_list<QStringView> parts)
{
    QString &entry = list[static_cast<int>(line)];
    entry.truncate(entry.indexOf(QLatin1Char('=')) + 1);
    for (const QStringView part : parts)
        entry += part;
}

QByteArray df_file_content(const QStringList &list)
{
    QString text = QStringLiteral("# Telvista Data File\n\n");
    for (const QString &entry : list)
        text += entry + QLatin1Char('\n');
    return text.toLocal8Bit();
}

int df_interval_in_range(const QVariant &value)
{
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return kDfIntervalDefault;
    return int(qBound(double(kDfIntervalMin), seconds, double(kDfIntervalMax)));
}
