#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window configured to a fixed position goes: pulled back onto the
// desktop on the right, and above the bottom strip where a task bar sits.
QPoint fixed_window_position(const QSize &desktop, const QSize &window, int pos_x, int pos_y);

// Where a side window (debug, dead reckoning, acceptance report) opens,
// `available` being the screen without its panels: beside the main window
// on its right when it fits there, else on its left when it fits there,
// else pulled into the available area. It never opens off the screen.
QPoint side_window_position(const QRect &available, const QRect &main_window, const QSize &side);

// The same for a side window as tall as the main window.
QPoint side_window_position(const QRect &available, const QRect &main_window, int side_width);
