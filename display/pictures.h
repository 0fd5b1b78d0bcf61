#pragma once

#include "display/signal_levels.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <array>

// The tray and arrow pictures, read once from the working directory: the
// display changes them several times a second and reading the files each
// time would cost more than all the rest of a status sentence.
// Each is read when first shown: most of them are not needed at the start.
struct DisplayPictures
{
    // The tray picture of a level, 0 for none.
    const QIcon &tray(int level);
    // Pfeil*_1 idle, _2 no data, _3 traffic, by 0..2.
    const QPixmap &up(int picture);
    const QPixmap &down(int picture);

private:
    std::array<QIcon, 6> tray_;
    std::array<QPixmap, 3> up_, down_;
};

// Colours of the signal bars and history cells.
inline const QColor kClear(0, 0, 0, 0);
inline const QColor kRed(255, 0, 0);
inline const QColor kAmber(255, 204, 0);
inline const QColor kGreen(85, 255, 0);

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
