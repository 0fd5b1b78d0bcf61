#include "app/window/telvista.h"

#include "link/receive_log.h"
#include "track/window/track_controller.h"

#include "display/window/paint_pacer.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QTimer>

void telvista::create_status_display()
{
    // Every label of the form may show text from the device, which is never
    // markup: rich text would let it load files or pictures (<img src=...>).
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    new PaintPacer(this);
}

// Back to the empty state when the input changes; the data file keeps its
// values. The next traffic report is a new baseline: totals of another
// channel or of a replayed log say nothing about the traffic since.
void telvista::reset_display()
{
    // Another channel, device or a demo pass is a drive of its own.
    track->begin_session(demo_mode ? TrackSession::Source::Demo : TrackSession::Source::Live,
                         demo_mode ? tr("Demo, %1").arg(kReceiveLogName) : TrackController::device_text(config));
    receiver->reset_display();
}
