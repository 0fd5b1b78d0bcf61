#pragma once

#include <QByteArray>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <initializer_list>

// The lines of the data file, in file order.
enum class DfLine {
    date,
    time,
    mode,
    signal,
    connection,
    temperature,
    supply_voltage,
    data_upload,
    data_download,
    gps_satellites,
    latitude,
    longitude,
    gps_speed,
    gps_direction,
    dead_reckoning,
    dr_direction,
    dr_calibration_ticks,
    dr_calibration_gyro,
    dr_calibration_bias_gyro,
    gps_or_dr,
    input_ignition,  // key "DIgn"
    input_1,         // key "DIn1"
    input_2,         // key "DIn2"
    input_3,         // key "DIn3"
    mobile_ip_status,
    mobile_ip_device,
    speed_ticks,
    speed_from_ticks,
    count_  // not a line: their number; every line above has its key in data_file.cpp
};
constexpr int kDfLineCount = int(DfLine::count_);

// The 28 entries "key" + "0" fill to 24 characters + "=", without values.
QStringList empty_df_list();

// Replaces the value of one entry; its key and fill stay.
void set_df_entry(QStringList &list, DfLine line, const QString &value);
// The same with a value made of parts, put together in the entry itself.
void set_df_entry(QStringList &list, DfLine line, std::initializer_list<QStringView> parts);

// The whole file: a header, an empty line and one line per entry.
QByteArray df_file_content(const QStringList &list);

// The rewrite interval in seconds: its bounds, and what a stored value that
// is not a number gives.
constexpr int kDfIntervalMin = 1;
constexpr int kDfIntervalMax = 99999;
constexpr int kDfIntervalDefault = 30;

// A stored or proposed interval the timer can run with: held within the
// bounds (0 would rewrite the file all the time, a negative one never, and
// too large a one overflows the timer's milliseconds); the default when it
// is not a finite number.
int df_interval_in_range(const QVariant &value);
