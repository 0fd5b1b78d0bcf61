#pragma once

#include "app/window/window_parts.h"
#include "display/signal_levels.h"
#include "display/window/lamp_frames.h"

#include <QObject>

#include <array>

class QFrame;

// The signal bars, the history of the last levels and the count of seconds
// since the last level report.
class SignalController : public QObject
{
    Q_OBJECT

public:
    SignalController(const WindowParts &parts, QObject *parent);

signals:
    // The bars shown (1..5), or 0 when there is no level to show: for the tray.
    void level_shown(int bars);

private:
    friend class TelvistaProbe;

    void show_signal_bars(double level);
    void draw_history();
    void show_silence(int seconds);
    void clear();

    WindowParts parts_;
    std::array<std::array<QFrame *, kLevelCount>, kHistoryColumns> history_cells{};  // [column][row]
    LampFrames signal_bars;    // bar_1 .. bar_6
    LampFrames history_lamps;  // the history cells, column by column
};
