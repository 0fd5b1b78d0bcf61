#pragma once

#include <QIcon>
#include <QPixmap>

#include <array>

// The tray and arrow pictures, read once from the working directory: the
// display changes them several times a second and reading the files each
// time would cost more than all the rest of a status sentence.
struct DisplayPictures
{
    std::array<QIcon, 6> tray;          // by level, 0 for none
    std::array<QPixmap, 3> up, down;    // Pfeil*_1 idle, _2 no data, _3 traffic

    void load();
};
