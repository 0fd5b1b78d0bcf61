#include "scenario.h"

#include <array>

namespace sim {

namespace {

struct Leg
{
    Phase phase;
    qint64 cycles;
};

// One round trip near the Swiss border, long enough for each phase to show
// in the history diagram and short enough to see all of it in a few minutes:
// through town, a tunnel, out into the country where the signal weakens and
// then fails in a valley, back into coverage, over the border and back,
// into the garage and onto the depot yard.
constexpr std::array<Leg, 13> kTrip = {{
    {Phase::Driving, 90},
    {Phase::GpsOutage, 12},
    {Phase::Driving, 60},
    {Phase::WeakCoverage, 50},
    {Phase::DeadZone, 30},
    {Phase::WeakCoverage, 15},
    {Phase::Driving, 30},
    {Phase::Border, 6},
    {Phase::Roaming, 60},
    {Phase::Border, 6},
    {Phase::Driving, 30},
    {Phase::Parked, 30},
    {Phase::Depot, 45},
}};

// Index of the leg and the cycle within it.
std::pair<std::size_t, qint64> locate(qint64 cycle)
{
    qint64 offset = cycle % trip_length();
    for (std::size_t i = 0; i < kTrip.size(); ++i) {
        if (offset < kTrip[i].cycles)
            return {i, offset};
        offset -= kTrip[i].cycles;
    }
    Q_UNREACHABLE();
}

} // namespace

qint64 trip_length()
{
    qint64 total = 0;
    for (const Leg &leg : kTrip)
        total += leg.cycles;
    return total;
}

Phase phase_at(qint64 cycle)
{
    return kTrip[locate(cycle).first].phase;
}

bool phase_begins(qint64 cycle)
{
    return locate(cycle).second == 0;
}

} // namespace sim
