#include "window_placement.h"

namespace {
// Space kept free at the bottom of the desktop for a task bar.
constexpr int kTaskBarMargin = 39;
// Space kept free at the right edge of the desktop beside a side window.
constexpr int kRightEdgeMargin = 39;
constexpr int kWindowGap = 20;
} // namespace

QPoint fixed_window_position(const QSize &desktop, const QSize &window, int pos_x, int pos_y)
{
    const int dx = desktop.width() - window.width();
    const int dy = desktop.height() - window.height();
    if (pos_x > dx)
        pos_x = dx;
    if (pos_y >= dy - kTaskBarMargin)
        pos_y = dy - kTaskBarMargin - 1;
    return {pos_x, pos_y};
}

QPoint side_window_position(const QRect &desktop, const QRect &main_window, int side_width)
{
    const int x = main_window.x();
    const int y = main_window.y();
    const int room = desktop.right() - kRightEdgeMargin - desktop.left() - side_width - main_window.width();
    if (room < x)
        return {x - kWindowGap - side_width, y};
    return {x + main_window.width() + kWindowGap, y};
}
