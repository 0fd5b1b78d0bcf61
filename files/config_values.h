#pragma once

#include "files/connection_options.h"

#include <QString>

// Valid UDP and TCP port numbers; anything else would wrap when it is cast
// to 16 bits (88715 would become 23179).
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;

inline bool is_valid_port(int port)
{
    return port >= kMinPort && port <= kMaxPort;
}

// Debug window line for a port number that was not taken: `where` is the
// key or option, `text` the value as given, `kept` the port that stays.
inline QString rejected_port_text(const QString &where, const QString &text, int kept)
{
    return QStringLiteral("Ungültige Portnummer \"%1\" bei %2 (erlaubt %3 bis %4), es bleibt %5")
        .arg(text, where)
        .arg(kMinPort)
        .arg(kMaxPort)
        .arg(kept);
}

// Program-wide operating values. They start with the built-in defaults,
// config.txt overwrites them once at start and the command line overrides
// the connection values afterwards.
struct ConfigValues
{
    QString device_ip = QStringLiteral("192.168.1.3");
    int polling_rate = 1000;
    int demo_rate = 15000;
    QString snmp_process = QStringLiteral("snmpget");
    QString arguments1 = QStringLiteral("-v 2c -c QUERYX");
    QString arguments2 = QStringLiteral("1.3.6.1.4.1.39514.3.1.2.11.77.111.100.101.109.83.116.97.116.117.115");
    QString data_input = QStringLiteral("udp");
    QString udp_ip = QStringLiteral("192.168.1.1");
    int udp_port = 13179;
    int tcp_port = 13179;
    QString serial_port = QStringLiteral("COM7");
    QString baud_rate = QStringLiteral("38400");
    int min_bar_1 = -150;
    int bar_1_2 = -90;
    int bar_2_3 = -80;
    int bar_3_4 = -70;
    int bar_4_5 = -60;
    int bar_5_6 = -50;
    int max_bar_6 = -10;
    QString bubble = QStringLiteral("yes");
    QString polling_button = QStringLiteral("yes");
    QString polling_text_1 = QStringLiteral("Schnelle Datenabfrage");
    QString polling_text_2 = QStringLiteral("Datenabfrage beenden");
    QString fix_position = QStringLiteral("no");
    int pos_x = 0;
    int pos_y = 0;
    QString gpio1 = QStringLiteral("yes");
    QString gpio2 = QStringLiteral("yes");
    QString gpio3 = QStringLiteral("yes");
    QString analog = QStringLiteral("yes");
    QString text_1 = QStringLiteral("DIgn");
    QString text_2 = QStringLiteral("DIn1");
    QString text_3 = QStringLiteral("DIn2");
    QString motrixctrl = QStringLiteral("no");
    int history_size = 4;
    int wlan_size = 20;
    int logsize = 100000000;
    int ac_signal = -80;
    int ac_dr = 50;
    double ac_voltage = 8.5;

    // Arguments of the SNMP query program; recomposed after a parse of
    // config.txt and after the -devip option.
    QString snmp_arguments = compose_snmp_arguments();

    // The channel `data_input` names; anything else is none.
    ConnectionChannel channel() const
    {
        if (data_input == QLatin1String("udp"))
            return ConnectionChannel::Udp;
        if (data_input == QLatin1String("tcp"))
            return ConnectionChannel::Tcp;
        if (data_input == QLatin1String("serial"))
            return ConnectionChannel::Serial;
        return ConnectionChannel::None;
    }

    QString compose_snmp_arguments() const
    {
        return arguments1 + QLatin1Char(' ') + device_ip + QLatin1Char(' ') + arguments2;
    }
};
