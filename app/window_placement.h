#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window configured to a fixed position goes: pulled back onto the
// desktop on the right, and above the bottom strip where a task bar sits.
QPoint fixed_window_position(const QSize &desktop, const QSize &window, int pos_x, int pos_y);

// The debug and dead-reckoning windows open beside the main window: on its
// right, or on its left when there is no room on the right.
QPoint side_window_position(const QRect &desktop, const QRect &main_window, int side_width);
