/*
 * Draws signal values on the six bars, the tray icon and the history diagram, taking levels from
 * the configured thresholds. prepare_history_cells fills history_cells by object name and has to
 * run before any history is drawn; every frame is then coloured through paint_frame.
 */
#include "app/telvista.h"

#include "display/pictures.h"
#include "display/signal_levels.h"
#include "ui_telvista.h"

#include <QFrame>

void telvista::prepare_history_cells()
{
    for (int column = 0; column < kHistoryColumns; ++column) {
        for (int row = 0; row < kLevelCount; ++row) {
            // Names are bar<column>_<row>: bar9_5 is the rightmost column's level-6 cell.
            QFrame *cell = ui->history_diagram->findChild<QFrame *>(QStringLiteral("bar%1_%2").arg(column).arg(row));
            cell->setStyleSheet(QStringLiteral("QFrame {color: lightGray; }"));
            cell->setFrameShadow(QFrame::Plain);
            cell->setFrameShape(QFrame::Box);
            history_cells[column][row] = cell;
        }
    }
}

void telvista::paint_frame(QFrame *frame, const QColor &colour)
{
    // Most reports leave most cells as they are; repainting them is costly.
    if (frame->autoFillBackground() && frame->palette().color(backgroundRole()) == colour)
        return;
    QPalette palette = frame->palette();
    palette.setBrush(backgroundRole(), QBrush(colour));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
}

void telvista::show_signal_bars(double level)
{
    const int bars = signal_level(level, signal_thresholds(config));
    // A value with no level leaves the bars and the tray as they were.
    if (bars == 0)
        return;
    QFrame *const frames[kLevelCount] = {ui->bar_1, ui->bar_2, ui->bar_3, ui->bar_4, ui->bar_5, ui->bar_6};
    for (int bar = 1; bar <= kLevelCount; ++bar)
        paint_frame(frames[bar - 1], lamp_colour(bar_lamp(bars, bar)));
    update_tray_icon(bars);
}

// Level 0 is the picture without a level.
void telvista::update_tray_icon(int level)
{
    const QIcon &image = pictures->tray[qMin(level, 5)];
    if (tray_icon->icon().cacheKey() != image.cacheKey())
        tray_icon->setIcon(image);
}

void telvista::add_history_value(int level)
{
    signal_history.append(level);
    // The eleventh value drops the oldest, shifting every column one to the left.
    if (signal_history.size() > kHistoryColumns)
        signal_history.removeFirst();
    draw_history();
}

// One lit cell per value, in the row of its level; newest value rightmost
// once ten have arrived.
void telvista::draw_history()
{
    const auto thresholds = signal_thresholds(config);
    // With fewer than ten values only that many columns are redrawn; the others keep what they
    // showed.
    for (int column = 0; column < signal_history.size(); ++column) {
        for (QFrame *cell : history_cells[column])
            paint_frame(cell, kClear);
        const int level = signal_level(signal_history[column], thresholds);
        if (level > 0)
            paint_frame(history_cells[column][level - 1], lamp_colour(level_lamp(level)));
    }
}

void telvista::clear_history()
{
    signal_history.clear();
    for (const auto &column : history_cells)
        for (QFrame *cell : column)
            paint_frame(cell, kClear);
}
