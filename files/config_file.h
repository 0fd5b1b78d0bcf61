#pragma once

#include "config_values.h"

#include <QString>
#include <QStringList>

class QIODevice;

inline const QString kConfigHeader = QStringLiteral("[Configuration for Telvista]");

// Reads the file line by line and returns the text of its last complete
// configuration section: the header line up to and including the next line
// that starts with "[". The result holds no header when the file has no
// complete section.
QString find_config_section(QIODevice &file);

bool is_config_section(const QString &section);

// Fills the values from a section text and recomposes snmp_arguments.
void parse_config(const QString &section, ConfigValues &values);
