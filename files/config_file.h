#pragma once

#include "config_values.h"
#include "connection_options.h"

#include <QString>
#include <QStringList>

class QIODevice;

inline const QString kConfigHeader = QStringLiteral("[Configuration for Telvista]");

// config.txt is a short hand-edited text; anything larger, or anything that
// is not a regular file (a FIFO would block the start for good), is not one.
constexpr qint64 kMaxConfigFileBytes = 1024 * 1024;

// Reads the file line by line and returns the text of its last complete
// configuration section: the header line up to and including the next line
// that starts with "[". The result holds no header when the file has no
// complete section.
QString find_config_section(QIODevice &file);

bool is_config_section(const QString &section);

// Fills the values from a section text and recomposes snmp_arguments. A port
// number outside 1 to 65535, and a device address that is none (see
// is_device_address), leave the value as it was; `rejected` then gets a line
// for the debug window that names it.
void parse_config(const QString &section, ConfigValues &values, QStringList *rejected = nullptr);
