#pragma once

#include <QStringList>

struct ConfigValues;

// Applies "-di", "-uip", "-uport", "-devip", "-tport", "-sport", "-baud" and
// "-snmp". Every element is tested against every option, so a value that
// equals an option name counts as that option too; invalid values are ignored.
// A port number outside 1 to 65535 is ignored too and named in `rejected`,
// one line for the debug window each.
void apply_command_line(const QStringList &args, ConfigValues &values, QStringList *rejected = nullptr);
