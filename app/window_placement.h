#pragma once

#include <QPoint>
#include <QRect>
#include <QList>
#include <QSize>

// Where a window configured to a fixed position goes: pulled back onto the
// desktop on the right, and above the bottom strip where a task bar sits.
QPoint fixed_window_position(const QSize &desktop, const QSize &window, int pos_x, int pos_y);

// Where a window goes back to at its saved place `window`: it stays when it
// lies wholly within one of the screens' available areas; otherwise it is
// pulled into the area it overlaps most (the first one when it overlaps
// none), whole where it fits, its top left corner first where it does not.
QPoint restored_window_position(const QList<QRect> &available, const QRect &window);

// Where a side window (debug, dead reckoning, acceptance report) opens,
// `available` being the screen without its panels: beside the main window
// on its right when it fits there, else on its left when it fits there,
// else pulled into the available area. It never opens off the screen.
QPoint side_window_position(const QRect &available, const QRect &main_window, const QSize &side);

// The same for a side window as tall as the main window.
QPoint side_window_position(const QRect &available, const QRect &main_window, int side_width);
