#pragma once

#include "display/signal_levels.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <array>
#include <functional>
#include <optional>

// The tray and arrow pictures, read once (from the working directory, else
// the copies built into the program: find_data_file): the
// display changes them several times a second and reading the files each
// time would cost more than all the rest of a status sentence.
// Each is read when first shown: most of them are not needed at the start.
// A picture that cannot be read is tried once and then shows as none.
struct DisplayPictures
{
    // `report` hears once of each picture that cannot be read.
    explicit DisplayPictures(std::function<void(const QString &)> report = {});

    // The tray picture of a level, 0 for none.
    const QIcon &tray(int level);
    // Pfeil*_1 idle, _2 no data, _3 traffic, by 0..2.
    const QPixmap &up(int picture);
    const QPixmap &down(int picture);

private:
    using Arrows = std::array<std::optional<QPixmap>, 3>;  // empty until read; null if unreadable
    const QPixmap &arrow(Arrows &pictures, const char *direction, int picture);

    std::function<void(const QString &)> report_;
    std::array<QIcon, 6> tray_;
    Arrows up_, down_;
};

// Colours of the signal bars and history cells.
inline const QColor kClear(0, 0, 0, 0);
inline const QColor kRed = QColor::fromRgb(lamp_rgb(Lamp::Red));
inline const QColor kAmber = QColor::fromRgb(lamp_rgb(Lamp::Amber));
inline const QColor kGreen = QColor::fromRgb(lamp_rgb(Lamp::Green));

inline QColor lamp_colour(Lamp lamp)
{
    switch (lamp) {
    case Lamp::Red: return kRed;
    case Lamp::Amber: return kAmber;
    case Lamp::Green: return kGreen;
    case Lamp::Clear: break;
    }
    return kClear;
}
