/*
 * Reads command-line options into ConfigValues on top of the values from config.txt, and answers
 * --help and --version. apply_command_line pairs each argument with the one after it. Unknown
 * options, and values that fail their check, leave the setting unchanged; only out-of-range ports
 * are reported through rejected. answer_info_option writes the help or version text to stdout and
 * returns an exit code, or -1 when neither option is present.
 */
#include "command_line.h"

#include "files/config_values.h"
#include "files/connection_options.h"

#include <cstdio>

#ifndef TELVISTA_VERSION
#error "TELVISTA_VERSION must be defined by the build"
#endif

namespace {

const char help_text[] =
    "Aufruf: telvista [Optionen]\n"
    "\n"
    "Telvista zeigt den Zustand einer Vantabox (Mobilfunk, GPS, Koppelnavigation,\n"
    "Eingänge, WLAN) und stellt sie ein. Das Programm startet im Infobereich der\n"
    "Kontrollleiste; es liest config.txt aus dem Arbeitsverzeichnis.\n"
    "\n"
    "Optionen (sie überschreiben die Werte aus config.txt):\n"
    "  -di udp|tcp|serial     Eingangskanal (data_input)\n"
    "  -uip ADRESSE           eigene Adresse, an der UDP empfangen wird (udp_ip)\n"
    "  -uport PORT            UDP-Port, 1 bis 65535 (udp_port)\n"
    "  -devip ADRESSE         IP-Adresse des Geräts (device_ip)\n"
    "  -tport PORT            TCP-Port des Geräts, 1 bis 65535 (tcp_port)\n"
    "  -sport SCHNITTSTELLE   serielle Schnittstelle, z. B. /dev/ttyUSB0 (serial_port)\n"
    "  -baud RATE             Baudrate der seriellen Schnittstelle (baud_rate)\n"
    "  -snmp PROGRAMM         Programm für die schnelle Datenabfrage (snmp_process)\n"
    "  -demo                  spielt das Empfangsprotokoll Telvista_log.txt sofort ab\n"
    "  --help                 zeigt diese Hilfe und beendet das Programm\n"
    "  --version              zeigt die Version und beendet das Programm\n"
    "\n"
    "Ausführlich: man telvista\n";

// Text that is no number is ignored quietly; a number outside the port range
// is ignored as well, but named in `rejected`.
void set_port(const QString &option, const QString &text, int &port, QStringList *rejected)
{
    bool ok = false;
    // Only a decimal integer passes: "abc" returns here silently, while "70000" parses, fails
    // is_valid_port and is listed along with the port that is kept.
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
    // Only these exact lower-case names are accepted; "TCP" is ignored.
    if (option == QLatin1String("-di")) {
        if (value == QLatin1String("udp") || value == QLatin1String("tcp") || value == QLatin1String("serial"))
            values.data_input = value;
    } else if (option == QLatin1String("-uip")) {
        if (is_ip_address(value))
            values.udp_ip = value;
    } else if (option == QLatin1String("-uport")) {
        set_port(option, value, values.udp_port, rejected);
    } else if (option == QLatin1String("-devip")) {
        if (is_device_address(value)) {
            values.device_ip = value;
            // Recomposed right after the address changes, so the SNMP arguments follow the new
            // device_ip.
            values.snmp_arguments = values.compose_snmp_arguments();
        }
    } else if (option == QLatin1String("-tport")) {
        set_port(option, value, values.tcp_port, rejected);
    } else if (option == QLatin1String("-sport")) {
        // The serial port, baud rate and SNMP program are taken as given, without any check.
        values.serial_port = value;
    } else if (option == QLatin1String("-baud")) {
        values.baud_rate = value;
    } else if (option == QLatin1String("-snmp")) {
        values.snmp_process = value;
    }
}

} // namespace

// Because the pairs overlap, a value is also tried as an option: "-sport -baud 9600" sets
// serial_port to "-baud" and then baud_rate to "9600".
void apply_command_line(const QStringList &args, ConfigValues &values, QStringList *rejected)
{
    // The last element has no value behind it, so it is never an option.
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
        apply_option(args.at(i), args.at(i + 1), values, rejected);
}

QString info_option_text(const QStringList &args)
{
    // Starts at 1 to skip the program name; whichever option comes first wins, so "--version
    // --help" prints the version.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--help"))
            return QString::fromUtf8(help_text);
        if (args.at(i) == QLatin1String("--version"))
            return QStringLiteral("telvista " TELVISTA_VERSION "\n");
    }
    return QString();
}

int answer_info_option(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString text = info_option_text(args);
    // -1 tells the caller that no info option was given and the program should start normally.
    if (text.isEmpty())
        return -1;
    const QByteArray bytes = text.toUtf8();
    // Written as UTF-8 bytes, since the help text contains umlauts; the result is 1 only when
    // flushing stdout fails.
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
