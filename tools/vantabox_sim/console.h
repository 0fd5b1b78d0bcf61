#pragma once

#include <QString>

namespace sim {

// One line on standard output, flushed at once: scripts and tests wait for
// READY, PTY and CMD lines while the simulator keeps running.
void print_line(const QString &line);

// One line of diagnostics on standard error.
void print_note(const QString &line);

} // namespace sim
