/*
 * Keeps one lamp per frame and fills it from a Paint event filter, so lighting only stores the
 * lamp and asks for a repaint. Inside a Together scope changed geometries merge into one rectangle
 * for one parent update at its end, but only while every frame shares the first frame's parent.
 */
#include "lamp_frames.h"

#include "display/window/pictures.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>

#include <algorithm>

void LampFrames::add(QFrame *frame)
{
    // Once a frame with another parent is added, batching stays off for good.
    if (!frames_.empty() && frame->parentWidget() != frames_.front()->parentWidget())
        one_parent_ = false;
    frames_.push_back(frame);
    shown_.push_back(Lamp::Clear);
    frame->installEventFilter(this);
}

void LampFrames::light(std::size_t index, Lamp lamp)
{
    if (shown_.at(index) == lamp)
        return;
    shown_[index] = lamp;
    if (together_ && one_parent_)
        changed_ |= frames_[index]->geometry();
    else
        frames_[index]->update();
}

LampFrames::Together::Together(LampFrames &lamps) : lamps_(lamps)
{
    lamps_.together_ = true;
    lamps_.changed_ = QRect();
}

LampFrames::Together::~Together()
{
    lamps_.together_ = false;
    // A scope that changed nothing sends no update.
    if (!lamps_.changed_.isNull() && lamps_.frames_.front()->parentWidget())
        lamps_.frames_.front()->parentWidget()->update(lamps_.changed_);
}

void LampFrames::clear_all()
{
    for (std::size_t i = 0; i < frames_.size(); ++i)
        light(i, Lamp::Clear);
}

// The colour goes under the frame's own painting, as a filled background
// would.
bool LampFrames::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return false;
    const auto found = std::find(frames_.begin(), frames_.end(), watched);
    if (found == frames_.end())
        return false;
    const Lamp lamp = shown_[std::size_t(found - frames_.begin())];
    if (lamp != Lamp::Clear) {
        QFrame *frame = *found;
        QPainter painter(frame);
        painter.fillRect(frame->rect(), lamp_colour(lamp));
    }
    // Returning false lets the frame draw its border over the fill.
    return false;
}
