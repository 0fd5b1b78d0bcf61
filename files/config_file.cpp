/*
 * Reads the program's settings from config.txt. find_config_section picks the section text out of
 * the file, is_config_section tells whether a text holds the header, and parse_config writes each
 * recognised key's value into ConfigValues. Keys are found by substring search in table order;
 * port and address keys are checked before storing, and other values are stored as text or
 * converted to numbers. parse_config ends by recomposing the SNMP arguments from the new values.
 */
#include "config_file.h"

#include "connection_options.h"

#include <QIODevice>

#include <variant>

namespace {

using Field = std::variant<QString ConfigValues::*, int ConfigValues::*, double ConfigValues::*>;

// The port flag is set only on int members and the address flag only on QString members, since
// parse_config reads the kept value back with std::get of those types and any other pairing would
// throw.
struct ConfigKey
{
    const char *name;
    Field field;
    bool port = false;     // 1 to 65535, or the value stays
    bool address = false;  // a device address, or the value stays
};

// The order matters: once a key has matched, the later keys are tested
// against its value only (so "polling_text_1" does not also set "text_1").
const ConfigKey kConfigKeys[] = {
    {"device_ip", &ConfigValues::device_ip, false, true},
    {"polling_rate", &ConfigValues::polling_rate},
    {"demo_rate", &ConfigValues::demo_rate},
    {"snmp_process", &ConfigValues::snmp_process},
    {"arguments1", &ConfigValues::arguments1},
    {"arguments2", &ConfigValues::arguments2},
    {"data_input", &ConfigValues::data_input},
    {"udp_ip", &ConfigValues::udp_ip},
    {"udp_port", &ConfigValues::udp_port, true},
    {"tcp_port", &ConfigValues::tcp_port, true},
    {"serial_port", &ConfigValues::serial_port},
    {"baud_rate", &ConfigValues::baud_rate},
    {"min_bar_1", &ConfigValues::min_bar_1},
    {"bar_1_2", &ConfigValues::bar_1_2},
    {"bar_2_3", &ConfigValues::bar_2_3},
    {"bar_3_4", &ConfigValues::bar_3_4},
    {"bar_4_5", &ConfigValues::bar_4_5},
    {"bar_5_6", &ConfigValues::bar_5_6},
    {"max_bar_6", &ConfigValues::max_bar_6},
    {"bubble", &ConfigValues::bubble},
    {"polling_button", &ConfigValues::polling_button},
    {"polling_text_1", &ConfigValues::polling_text_1},
    {"polling_text_2", &ConfigValues::polling_text_2},
    {"fix_position", &ConfigValues::fix_position},
    {"pos_x", &ConfigValues::pos_x},
    {"pos_y", &ConfigValues::pos_y},
    {"gpio1", &ConfigValues::gpio1},
    {"gpio2", &ConfigValues::gpio2},
    {"gpio3", &ConfigValues::gpio3},
    {"analog", &ConfigValues::analog},
    {"text_1", &ConfigValues::text_1},
    {"text_2", &ConfigValues::text_2},
    {"text_3", &ConfigValues::text_3},
    {"motrixctrl", &ConfigValues::motrixctrl},
    {"history_size", &ConfigValues::history_size},
    {"wlan_size", &ConfigValues::wlan_size},
    {"logsize", &ConfigValues::logsize},
    {"ac_signal", &ConfigValues::ac_signal},
    {"ac_dr", &ConfigValues::ac_dr},
    {"ac_voltage", &ConfigValues::ac_voltage},
};

// Invalid numbers become 0, as the operators of this file have always known it.
struct StoreValue
{
    ConfigValues &values;
    const QString &text;

    void operator()(QString ConfigValues::*field) const { values.*field = text; }
    void operator()(int ConfigValues::*field) const { values.*field = text.toInt(); }
    void operator()(double ConfigValues::*field) const { values.*field = text.toDouble(); }
};

// The three-argument arg replaces %1 to %3 in one pass, so a "%" inside the rejected text is not
// substituted again.
QString rejected_address_text(const QString &where, const QString &text, const QString &kept)
{
    return QStringLiteral("Ungültige Geräteadresse \"%1\" bei %2 (erlaubt ist eine IP-Adresse oder ein "
                          "Rechnername), es bleibt %3")
        .arg(text, where, kept);
}

// Cuts a comment, from its first "#" to the end, off one line.
QString without_comment(const QString &line)
{
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    return hash < 0 ? line : line.left(hash);
}

} // namespace

QString find_config_section(QIODevice &file)
{
    QString accumulator;
    QString section;
    bool inside = false;
    // Each line is appended before the checks, so a closing line belongs to the section it ends.
    // The "[" test runs before the header test, so a second header closes the open section and
    // starts a new one. For example header, "udp_port = 1", "[End]" gives those three lines.
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine());
        accumulator += line;
        if (inside && line.startsWith(QLatin1Char('['))) {
            section = accumulator;
            accumulator.clear();
            inside = false;
        }
        if (line.startsWith(kConfigHeader)) {
            accumulator = line;
            inside = true;
        }
    }
    return section;
}

bool is_config_section(const QString &section)
{
    return section.contains(kConfigHeader);
}

void parse_config(const QString &section, ConfigValues &values, QStringList *rejected)
{
    // Empty lines carry no key; the first line is the section's title.
    const QStringList lines = section.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString line = without_comment(lines.at(i));
        for (const ConfigKey &key : kConfigKeys) {
            // A substring match: the key may stand anywhere in the line, indented or not.
            if (!line.contains(QLatin1String(key.name)))
                continue;
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            // Without "=", indexOf gives -1 and the whole line becomes the value. simplified()
            // drops a CRLF file's CR and the spaces around the value and collapses inner runs of
            // whitespace, so "-v  2c" is stored as "-v 2c".
            line = line.mid(equals + 1).simplified();
            // A value that is no number gives toInt 0 and is rejected as well; "udp_port = 70000"
            // logs a line naming the port kept and leaves udp_port unchanged.
            if (key.port && !is_valid_port(line.toInt())) {
                if (rejected)
                    rejected->append(rejected_port_text(QLatin1String(key.name), line,
                                                        values.*std::get<int ConfigValues::*>(key.field)));
                continue;
            }
            if (key.address && !is_device_address(line)) {
                if (rejected)
                    rejected->append(rejected_address_text(QLatin1String(key.name), line,
                                                           values.*std::get<QString ConfigValues::*>(key.field)));
                continue;
            }
            std::visit(StoreValue{values, line}, key.field);
        }
    }
    // Done once after all lines, since device_ip and both argument strings may have been set in
    // any order.
    values.snmp_arguments = values.compose_snmp_arguments();
}
