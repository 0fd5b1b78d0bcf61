/*
 * Reads each tray and arrow picture on its first request and keeps it in the struct's arrays; a
 * later call returns the stored one, and an index outside an array throws through std::array::at.
 */
#include "pictures.h"

#include "display/icon_files.h"
#include "display/lazy_icon.h"
#include "display/signal_levels.h"

const QIcon &DisplayPictures::tray(int level)
{
    QIcon &icon = tray_.at(std::size_t(level));
    if (icon.isNull())
        icon = lazy_icon([path = tray_icon_path(level)] { return QIcon(png_picture(path)); });
    return icon;
}

namespace {

const QPixmap &arrow(std::array<QPixmap, 3> &pictures, const char *direction, int picture)
{
    QPixmap &shown = pictures.at(std::size_t(picture));
    if (shown.isNull())
        shown = png_picture(QStringLiteral("data/Pfeil%1_%2.png").arg(QLatin1String(direction)).arg(picture + 1));
    return shown;
}

} // namespace

const QPixmap &DisplayPictures::up(int picture) { return arrow(up_, "up", picture); }
const QPixmap &DisplayPictures::down(int picture) { return arrow(down_, "down", picture); }
