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
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PaintPacer::take_turn);
    // A layout request goes to the widget whose layout changed, anywhere in
    // the window, and reaches the layout before the widget's own filters.
    QCoreApplication::instance()->installEventFilter(this);
}

void PaintPacer::hold()
{
    if (timer_.isActive())
        return;
    const qint64 rest = since_last_.isValid() ? kMinIntervalMs - since_last_.elapsed() : 0;
    timer_.start(int(std::max<qint64>(kGatherMs, rest)));
}

// The window asks for its repaint with one update request and asks no more
// until that one was handled; a layout likewise asks once until it was laid
// out. The requests held here are sent again when their turn comes.
bool PaintPacer::eventFilter(QObject *watched, QEvent *event)
{
    if (passing_) {
        if (event->type() == QEvent::LayoutRequest)
            ++passed_layouts_;
        else if (event->type() == QEvent::UpdateRequest && watched == window_)
            ++passed_paints_;
        return false;
    }
    if (event->type() == QEvent::UpdateRequest && watched == window_) {
        paint_held_ = true;
        hold();
        return true;
    }
    if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window_) {
        if (!held_layouts_.contains(watched))
            held_layouts_.append(watched);
        hold();
        return true;
    }
    return false;
}

void PaintPacer::take_turn()
{
    since_last_.start();
    passing_ = true;
    passed_paints_ = 0;
    lay_out();
    // A layout that changed what is shown has asked for a repaint of its own
    // when no repaint was held; that one is done now, and the held one is
    // sent only if none went through.
    QCoreApplication::sendPostedEvents(window_, QEvent::UpdateRequest);
    if (std::exchange(paint_held_, false) && passed_paints_ == 0) {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window_, &request);
    }
    passing_ = false;
}

// Layouts are done all together: the held ones, and at once the ones around
// them that they change.
void PaintPacer::lay_out()
{
    const QList<QPointer<QObject>> held = std::exchange(held_layouts_, {});
    if (held.isEmpty())
        return;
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
}
