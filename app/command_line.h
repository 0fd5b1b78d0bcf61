#pragma once

#include <QStringList>

struct ConfigValues;

// Applies "-di", "-uip", "-uport", "-devip", "-tport", "-sport", "-baud" and
// "-snmp". Every element is tested against every option, so a value that
// equals an option name counts as that option too; invalid values are ignored.
// A port number outside 1 to 65535 is ignored too and named in `rejected`,
// one line for the debug window each.
void apply_command_line(const QStringList &args, ConfigValues &values, QStringList *rejected = nullptr);

// "--help" and "--version" anywhere among the arguments behind the program
// path: the text to print (the help in German, the version as "telvista
// 2.6.0"), or an empty text when neither is there. The first of the two
// that appears wins.
QString info_option_text(const QStringList &args);

// Checked before the application object exists, so that both answer
// without a display: prints the text of `info_option_text` on standard
// output and returns 0, or returns -1 when the program is to start.
int answer_info_option(int argc, char *argv[]);
