#pragma once

#include "display/signal_levels.h"

#include <QPalette>

#include <array>
#include <vector>

class QFrame;

// A row of frames that light up like lamps: the signal bars, the cells of
// the history diagram. Each frame keeps the lamp it shows, and only a frame
// whose lamp changes is touched; the four palettes are made once. Restyling
// a frame costs far more than comparing two numbers, and most reports leave
// most frames as they are.
class LampFrames
{
public:
    explicit LampFrames(QPalette::ColorRole role = QPalette::Window) : role_(role) {}

    void add(QFrame *frame);
    void light(std::size_t index, Lamp lamp);
    void clear_all();
    Lamp shown(std::size_t index) const { return shown_.at(index); }
    std::size_t size() const { return frames_.size(); }

private:
    QPalette::ColorRole role_;
    std::vector<QFrame *> frames_;
    std::vector<Lamp> shown_;  // a frame never lit shows no colour, as Clear does
    std::array<QPalette, 4> palettes_;  // by Lamp
    bool palettes_made_ = false;
};
