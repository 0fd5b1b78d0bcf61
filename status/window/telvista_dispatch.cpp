#include "app/window/telvista.h"

#include "track/window/track_controller.h"

#include "status/window/receiver.h"

#include <QDateTime>

void telvista::dispatch_sentence(const QString &line) { receiver->dispatch_sentence(line); }

// The views of what a sentence changed that the window itself still keeps.
void telvista::watch_decoded()
{
    Receiver &r = *receiver;
    // The drive recording takes fixes and signal levels, at their receipt.
    r.watch(Change::Fix | Change::SignalLevel, [this](const Decoded &decoded) {
        track->take(*state, decoded.changes, QDateTime::currentMSecsSinceEpoch());
    });
    r.watch(Change::MobileIp, [this](const Decoded &d) { show_mobile_ip(d.mobile_ip); });
}
