#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The acceptance test after an installation: whether it may start, the
// verdict on each item of a snapshot, and the report saved in columns.

// What the window shows when the test starts.
struct AcceptanceStart
{
    bool tcp_connected = false;
    QString mode;        // network mode as shown
    QString signal;      // "-75 dBm"
    QString satellites;  // a number, or a text such as "statische Position"
    QString latitude;    // as shown; "keine Daten" without a position
    int min_signal = -80;
};

// The refusal to show, or an empty text when the test may start.
QString acceptance_refusal(const AcceptanceStart &start);

// The report's date, in German: "Sonntag, 1. März 2026, 09:05:07 Uhr".
QString acceptance_date(const QDateTime &at);

// The snapshot taken when the device has answered the orientation query.
struct AcceptanceData
{
    QString date;
    QString signal;
    QString mode;
    QString connection;
    QString ipsec;
    QString mip_status;
    QString mip_device;
    int satellites = -1;
    QString gps_lat;
    QString gps_lon;
    QString orientation;  // calibrated and actual, joined by ","
    double ticks = -1;
    double gyro = -1;
    double bias_gyro = -1;
    QString sensor;
    QString wlan_ssid;
    QString wlan_status;
    double voltage = -1;
};

struct AcceptanceLimits
{
    int min_calibration = 50;  // percent
    double min_voltage = 8.5;  // volts
};

// A shown number without its unit ("98.48%" gives 98.48, "12.3 V" 12.3);
// -1 when there is none.
double shown_percent(const QString &text);
double shown_voltage(const QString &text);
int shown_count(const QString &text);

// The report's paragraphs, in order ("\t" between label, value and verdict).
QStringList acceptance_report(const AcceptanceData &data, const QString &device_ip, bool dead_reckoning_on,
                              const AcceptanceLimits &limits);

// The report in columns: labels and values padded to 32 characters each, so
// that the verdicts stand one below the other; empty when `report` is not
// one.
QString acceptance_column_text(const QString &report);

// The report as a file: the columns above in Latin-1, or a line that says
// it could not be made.
QByteArray acceptance_columns(const QString &report);
