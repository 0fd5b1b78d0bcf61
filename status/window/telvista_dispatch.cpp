#include "app/window/telvista.h"

#include "track/window/track_controller.h"

#include "control/wlan_workflow.h"
#include "status/sentence_table.h"

#include <QDateTime>
#include <QScopedValueRollback>

#include <optional>

// Every accepted sentence goes through the decoder; the window shows what
// it changed.
void telvista::dispatch_sentence(const QString &line)
{
    // A sentence dispatched from within the showing of another gets lists
    // of its own.
    QStringList own;
    QStringList own_spare;
    std::optional<Decoded> own_decoded;
    if (dispatching)
        own_decoded.emplace();
    QStringList &fields = dispatching ? own : sentence_fields;
    QStringList &spare = dispatching ? own_spare : spare_fields;
    Decoded &decoded = dispatching ? *own_decoded : sentence_decoded;
    const QScopedValueRollback<bool> inside(dispatching, true);
    split_sentence(line, fields, spare);
    // A WLAN scan reply or network list ends with the first sentence that is
    // not part of it.
    if (wlan->reading_reply())
        show_wlan(wlan->before_sentence(fields));

    decoder->decode(fields, decoded);
    if (!decoded.known)
        return;
    // The drive recording takes fixes and signal levels, at their receipt.
    if (decoded.changes & (Change::Fix | Change::SignalLevel))
        track->take(*state, decoded.changes, QDateTime::currentMSecsSinceEpoch());
    show_decoded(decoded);

    // Once a channel is up, the first sentence of the GPS family asks for the
    // WLAN device.
    if (wlan->devs_pending())
        request_wlan_devs();
}

void telvista::show_decoded(const Decoded &decoded)
{
    const Changes changes = decoded.changes;
    if (!changes)
        return;
    if (changes & (Change::SignalText | Change::SignalLevel))
        show_signal(decoded);
    if (changes & (Change::Temperature | Change::Connection | Change::Mode | Change::Voltage | Change::Ipsec))
        show_network(decoded);
    if (changes & Change::Roaming)
        show_roaming(decoded.roaming);
    if (changes & Change::MobileIp)
        show_mobile_ip(decoded.mobile_ip);
    if (changes & Change::Traffic)
        show_traffic();
    if (changes & Change::Position)
        show_position();
    if (changes & (Change::Inputs | Change::Analog))
        show_inputs(decoded);
    if (changes & Change::DrAnswer)
        handle_mxctl_answer(decoded.dr_answer);
    if (changes & Change::DrReport)
        update_ekf_report(decoded.dr_report);
    if (changes & Change::WlanAnswer)
        show_wlan(wlan->take_answer(decoded.reply.at(0)));
    if (changes & Change::WlanConnection)
        show_wlan(wlan->take_connection(decoded.reply.at(1)));
    if (changes & Change::WlanDhcp)
        show_wlan(wlan->take_dhcp());
    if (changes & Change::ScanRow)
        wlan->continue_row(decoded.reply.at(0));
    if (changes & Change::GyroAnswer)
        handle_gyro_answer(decoded.reply.at(0));
    if (changes & Change::Orientation)
        take_orientation(decoded.reply.at(0), decoded.reply.at(1));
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
