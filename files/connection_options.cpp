/*
 * Checks the connection dialog's typed fields and keeps its history lists. The address and port
 * validators build on one another: is_device_address and is_ip_address combine the IPv4, host-name
 * and IPv6 checks. connection_fields_error picks the checks for the chosen channel and stops at
 * the first field that fails. It turns that field into a German message through address_error or
 * port_error. channel_name and add_to_history stand apart from the checks.
 */
#include "connection_options.h"

#include "config_values.h"

#include <QHostAddress>
#include <QRegularExpression>

bool is_ipv4_address(const QString &text)
{
    static const QRegularExpression quad(QStringLiteral("^(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\."
                                                        "(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch match = quad.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        if (match.captured(i).toInt() > 255)
            return false;
    }
    return true;
}

bool is_host_name(const QString &text)
{
    // One to 63 characters per label, first and last a letter or digit, so "a-.b" fails at the
    // label "a-".
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (text.isEmpty() || text.size() > 253)
        return false;
    // A leading, trailing or doubled dot yields an empty label, which the pattern rejects, so
    // "host." is refused.
    const QStringList labels = text.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    return !digits.match(labels.last()).hasMatch();
}

bool is_ipv6_address(const QString &text)
{
    // QHostAddress takes any text after "%" as the scope, blanks included,
    // and forgives blanks around the address: both are checked here first.
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Fa-f:.]+(%[A-Za-z0-9_.-]+)?$"));
    if (!shape.match(text).hasMatch())
        return false;
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv6Protocol;
}

bool is_device_address(const QString &text)
{
    return is_ipv4_address(text) || is_host_name(text) || is_ipv6_address(text);
}

bool is_ip_address(const QString &text)
{
    return is_ipv4_address(text) || is_ipv6_address(text);
}

bool is_port_text(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,5}$"));
    // The pattern allows at most five digits, so toInt cannot overflow; leading zeros pass, and
    // "00080" is judged by is_valid_port as 80.
    return decimal.match(text).hasMatch() && is_valid_port(text.toInt());
}

namespace {

QString address_error(const QString &field, const QString &text, bool host_name_allowed)
{
    // Only TCP's device address passes true, so only there does the message offer a host name.
    return host_name_allowed
               ? QStringLiteral("Ungültige Eingabe im Feld \"%1\": \"%2\"\n"
                                "Erlaubt ist eine IPv4-Adresse (z. B. 127.0.0.2) oder ein Rechnername.")
                     .arg(field, text)
               : QStringLiteral("Ungültige Eingabe im Feld \"%1\": \"%2\"\n"
                                "Erlaubt ist eine IPv4-Adresse (z. B. 127.0.0.2).")
                     .arg(field, text);
}

QString port_error(const QString &field, const QString &text)
{
    return QStringLiteral("Ungültige Eingabe im Feld \"%1\": \"%2\"\nErlaubt ist eine Portnummer von %3 bis %4.")
        .arg(field, text)
        .arg(kMinPort)
        .arg(kMaxPort);
}

} // namespace

QString channel_name(ConnectionChannel channel)
{
    // None, and any value not listed, falls through to "none".
    switch (channel) {
    case ConnectionChannel::Udp: return QStringLiteral("udp");
    case ConnectionChannel::Tcp: return QStringLiteral("tcp");
    case ConnectionChannel::Serial: return QStringLiteral("serial");
    case ConnectionChannel::None: break;
    }
    return QStringLiteral("none");
}

QString connection_fields_error(ConnectionChannel channel, const ConnectionFields &fields)
{
    const QString device = QStringLiteral("IP-Adresse");
    // Each case checks its fields in a fixed order and returns at the first failure, so only one
    // message is shown at a time; fields the channel does not use are not checked.
    switch (channel) {
    case ConnectionChannel::Udp:
        if (!is_ipv4_address(fields.device_ip))
            return address_error(device, fields.device_ip, false);
        if (!is_ipv4_address(fields.udp_ip))
            return address_error(QStringLiteral("UDP Host"), fields.udp_ip, false);
        if (!is_port_text(fields.udp_port))
            return port_error(QStringLiteral("UDP Port"), fields.udp_port);
        return QString();
    case ConnectionChannel::Tcp:
        if (!is_ipv4_address(fields.device_ip) && !is_host_name(fields.device_ip))
            return address_error(device, fields.device_ip, true);
        if (!is_port_text(fields.tcp_port))
            return port_error(QStringLiteral("TCP Port"), fields.tcp_port);
        return QString();
    case ConnectionChannel::Serial:
        // The device address still names the device for its web pages and SNMP.
        if (!is_ipv4_address(fields.device_ip))
            return address_error(device, fields.device_ip, false);
        return QString();
    case ConnectionChannel::None:
        break;
    }
    // None needs no fields and so never has an error.
    return QString();
}

void add_to_history(QStringList &list, const QString &value, int history_size)
{
    // A value already present is neither added again nor moved to the end.
    if (!list.contains(value))
        list.append(value);
    // At most one entry goes per call: with history_size 5, a list of 7 that gains a new value
    // shrinks from 8 to 7, not to 5.
    if (!list.isEmpty() && list.size() > history_size)
        list.removeFirst();
}
