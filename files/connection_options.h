#pragma once

#include <QString>
#include <QStringList>

// The channel chosen in the connection options dialog.
enum class ConnectionChannel { None, Udp, Tcp, Serial };

// The name of a channel in config.txt's data_input: "udp", "tcp", "serial", "none".
QString channel_name(ConnectionChannel channel);

// What "Übernehmen" asks for: the channel chosen, its fields, and the
// remembered entries of the fields it used, the newest last. UDP uses the
// device address, the UDP host and port; TCP the device address and port;
// the serial line its port and baud rate (and keeps the device address for
// the fast data query).
struct ConnectionChange
{
    ConnectionChannel channel = ConnectionChannel::None;
    QString device_ip;
    QString udp_host;
    int udp_port = 0;
    int tcp_port = 0;
    QString serial_port;
    QString baud_rate;
    QStringList ips, udp_ips, udp_ports, tcp_ports;
};

// The dialog's fields as typed: the device address serves every channel.
struct ConnectionFields
{
    QString device_ip;
    QString udp_ip;
    QString udp_port;
    QString tcp_port;
    QString serial_port;
    QString baud_rate;
};

// Four decimal numbers from 0 to 255 joined by dots, without leading zeros
// (an address such as 010.0.0.1 would mean octal to some programs).
bool is_ipv4_address(const QString &text);
// A DNS host name: labels of letters, digits and hyphens, at most 63 each and
// 253 in all, none beginning or ending with a hyphen; the last label is not
// purely numeric, so a mistyped address is not taken for a name.
bool is_host_name(const QString &text);
// An IPv6 address as QHostAddress reads it, with at most a scope id of
// letters, digits, "_", "-" and "." after "%".
bool is_ipv6_address(const QString &text);
// An IPv4 or IPv6 address or a host name. None of them holds a blank or a
// control character or begins with "-", so the device address stays one
// argument of the query program and is never read as an option.
bool is_device_address(const QString &text);
// An IPv4 or IPv6 address (no host name): where the program binds.
bool is_ip_address(const QString &text);
// A decimal port number from 1 to 65535.
bool is_port_text(const QString &text);

// The message for the first field of the channel that cannot be used, naming
// that field; empty when all of them can. A device or UDP address must be an
// IPv4 address; with TCP the device may also be given by host name.
QString connection_fields_error(ConnectionChannel channel, const ConnectionFields &fields);

// Appends a value that the list does not hold yet; then, if the list has
// grown beyond `history_size`, drops its oldest (first) entry once.
void add_to_history(QStringList &list, const QString &value, int history_size);
