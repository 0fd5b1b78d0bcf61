#pragma once

#include <QByteArray>
#include <QStringList>

namespace sim {

// XOR of every byte of a sentence body, the text between "$" and "*".
quint8 checksum(const QByteArray &body);

// One complete line as the device sends it: "$" + address and fields joined
// by "," + "*" + two upper-case hexadecimal checksum digits + CR LF.
QByteArray sentence(const QString &address, const QStringList &fields);

// A proprietary "$GPTXT" sentence: field 1 is the type, the values follow.
QByteArray gptxt(const QString &type, const QStringList &values);

// Commands reach the device without any terminator, so one datagram or one
// TCP read may hold several run together. A command starts at every
// "MXCTL:" or "SHELL: " and runs to the next one. Text in front of the first
// prefix is kept as a command of its own, so an unknown command still shows
// up. Control and non-ASCII bytes are dropped and blanks trimmed at both ends;
// pieces left empty by that are not commands.
QStringList split_commands(const QByteArray &data);

} // namespace sim
