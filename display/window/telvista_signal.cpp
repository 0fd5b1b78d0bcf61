#include "app/window/telvista.h"

#include "display/window/pictures.h"
#include "display/signal_levels.h"
#include "ui_telvista.h"

#include <QFrame>
#include <QHash>

void telvista::prepare_history_cells()
{
    for (QFrame *bar : {ui->bar_1, ui->bar_2, ui->bar_3, ui->bar_4, ui->bar_5, ui->bar_6})
        signal_bars.add(bar);
    // The cells are the diagram's frames "bar<column>_<row>". Their boxes are
    // light grey, from the diagram's palette, which they take as they are
    // made: setting it on each cell afterwards was a good part of start-up.
    QHash<QString, QFrame *> by_name;
    for (QFrame *cell : ui->history_diagram->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
        by_name.insert(cell->objectName(), cell);
    for (int column = 0; column < kHistoryColumns; ++column) {
        for (int row = 0; row < kLevelCount; ++row) {
            QFrame *cell = by_name.value(QStringLiteral("bar%1_%2").arg(column).arg(row));
            history_cells[column][row] = cell;
            history_lamps.add(cell);
        }
    }
}

void telvista::show_signal_bars(double level)
{
    const int bars = signal_level(level, signal_thresholds(config));
    if (bars == 0)
        return;
    for (int bar = 1; bar <= kLevelCount; ++bar)
        signal_bars.light(std::size_t(bar - 1), bar_lamp(bars, bar));
    update_tray_icon(bars);
}

// Level 0 is the picture without a level.
void telvista::update_tray_icon(int level)
{
    const QIcon &image = pictures->tray(qMin(level, 5));
    if (tray_icon->icon().cacheKey() != image.cacheKey())
        tray_icon->setIcon(image);
}

// One lit cell per value, in the row of its level; newest value rightmost
// once ten have arrived.
void telvista::draw_history()
{
    const auto thresholds = signal_thresholds(config);
    const LampFrames::Together together(history_lamps);
    const QList<int> &history = state->signal.history;
    for (int column = 0; column < history.size(); ++column) {
        const int level = signal_level(history[column], thresholds);
        for (int row = 0; row < kLevelCount; ++row)
            history_lamps.light(std::size_t(column * kLevelCount + row),
                                row == level - 1 ? level_lamp(level) : Lamp::Clear);
    }
}

void telvista::clear_history()
{
    history_lamps.clear_all();
}
