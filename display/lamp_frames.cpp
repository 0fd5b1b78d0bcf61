#include "lamp_frames.h"

#include "display/pictures.h"

#include <QFrame>

void LampFrames::add(QFrame *frame)
{
    frames_.push_back(frame);
    shown_.push_back(Lamp::Clear);
}

void LampFrames::light(std::size_t index, Lamp lamp)
{
    if (shown_.at(index) == lamp)
        return;
    QFrame *frame = frames_[index];
    if (!palettes_made_) {
        // All frames of a row share their look; only the fill differs.
        for (const Lamp each : {Lamp::Clear, Lamp::Red, Lamp::Amber, Lamp::Green}) {
            QPalette palette = frame->palette();
            palette.setBrush(role_, QBrush(lamp_colour(each)));
            palettes_[std::size_t(each)] = palette;
        }
        palettes_made_ = true;
    }
    frame->setPalette(palettes_[std::size_t(lamp)]);
    frame->setAutoFillBackground(true);
    shown_[index] = lamp;
}

void LampFrames::clear_all()
{
    for (std::size_t i = 0; i < frames_.size(); ++i)
        light(i, Lamp::Clear);
}
