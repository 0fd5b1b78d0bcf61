/*
 * Paints each frame's lamp colour under the frame's own drawing by filtering its paint events.
 * shown_ holds each lamp at the same index as its frame in frames_, so add keeps both in step.
 */
#include "lamp_frames.h"

#include "display/pictures.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>

#include <algorithm>

void LampFrames::add(QFrame *frame)
{
    frames_.push_back(frame);
    shown_.push_back(Lamp::Clear);
    frame->installEventFilter(this);
}

void LampFrames::light(std::size_t index, Lamp lamp)
{
    // at() throws for an index that was never added. An unchanged lamp skips the repaint.
    if (shown_.at(index) == lamp)
        return;
    shown_[index] = lamp;
    frames_[index]->update();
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
    // Returning false lets the frame's own painting run after the fill, so its border stays on
    // top.
    return false;
}
