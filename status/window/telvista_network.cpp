/*
 * Puts the modem state held by the window onto its labels: signal, network details, roaming and
 * mobile IP. show_signal and show_network read the stored state and use the decoded change flags
 * to pick what to redraw, while show_roaming and show_mobile_ip apply an update prepared
 * elsewhere, guided by its flags. A roaming warning goes through the tray icon's click handler,
 * notifies without blocking, marks the warning paused in the state and emits roaming_started with
 * the pause length.
 */
#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "status/window/receiver.h"
#include "display/window/style_sheet.h"
#include "status/device_state.h"
#include "link/device_link.h"
#include "ui_telvista.h"

#include <QPushButton>
#include <QTimer>

using namespace texts;

namespace {

const QString kRedText = QStringLiteral("QLabel {color : red; }");
constexpr int kRoamingWarningPauseMs = 3600000;  // one warning per hour at most


} // namespace

void telvista::show_signal(const Decoded &decoded)
{
    const SignalState &signal = state->signal;
    show_value(ui->label_rx, signal.shown);
    // The level text is refreshed on every call; the bars, the history, the link's signal report
    // and the timer label change only when the level itself changed.
    if (!(decoded.changes & Change::SignalLevel))
        return;
    show_signal_bars(signal.level_dbm);
    draw_history();
    link->signal_report();
    // A new level has just arrived, so the elapsed-time label starts again at zero seconds.
    show_value(ui->label_timer, QStringLiteral("0") + tr(" Sekunden"));
}

void telvista::show_network(const Decoded &decoded)
{
    const Changes changes = decoded.changes;
    if (changes & Change::Temperature)
        show_value(ui->label_temp, state->modem.temperature);
    if (changes & Change::Connection)
        ui->label_state->setText(state->network.connection_shown);
    if (changes & Change::Mode)
        ui->label_mode->setText(state->network.mode);
    if (changes & Change::Voltage)
        show_value(ui->label_batt, state->modem.voltage);
    if (changes & Change::Ipsec)
        ui->label_ipsec_status->setText(state->modem.ipsec);
}

// ROAMING: the network label, the roaming setting and the red pair.
void telvista::show_roaming(const RoamingUpdate &shown)
{
    ui->label_net->setText(shown.network);
    if (shown.setting_shown) {
        ui->label_roaming->setText(shown.setting_text);
        // An empty button text keeps the button's current caption.
        if (!shown.button_text.isEmpty())
            ui->ButtonRoaming->setText(shown.button_text);
    }
    // Set on every update, whether or not the setting was shown.
    ui->ButtonRoaming->setEnabled(shown.button_enabled);
    if (!shown.roaming_shown) {
        // Clearing leaves the red style sheet on the labels; it is set again whenever roaming
        // shows.
        ui->label_roaming1->clear();
        ui->label_roaming2->clear();
        return;
    }
    set_style_sheet(ui->label_roaming1, kRedText);
    set_style_sheet(ui->label_roaming2, kRedText);
    ui->label_roaming1->setText(QStringLiteral("ROAMING"));
    ui->label_roaming2->setText(QStringLiteral("AKTIV!"));
    if (shown.warn) {
        tray_icon_clicked(QSystemTrayIcon::Trigger);
        // Raised from the receive path: shown without waiting, so that
        // reception goes on while the box is open.
        interaction->notify(QMessageBox::Critical, tr("Roaming"),
                            tr("Achtung:\nEs können hohe Roamingkosten anfallen"), this);
        state->network.warning_paused = true;
        emit roaming_started(kRoamingWarningPauseMs);
    }
}

// MIP: the mobile IP labels, and the WLAN's as far as the tunnel runs over it.
void telvista::show_mobile_ip(const MobileIpUpdate &shown)
{
    ui->label_mip_status->setText(shown.status);
    ui->label_mip_device->setText(shown.device);
    if (shown.wlan_changed)
        ui->label_wlan_status->setText(shown.wlan_status);
    if (shown.ssid_changed)
        ui->label_wlan->setText(shown.ssid);
    if (shown.clear_tooltip)
        ui->label_wlan->setToolTip(QString());
    if (shown.announce) {
        QString ssid = shown.announced;
        emit mip_wlan(ssid);
    }
}
