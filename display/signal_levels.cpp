/*
 * Turns a value into a level by the configured thresholds, and a level into its bar lamps, colours
 * and tray picture.
 */
#include "signal_levels.h"

std::array<int, kLevelCount + 1> signal_thresholds(const ConfigValues &config)
{
    return {config.min_bar_1, config.bar_1_2, config.bar_2_3, config.bar_3_4,
            config.bar_4_5,   config.bar_5_6, config.max_bar_6};
}

int signal_level(double value, const std::array<int, kLevelCount + 1> &thresholds)
{
    for (int level = 1; level <= kLevelCount; ++level) {
        // The first interval holding the value wins; with thresholds 0,10,..,60 a value of 10 is
        // level 1, 10.5 is level 2, and 0 or 61 is level 0.
        if (thresholds[level - 1] < value && value <= thresholds[level])
            return level;
    }
    return 0;
}

Lamp level_lamp(int level)
{
    if (level <= 2)
        return Lamp::Red;
    return level == 3 ? Lamp::Amber : Lamp::Green;
}

quint32 lamp_rgb(Lamp lamp)
{
    switch (lamp) {
    case Lamp::Red: return 0xff0000;
    case Lamp::Amber: return 0xffcc00;
    case Lamp::Green: return 0x55ff00;
    case Lamp::Clear: break;
    }
    return 0;
}

Lamp bar_lamp(int level, int bar)
{
    return bar > level ? Lamp::Clear : level_lamp(level);
}

QString tray_icon_path(int level)
{
    return QStringLiteral("Icons/Icon%1.png").arg(level);
}
