#pragma once

#include "files/config_values.h"

#include <QString>
#include <QtGlobal>

#include <array>

// Signal levels 1..6, one bar each; the history diagram has a row per level
// and a column per report, newest rightmost.
constexpr int kLevelCount = 6;
constexpr int kHistoryColumns = 10;

// How a bar or history cell is lit.
enum class Lamp { Clear, Red, Amber, Green };

// The thresholds T0..T6 from the configuration.
std::array<int, kLevelCount + 1> signal_thresholds(const ConfigValues &config);

// Level 1..6 of a value (T(k-1) < v <= T(k)), 0 when it has none.
int signal_level(double value, const std::array<int, kLevelCount + 1> &thresholds);

// The lamp of a level: red at levels 1 and 2, amber at 3, green above.
Lamp level_lamp(int level);

// The colour of a lit lamp as 0xRRGGBB, the same on the window and in
// exported files; 0 for a clear one.
quint32 lamp_rgb(Lamp lamp);

// Lamp of bar 1..6 at a level: the bars up to the level are lit.
Lamp bar_lamp(int level, int bar);

// Tray picture of levels 0 (none) to 5; level 6 shows the level-5 picture.
QString tray_icon_path(int level);
