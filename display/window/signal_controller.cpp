#include "display/window/signal_controller.h"

#include "display/window/held_values.h"
#include "link/device_link.h"
#include "status/device_decoder.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QFrame>
#include <QHash>

SignalController::SignalController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("signal"));
    Ui::Form &ui = parts_.ui;
    for (QFrame *bar : {ui.bar_1, ui.bar_2, ui.bar_3, ui.bar_4, ui.bar_5, ui.bar_6})
        signal_bars.add(bar);
    // The cells are the diagram's frames "bar<column>_<row>". Their boxes are
    // light grey, from the diagram's palette, which they take as they are
    // made: setting it on each cell afterwards was a good part of start-up.
    QHash<QString, QFrame *> by_name;
    for (QFrame *cell : ui.history_diagram->findChildren<QFrame *>(Qt::FindDirectChildrenOnly))
        by_name.insert(cell->objectName(), cell);
    for (int column = 0; column < kHistoryColumns; ++column) {
        for (int row = 0; row < kLevelCount; ++row) {
            QFrame *cell = by_name.value(QStringLiteral("bar%1_%2").arg(column).arg(row));
            history_cells[column][row] = cell;
            history_lamps.add(cell);
        }
    }
    parts_.receiver.watch(Change::SignalLevel, [this](const Decoded &) {
        show_signal_bars(parts_.decoder.state().signal.level_dbm);
        draw_history();
        parts_.link.signal_report();
        parts_.values.show(parts_.ui.label_timer, QStringLiteral("0") + tr(" Sekunden"));
    });
    connect(&parts_.link, &DeviceLink::silence, this, &SignalController::show_silence);
    connect(&parts_.receiver, &Receiver::display_reset, this, &SignalController::clear);
}

void SignalController::show_signal_bars(double level)
{
    const int bars = signal_level(level, signal_thresholds(parts_.config));
    if (bars == 0)
        return;
    for (int bar = 1; bar <= kLevelCount; ++bar)
        signal_bars.light(std::size_t(bar - 1), bar_lamp(bars, bar));
    emit level_shown(bars);
}

// One lit cell per value, in the row of its level; newest value rightmost
// once ten have arrived.
void SignalController::draw_history()
{
    const auto thresholds = signal_thresholds(parts_.config);
    const LampFrames::Together together(history_lamps);
    const QList<int> &history = parts_.decoder.state().signal.history;
    for (int column = 0; column < history.size(); ++column) {
        const int level = signal_level(history[column], thresholds);
        for (int row = 0; row < kLevelCount; ++row)
            history_lamps.light(std::size_t(column * kLevelCount + row),
                                row == level - 1 ? level_lamp(level) : Lamp::Clear);
    }
}

void SignalController::show_silence(int seconds)
{
    parts_.values.show(parts_.ui.label_timer, QString::number(seconds) + tr(" Sekunden"));
}

void SignalController::clear()
{
    signal_bars.clear_all();
    history_lamps.clear_all();
    emit level_shown(0);
}
