#pragma once

#include <QHostAddress>
#include <QStringList>

// What the simulator was asked to do on its command line.
struct SimOptions
{
    enum class Channel { Udp, Tcp, Serial };

    Channel channel = Channel::Udp;
    QHostAddress device_address{QStringLiteral("127.0.0.2")};
    QHostAddress program_address{QStringLiteral("127.0.0.1")};
    quint16 udp_port = 13179;
    quint16 tcp_port = 13179;
    int rate_ms = 1000;
    bool flood = false;      // send cycles back to back instead of every rate_ms
    qint64 max_cycles = 0;   // 0: no limit
    qint64 dump_cycles = 0;  // > 0: write that many cycles to standard output, send nothing
    int drop_after_s = 0;    // 0: keep TCP clients connected
    quint32 seed = 0;
    int gyro_delay_ms = 3000; // until the gyro calibration answers
    bool gyro_error = false;  // the gyro calibration fails
    int wlan_join_ms = 3000;  // from selecting a WLAN entry until it is joined
    bool wlan_no_device = false;
    bool wlan_scan_fail = false;
    bool wlan_never_join = false;
    bool wlan_depot_in_range = false; // the depot's networks all trip long
    QString wlan_extra_ssid;          // one more network, in range everywhere
    QString wlan_extra_key;           // its WPA passphrase; none: open
};

struct ParsedOptions
{
    enum class Outcome { Run, Help, Error };

    Outcome outcome = Outcome::Run;
    QString text; // help text or error message
    SimOptions options;
};

ParsedOptions parse_options(const QStringList &arguments);
