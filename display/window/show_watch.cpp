/*
 * Runs a callback on every Show event of one widget; the watcher is the widget's child and lets
 * each event pass.
 */
#include "show_watch.h"

#include <QEvent>
#include <QWidget>

#include <utility>

ShowWatch::ShowWatch(QWidget *widget, std::function<void()> shown) : QObject(widget), shown_(std::move(shown))
{
    widget->installEventFilter(this);
}

bool ShowWatch::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Show)
        shown_();
    return false;
}
