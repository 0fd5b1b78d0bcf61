#include "window_placement.h"

#include <algorithm>

namespace {
// Space kept free at the bottom of the desktop for a task bar.
constexpr int kTaskBarMargin = 39;
// Space between a side window and the main window, and kept free between a
// side window on the right and the edge of the screen.
constexpr int kWindowGap = 20;

// `start` moved as little as needed to lie within [low, high]; `low` wins
// when the range is empty (a window larger than the screen shows its top
// left corner).
int pull_into(int start, int low, int high) { return std::max(low, std::min(start, high)); }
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

QPoint restored_window_position(const QList<QRect> &available, const QRect &window)
{
    if (available.isEmpty())
        return window.topLeft();
    const QRect *best = &available.front();
    qint64 best_overlap = -1;
    for (const QRect &area : available) {
        if (area.contains(window))
            return window.topLeft();
        const QRect overlap = area.intersected(window);
        const qint64 size = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        if (size > best_overlap) {
            best_overlap = size;
            best = &area;
        }
    }
    const int x = pull_into(window.x(), best->x(), best->x() + best->width() - window.width());
    const int y = pull_into(window.y(), best->y(), best->y() + best->height() - window.height());
    return {x, y};
}

QPoint side_window_position(const QRect &available, const QRect &main_window, const QSize &side)
{
    const int right = main_window.x() + main_window.width() + kWindowGap;
    const int left = main_window.x() - kWindowGap - side.width();
    const int end_x = available.x() + available.width();
    const bool fits_right = right + side.width() + kWindowGap <= end_x;
    const bool fits_left = left >= available.x();
    const int x = pull_into(fits_right || !fits_left ? right : left, available.x(), end_x - side.width());
    const int y = pull_into(main_window.y(), available.y(), available.y() + available.height() - side.height());
    return {x, y};
}

QPoint side_window_position(const QRect &available, const QRect &main_window, int side_width)
{
    return side_window_position(available, main_window, QSize(side_width, main_window.height()));
}
