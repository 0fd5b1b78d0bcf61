#pragma once

#include "display/signal_levels.h"

#include <QObject>
#include <QRect>

#include <vector>

class QFrame;

// A row of frames that light up like lamps: the signal bars, the cells of
// the history diagram. Each frame keeps the lamp it shows and is filled with
// its colour when it paints; lighting a frame only asks it to repaint.
// Restyling a widget (a new palette) costs far more, and a moving vehicle's
// signal changes the history diagram with nearly every report.
class LampFrames : public QObject
{
public:
    void add(QFrame *frame);
    void light(std::size_t index, Lamp lamp);
    void clear_all();

    // While one lives, the frames lit are repainted together when it goes:
    // one update of the part of their parent that holds them, rather than
    // one update each (a history shift lights most of its cells).
    class Together
    {
    public:
        explicit Together(LampFrames &lamps);
        ~Together();
        Together(const Together &) = delete;
        Together &operator=(const Together &) = delete;

    private:
        LampFrames &lamps_;
    };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<QFrame *> frames_;
    std::vector<Lamp> shown_;
    bool one_parent_ = true;  // every frame is a child of the first one's parent
    bool together_ = false;
    QRect changed_;           // within the parent, while together
};
