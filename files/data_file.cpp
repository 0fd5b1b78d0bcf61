/*
 * Builds the text of the data file, one "key=value" line per DfLine. The key table is checked at
 * compile time to hold one entry per enum value, in enum order, so an enum value cast to int
 * indexes both the table and the list. empty_df_list lays out every key padded with zeros.
 * set_df_entry then overwrites only the part after "=", and df_file_content joins the entries
 * under a header.
 */
#include "data_file.h"

#include <QtGlobal>

#include <cmath>
#include <iterator>

namespace {

// Every line with its key, in file order; a line without its key does not
// compile.
struct DfLineKey
{
    DfLine line;
    const char *key;
};
constexpr DfLineKey kDfLines[] = {
    {DfLine::date, "date"},
    {DfLine::time, "time"},
    {DfLine::mode, "mode"},
    {DfLine::signal, "signal"},
    {DfLine::connection, "connection"},
    {DfLine::temperature, "temperature"},
    {DfLine::supply_voltage, "supply_voltage"},
    {DfLine::data_upload, "data_upload"},
    {DfLine::data_download, "data_download"},
    {DfLine::gps_satellites, "gps_satellites"},
    {DfLine::latitude, "latitude"},
    {DfLine::longitude, "longitude"},
    {DfLine::gps_speed, "gps_speed"},
    {DfLine::gps_direction, "gps_direction"},
    {DfLine::dead_reckoning, "dead_reckoning"},
    {DfLine::dr_direction, "dr_direction"},
    {DfLine::dr_calibration_ticks, "dr_calibration_ticks"},
    {DfLine::dr_calibration_gyro, "dr_calibration_gyro"},
    {DfLine::dr_calibration_bias_gyro, "dr_calibration_bias_gyro"},
    {DfLine::gps_or_dr, "gps_or_dr"},
    {DfLine::input_ignition, "DIgn"},
    {DfLine::input_1, "DIn1"},
    {DfLine::input_2, "DIn2"},
    {DfLine::input_3, "DIn3"},
    {DfLine::mobile_ip_status, "mobile_ip_status"},
    {DfLine::mobile_ip_device, "mobile_ip_device"},
    {DfLine::speed_ticks, "speed_ticks"},
    {DfLine::speed_from_ticks, "speed_from_ticks"},
};
// Counts the table against count_, so a line added to the enum without a key stops the build.
static_assert(std::size(kDfLines) == kDfLineCount, "a data-file line without its key");

constexpr bool in_file_order()
{
    for (int i = 0; i < kDfLineCount; ++i) {
        // Position i must hold enum value i, with a non-empty key; set_df_entry relies on this
        // when it uses the enum value as a list index.
        if (int(kDfLines[i].line) != i || kDfLines[i].key == nullptr || kDfLines[i].key[0] == '\0')
            return false;
    }
    return true;
}
static_assert(in_file_order(), "the data-file keys must follow the lines' order");

// Keys are filled up with the digit zero, which readers of the file expect.
constexpr int kKeyWidth = 24;

} // namespace

QStringList empty_df_list()
{
    QStringList list;
    for (const DfLineKey &line : kDfLines)
        list << QString::fromLatin1(line.key).leftJustified(kKeyWidth, QLatin1Char('0')) + QLatin1Char('=');
    return list;
}

void set_df_entry(QStringList &list, DfLine line, const QString &value)
{
    // Forwards the whole value as a single part.
    set_df_entry(list, line, {QStringView(value)});
}

void set_df_entry(QStringList &list, DfLine line, std::initializer_list<QStringView> parts)
{
    // The list must have all kDfLineCount entries, as empty_df_list gives it.
    QString &entry = list[static_cast<int>(line)];
    // Keeps everything up to and including the first "="; an entry without "=" gives -1 + 1 = 0
    // and is emptied whole.
    entry.truncate(entry.indexOf(QLatin1Char('=')) + 1);
    for (const QStringView part : parts)
        entry += part;
}

QByteArray df_file_content(const QStringList &list)
{
    QString text = QStringLiteral("# Telvista Data File\n\n");
    for (const QString &entry : list)
        text += entry + QLatin1Char('\n');
    // Encoded in the local 8-bit encoding of the running system.
    return text.toLocal8Bit();
}

int df_interval_in_range(const QVariant &value)
{
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // A value that is not a number, NaN or infinite gives 30.
    if (!ok || !std::isfinite(seconds))
        return kDfIntervalDefault;
    // Bounded before the cast to int, so int stays in range and cuts toward zero: 0.5 gives 1, 2.7
    // gives 2, and 1e9 gives 99999.
    return int(qBound(double(kDfIntervalMin), seconds, double(kDfIntervalMax)));
}
