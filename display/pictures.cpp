#include "pictures.h"

#include "display/signal_levels.h"

void DisplayPictures::load()
{
    for (int level = 0; level < int(tray.size()); ++level)
        tray[level] = QIcon(tray_icon_path(level));
    for (int picture = 1; picture <= int(up.size()); ++picture) {
        up[picture - 1] = QPixmap(QStringLiteral("data/Pfeilup_%1.png").arg(picture));
        down[picture - 1] = QPixmap(QStringLiteral("data/Pfeildown_%1.png").arg(picture));
    }
}
