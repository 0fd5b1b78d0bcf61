/*
 * Rewrites the connection keys of config.txt for the channel chosen. build_config_text reads the
 * whole file, finds the last configuration section and hands its lines to that channel's rewrite,
 * and write_config stores the resulting text. Lines that do not begin with one of the channel's
 * keys, comments and line ends included, are joined back unchanged.
 */
#include "config_writer.h"

#include "config_file.h"
#include "replace_file.h"

#include <QIODevice>

namespace {

struct KeyValue
{
    const char *key;
    QString value;
};

// The line ends are split off at "\n"; a CR left at the end of a line is
// put back behind the new text.
void rewrite_lines(QStringList &lines, std::initializer_list<KeyValue> keys)
{
    // A line is matched by its start, so an indented key is left alone, and the break stops at the
    // first key that matches. With 14000, "udp_port = 13179 # Port\r" becomes "udp_port = 14000 #
    // Port\r"; without a comment the new line ends in a space.
    for (QString &line : lines) {
        for (const KeyValue &entry : keys) {
            if (!line.startsWith(QLatin1String(entry.key)))
                continue;
            const bool cr = line.endsWith(QLatin1Char('\r'));
            const QString body = cr ? line.chopped(1) : line;
            line = QLatin1String(entry.key) + QStringLiteral(" = ") + entry.value + QLatin1Char(' ') +
                   config_comment(body) + (cr ? QStringLiteral("\r") : QString());
            break;
        }
    }
}

} // namespace

QString config_comment(const QString &line)
{
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    return hash < 0 ? QString() : line.mid(hash);
}

void rewrite_udp_lines(QStringList &lines, const ConnectionFields &fields)
{
    rewrite_lines(lines, {{"device_ip", fields.device_ip},
                          {"data_input", QStringLiteral("udp")},
                          {"udp_ip", fields.udp_ip},
                          {"udp_port", fields.udp_port}});
}

void rewrite_tcp_lines(QStringList &lines, const ConnectionFields &fields)
{
    rewrite_lines(lines, {{"data_input", QStringLiteral("tcp")},
                          {"device_ip", fields.device_ip},
                          {"tcp_port", fields.tcp_port}});
}

void rewrite_serial_lines(QStringList &lines, const ConnectionFields &fields)
{
    rewrite_lines(lines, {{"device_ip", fields.device_ip},
                          {"data_input", QStringLiteral("serial")},
                          {"serial_port", fields.serial_port},
                          {"baud_rate", fields.baud_rate}});
}

QString build_config_text(QIODevice &file, ConnectionChannel channel, const ConnectionFields &fields)
{
    QString whole;
    qsizetype section_start = -1;  // behind the last header line
    qsizetype section_end = -1;    // behind the line that closes it
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine());
        whole += line;
        // section_start lies behind the header line, so the header is never rewritten. A later
        // header resets both ends, so the last header decides, and when it has no closing "[" line
        // the text comes back unchanged.
        if (section_start >= 0 && section_end < 0 && line.startsWith(QLatin1Char('[')))
            section_end = whole.size();
        if (line.startsWith(kConfigHeader)) {
            section_start = whole.size();
            section_end = -1;
        }
    }
    if (section_start < 0 || section_end < 0)
        return whole;

    // The slice ends with the closing line's newline, so split leaves a last empty element and
    // join puts the same text back.
    QStringList lines = whole.mid(section_start, section_end - section_start).split(QLatin1Char('\n'));
    switch (channel) {
    case ConnectionChannel::Udp:
        rewrite_udp_lines(lines, fields);
        break;
    case ConnectionChannel::Tcp:
        rewrite_tcp_lines(lines, fields);
        break;
    case ConnectionChannel::Serial:
        rewrite_serial_lines(lines, fields);
        break;
    case ConnectionChannel::None:
        break;
    }
    return whole.left(section_start) + lines.join(QLatin1Char('\n')) + whole.mid(section_end);
}

bool write_config(const QString &path, const QString &text)
{
    // toLatin1 matches the fromLatin1 reading; characters outside Latin-1 become "?".
    return replace_file(path, text.toLatin1());
}
