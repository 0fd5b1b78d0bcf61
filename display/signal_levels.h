#pragma once

#include "files/config_values.h"

#include <QColor>

#include <array>

// Colours of the signal bars and history cells.
inline const QColor kClear(0, 0, 0, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kAmber(255, 204, 0);
inline const QColor kGreen(85, 255, 0);

constexpr int kLevelCount = 6;

// The thresholds T0..T6 from the configuration.
std::array<int, kLevelCount + 1> signal_thresholds(const ConfigValues &config);

// Level 1..6 of a value (T(k-1) < v <= T(k)), 0 when it has none.
int signal_level(double value, const std::array<int, kLevelCount + 1> &thresholds);

// The colour of a level: red at levels 1 and 2, amber at 3, green above.
QColor level_colour(int level);

// Colour of bar 1..6 at a level: the bars up to the level are lit.
QColor bar_colour(int level, int bar);

// Tray picture of levels 0 (none) to 5; level 6 shows the level-5 picture.
QString tray_icon_path(int level);
