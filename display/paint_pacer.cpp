#include "paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Widgets nested this deep ask their parents for a new layout in turn.
constexpr int kLayoutDepth = 8;

} // namespace

PaintPacer::PaintPacer(QWidget *window) : QObject(window), window_(window)
{
    paint_timer_.setSingleShot(true);
    connect(&paint_timer_, &QTimer::timeout, this, &PaintPacer::paint_now);
    layout_timer_.setSingleShot(true);
    connect(&layout_timer_, &QTimer::timeout, this, &PaintPacer::lay_out_now);
    // A layout request goes to the widget whose layout changed, anywhere in
    // the window, and reaches the layout before the widget's own filters.
    QCoreApplication::instance()->installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (passing_)
        return false;
    if (event->type() == QEvent::UpdateRequest)
        return watched == window_ && hold_repaint();
    if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window_)
        return hold_layout(watched);
    return false;
}

namespace {

// How long a change waits: the gathering time, or the rest of the interval
// since the last time.
int wait_ms(const QElapsedTimer &since_last)
{
    const qint64 rest = since_last.isValid() ? PaintPacer::kMinIntervalMs - since_last.elapsed() : 0;
    return int(std::max<qint64>(PaintPacer::kGatherMs, rest));
}

} // namespace

// The window asks for its repaint with one update request and asks no more
// until that one was handled; the request held here is sent again later.
bool PaintPacer::hold_repaint()
{
    if (!paint_timer_.isActive())
        paint_timer_.start(wait_ms(since_paint_));
    return true;
}

void PaintPacer::paint_now()
{
    since_paint_.start();
    passing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
    passing_ = false;
}

// Likewise a layout asks once until it was laid out. Layouts are done all
// together: the held ones, and at once the ones around them that they change.
bool PaintPacer::hold_layout(QObject *widget)
{
    if (!held_layouts_.contains(widget))
        held_layouts_.append(widget);
    if (!layout_timer_.isActive())
        layout_timer_.start(wait_ms(since_layout_));
    return true;
}

void PaintPacer::lay_out_now()
{
    since_layout_.start();
    passing_ = true;
    const QList<QPointer<QObject>> held = std::exchange(held_layouts_, {});
    for (const QPointer<QObject> &widget : held) {
        if (!widget)
            continue;
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(widget, &request);
    }
    for (int level = 0; level < kLayoutDepth; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    passing_ = false;
}
