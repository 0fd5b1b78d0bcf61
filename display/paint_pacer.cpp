#include "paint_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Widgets nested this deep ask their parents for a new layout in turn.
constexpr int kLayoutDepth = 8;

} // namespace

PaintPacer::PaintPacer(QWidget *window) : QObject(window), window_(window)
{
    paint_.timer.setSingleShot(true);
    connect(&paint_.timer, &QTimer::timeout, this, &PaintPacer::paint_now);
    layout_.timer.setSingleShot(true);
    connect(&layout_.timer, &QTimer::timeout, this, &PaintPacer::lay_out_now);
    // A layout request goes to the widget whose layout changed, anywhere in
    // the window, and reaches the layout before the widget's own filters.
    QCoreApplication::instance()->installEventFilter(this);
}

void PaintPacer::Turn::hold()
{
    if (timer.isActive())
        return;
    const qint64 rest = since_last.isValid() ? kMinIntervalMs - since_last.elapsed() : 0;
    timer.start(int(std::max<qint64>(kGatherMs, rest)));
}

// The window asks for its repaint with one update request and asks no more
// until that one was handled; a layout likewise asks once until it was laid
// out. The requests held here are sent again when their turn comes.
bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (passing_) {
        if (event->type() == QEvent::LayoutRequest)
            ++passed_layouts_;
        return false;
    }
    if (event->type() == QEvent::UpdateRequest && watched == window_) {
        paint_.hold();
        return true;
    }
    if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window_) {
        if (!held_layouts_.contains(watched))
            held_layouts_.append(watched);
        layout_.hold();
        return true;
    }
    return false;
}

void PaintPacer::paint_now()
{
    paint_.now();
    passing_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window_, &request);
    passing_ = false;
}

// Layouts are done all together: the held ones, and at once the ones around
// them that they change.
void PaintPacer::lay_out_now()
{
    layout_.now();
    passing_ = true;
    const QList<QPointer<QObject>> held = std::exchange(held_layouts_, {});
    for (const QPointer<QObject> &widget : held) {
        if (!widget)
            continue;
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(widget, &request);
    }
    // Each round lays out the widgets around the ones of the round before;
    // a round that finds none ends it.
    for (int level = 0; level < kLayoutDepth; ++level) {
        passed_layouts_ = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (passed_layouts_ == 0)
            break;
    }
    passing_ = false;
}
