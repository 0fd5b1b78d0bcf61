#include "command_line.h"

#include "files/config_values.h"

#include <QHostAddress>

namespace {

bool is_host_address(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text);
}

// Text that is no number is ignored quietly; a number outside the port range
// is ignored as well, but named in `rejected`.
void set_port(const QString &option, const QString &text, int &port, QStringList *rejected)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return;
    if (is_valid_port(value))
        port = value;
    else if (rejected)
        rejected->append(rejected_port_text(option, text, port));
}

void apply_option(const QString &option, const QString &value, ConfigValues &values, QStringList *rejected)
{
    if (option == QLatin1String("-di")) {
        if (value == QLatin1String("udp") || value == QLatin1String("tcp") || value == QLatin1String("serial"))
            values.data_input = value;
    } else if (option == QLatin1String("-uip")) {
        if (is_host_address(value))
            values.udp_ip = value;
    } else if (option == QLatin1String("-uport")) {
        set_port(option, value, values.udp_port, rejected);
    } else if (option == QLatin1String("-devip")) {
        if (is_host_address(value)) {
            values.device_ip = value;
            values.snmp_arguments = values.compose_snmp_arguments();
        }
    } else if (option == QLatin1String("-tport")) {
        set_port(option, value, values.tcp_port, rejected);
    } else if (option == QLatin1String("-sport")) {
        values.serial_port = value;
    } else if (option == QLatin1String("-baud")) {
        values.baud_rate = value;
    } else if (option == QLatin1String("-snmp")) {
        values.snmp_process = value;
    }
}

} // namespace

void apply_command_line(const QStringList &args, ConfigValues &values, QStringList *rejected)
{
    // The last element has no value behind it, so it is never an option.
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
        apply_option(args.at(i), args.at(i + 1), values, rejected);
}
