#include "pictures.h"

#include "display/signal_levels.h"

void DisplayPictures::load()
{
    for (int level = 0; level < int(tray.size()); ++level)
        tray[level] = QIcon(tray_icon_path(level));
}

namespace {

const QPixmap &arrow(std::array<QPixmap, 3> &pictures, const char *direction, int picture)
{
    QPixmap &shown = pictures.at(std::size_t(picture));
    if (shown.isNull())
        shown = QPixmap(QStringLiteral("data/Pfeil%1_%2.png").arg(QLatin1String(direction)).arg(picture + 1));
    return shown;
}

} // namespace

const QPixmap &DisplayPictures::up(int picture) { return arrow(up_, "up", picture); }
const QPixmap &DisplayPictures::down(int picture) { return arrow(down_, "down", picture); }
