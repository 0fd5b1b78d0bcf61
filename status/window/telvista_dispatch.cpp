#include "app/window/telvista.h"

#include "track/window/track_controller.h"

#include "control/wlan_workflow.h"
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
    // A WLAN scan reply or network list ends with the first sentence that is
    // not part of it.
    r.before_decoding([this](const QStringList &fields) {
        if (wlan->reading_reply())
            show_wlan(wlan->before_sentence(fields));
    });
    r.watch(Change::Roaming, [this](const Decoded &d) { show_roaming(d.roaming); });
    r.watch(Change::MobileIp, [this](const Decoded &d) { show_mobile_ip(d.mobile_ip); });
    r.watch(Change::Inputs | Change::Analog, [this](const Decoded &d) { show_inputs(d); });
    r.watch(Change::DrAnswer, [this](const Decoded &d) { handle_mxctl_answer(d.dr_answer); });
    r.watch(Change::DrReport, [this](const Decoded &d) { update_ekf_report(d.dr_report); });
    r.watch(Change::WlanAnswer, [this](const Decoded &d) { show_wlan(wlan->take_answer(d.reply.at(0))); });
    r.watch(Change::WlanConnection, [this](const Decoded &d) { show_wlan(wlan->take_connection(d.reply.at(1))); });
    r.watch(Change::WlanDhcp, [this](const Decoded &) { show_wlan(wlan->take_dhcp()); });
    r.watch(Change::ScanRow, [this](const Decoded &d) { wlan->continue_row(d.reply.at(0)); });
    r.watch(Change::GyroAnswer, [this](const Decoded &d) { handle_gyro_answer(d.reply.at(0)); });
    r.watch(Change::Orientation, [this](const Decoded &d) { take_orientation(d.reply.at(0), d.reply.at(1)); });
    // Once a channel is up, the first sentence of the GPS family asks for the
    // WLAN device.
    r.after_showing([this] {
        if (wlan->devs_pending())
            request_wlan_devs();
    });
}

// The acceptance test waits for the same reply as the orientation window.
void telvista::take_orientation(const QString &calibrated, const QString &actual)
{
    if (orientation_request == QLatin1String("waiting")) {
        orientation_request = calibrated + QLatin1Char(',') + actual;
        collect_acceptance_data();
    } else {
        show_orientation(calibrated, actual);
    }
}
