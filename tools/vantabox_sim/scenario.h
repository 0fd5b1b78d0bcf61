#pragma once

#include <QtGlobal>

namespace sim {

// What the vehicle is doing. Each phase shapes several sentences at once, so
// the program sees consistent pictures (no traffic while deregistered, no
// fix in the garage, mobile IP over the WLAN only at the depot).
enum class Phase {
    Driving,   // home network, GPS fix, moving
    GpsOutage, // tunnel: no satellites, dead reckoning carries the position
    WeakCoverage, // open country far from the masts: weak signal, older modes
    DeadZone,  // a valley without coverage: no network at all, GPS fix kept
    Border,    // network lost while crossing the border: DEREGISTERED
    Roaming,   // foreign network, roaming
    Parked,    // garage: ignition off, no fix, stored static position
    Depot,     // depot yard: standing, depot WLAN in range
};

// The phase of the given cycle. The trip repeats after `trip_length()`
// cycles, one simulated second each.
Phase phase_at(qint64 cycle);
qint64 trip_length();

// True on the first cycle of a phase.
bool phase_begins(qint64 cycle);

} // namespace sim
