#include "sentences.h"

#include "control/device_commands.h"

namespace sim {

namespace {

// The two command families of the program's command table: control commands
// and shell commands.
const QLatin1String kCommandPrefixes[] = {latin1_view(kControlPrefix), latin1_view(kShellPrefix)};

// Position of the next command prefix at or after `from`, or -1.
qsizetype next_prefix(const QString &text, qsizetype from)
{
    qsizetype nearest = -1;
    for (const QLatin1String &prefix : kCommandPrefixes) {
        const qsizetype at = text.indexOf(prefix, from);
        if (at >= 0 && (nearest < 0 || at < nearest))
            nearest = at;
    }
    return nearest;
}

// Keeps printable ASCII only: what is left of a command after line noise.
QString printable_part(const QString &piece)
{
    QString kept;
    kept.reserve(piece.size());
    for (const QChar c : piece) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            kept.append(c);
    }
    return kept.trimmed();
}

} // namespace

quint8 checksum(const QByteArray &body)
{
    quint8 sum = 0;
    for (const char byte : body)
        sum ^= static_cast<quint8>(byte);
    return sum;
}

QByteArray sentence(const QString &address, const QStringList &fields)
{
    const QByteArray body = (QStringList{address} + fields).join(QLatin1Char(',')).toLatin1();
    const QByteArray digits = QByteArray::number(checksum(body), 16).toUpper().rightJustified(2, '0');
    return '$' + body + '*' + digits + "\r\n";
}

QByteArray gptxt(const QString &type, const QStringList &values)
{
    return sentence(QStringLiteral("GPTXT"), QStringList{type} + values);
}

QStringList split_commands(const QByteArray &data)
{
    const QString text = QString::fromLatin1(data);
    QStringList commands;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = next_prefix(text, start + 1);
        if (end < 0)
            end = text.size();
        const QString command = printable_part(text.mid(start, end - start));
        if (!command.isEmpty())
            commands.append(command);
        start = end;
    }
    return commands;
}

} // namespace sim
