#include "display/window/held_values.h"

#include "link/device_link.h"

#include <QLabel>
#include <QTimer>

HeldValues::HeldValues(DeviceLink &link, QObject *parent) : QObject(parent), link_(link)
{
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(&link, &DeviceLink::read_done, this, &HeldValues::show_held);
    connect(timer_, &QTimer::timeout, this, &HeldValues::flush);
}

// A device that sends each report in a datagram of its own sends many per
// read under load; setting a label's text costs far more than keeping it.
// Outside a read the text is shown at once.
void HeldValues::show(QLabel *label, const QString &text)
{
    const bool reading = link_.reading();
    for (auto &[held_label, held_text] : held_) {
        if (held_label == label) {
            held_text = text;  // a later text wins, however it comes
            if (!reading)
                label->setText(text);
            return;
        }
    }
    if (!reading)
        label->setText(text);
    else
        held_.append({label, text});
}

// After a read: the held texts are shown, but at most every kIntervalMs. A
// device sending one report a datagram wakes the program thousands of times
// a second; each shown text asks for a layout and a repaint, which the eye
// cannot tell from one every few hundredths of a second.
void HeldValues::show_held()
{
    if (held_.isEmpty() || timer_->isActive())
        return;
    const qint64 since = shown_.isValid() ? shown_.elapsed() : kIntervalMs;
    if (since >= kIntervalMs)
        flush();
    else
        timer_->start(int(kIntervalMs - since));
}

void HeldValues::flush()
{
    timer_->stop();
    for (const auto &[label, text] : std::as_const(held_))
        label->setText(text);
    held_.clear();
    shown_.start();
}
