/*
 * Hands out tray icons and arrow pixmaps from fixed arrays, filling each slot on first request.
 * Both go through read_picture, which finds the file, reads it and reports a null result.
 */
#include "pictures.h"

#include "display/window/icon_files.h"
#include "display/window/lazy_icon.h"
#include "display/signal_levels.h"
#include "files/data_paths.h"

#include <utility>

namespace {

// The picture `relative` from the working directory or else the built-in
// one; one that cannot be read is told to `report`.
QPixmap read_picture(const QString &relative, const std::function<void(const QString &)> &report)
{
    const QString path = find_data_file(relative);
    QPixmap picture = png_picture(path);
    if (picture.isNull() && report)
        report(QStringLiteral("Bild %1 kann nicht gelesen werden").arg(path));
    return picture;
}

} // namespace

DisplayPictures::DisplayPictures(std::function<void(const QString &)> report) : report_(std::move(report)) {}

const QIcon &DisplayPictures::tray(int level)
{
    // at() throws std::out_of_range for a level outside 0..5. A lazy icon is never null, so each
    // slot is set once and its file is read on first draw.
    QIcon &icon = tray_.at(std::size_t(level));
    if (icon.isNull()) {
        icon = lazy_icon([path = tray_icon_path(level), report = report_] {
            return QIcon(read_picture(path, report));
        });
    }
    return icon;
}

const QPixmap &DisplayPictures::arrow(Arrows &pictures, const char *direction, int picture)
{
    // An empty slot is read once and kept even when null, so a bad file is reported only once;
    // e.g. up(2) reads data/Pfeilup_3.png.
    std::optional<QPixmap> &shown = pictures.at(std::size_t(picture));
    if (!shown)
        shown = read_picture(QStringLiteral("data/Pfeil%1_%2.png").arg(QLatin1String(direction)).arg(picture + 1),
                             report_);
    return *shown;
}

const QPixmap &DisplayPictures::up(int picture) { return arrow(up_, "up", picture); }
const QPixmap &DisplayPictures::down(int picture) { return arrow(down_, "down", picture); }
