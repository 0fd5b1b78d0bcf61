#include "signal_levels.h"

std::array<int, kLevelCount + 1> signal_thresholds(const ConfigValues &config)
{
    return {config.min_bar_1, config.bar_1_2, config.bar_2_3, config.bar_3_4,
            config.bar_4_5,   config.bar_5_6, config.max_bar_6};
}

int signal_level(double value, const std::array<int, kLevelCount + 1> &thresholds)
{
    for (int level = 1; level <= kLevelCount; ++level) {
        if (thresholds[level - 1] < value && value <= thresholds[level])
            return level;
    }
    return 0;
}

QColor level_colour(int level)
{
    if (level <= 2)
        return kRed;
    return level == 3 ? kAmber : kGreen;
}

QColor bar_colour(int level, int bar)
{
    return bar > level ? kClear : level_colour(level);
}

QString tray_icon_path(int level)
{
    return QStringLiteral("Icons/Icon%1.png").arg(level);
}
