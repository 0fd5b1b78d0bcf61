#pragma once

#include "connection_options.h"

#include <QString>
#include <QStringList>

class QIODevice;

// Rewriting the connection lines of config.txt. Everything but the lines of
// the chosen channel's keys comes back byte for byte: the bytes are taken as
// Latin-1 and written the same way, and a CR before a line end stays.

// The part of a line from its first "#" to its end, or an empty string.
QString config_comment(const QString &line);

// Each line that starts with one of the channel's keys (not indented) becomes
// key + " = " + value + " " + comment; keys missing from the lines are not
// added.
void rewrite_udp_lines(QStringList &lines, const ConnectionFields &fields);
void rewrite_tcp_lines(QStringList &lines, const ConnectionFields &fields);
void rewrite_serial_lines(QStringList &lines, const ConnectionFields &fields);

// Reads the whole file (opened read-only, not in text mode) and returns its
// new text with the configuration section's lines rewritten for the channel.
// Lines before the section header and after its closing "[" line are kept; a
// file without a complete section comes back unchanged.
QString build_config_text(QIODevice &file, ConnectionChannel channel, const ConnectionFields &fields);

// Replaces the file at `path` by `text` as a whole: the new content is written
// beside it and renamed over it only when complete, so a failed write leaves
// the old file as it was. False when the file could not be written.
bool write_config(const QString &path, const QString &text);
