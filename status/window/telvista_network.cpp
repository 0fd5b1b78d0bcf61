#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "app/window/tray_controller.h"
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

// A level from a sentence or from the fast data query.
void telvista::update_signal_level(const QString &level)
{
    receiver->show(decoder->decode_signal_level(level));
}

// ROAMING: the network label, the roaming setting and the red pair.
void telvista::show_roaming(const RoamingUpdate &shown)
{
    ui->label_net->setText(shown.network);
    if (shown.setting_shown) {
        ui->label_roaming->setText(shown.setting_text);
        if (!shown.button_text.isEmpty())
            ui->ButtonRoaming->setText(shown.button_text);
    }
    ui->ButtonRoaming->setEnabled(shown.button_enabled);
    if (!shown.roaming_shown) {
        ui->label_roaming1->clear();
        ui->label_roaming2->clear();
        return;
    }
    set_style_sheet(ui->label_roaming1, kRedText);
    set_style_sheet(ui->label_roaming2, kRedText);
    ui->label_roaming1->setText(QStringLiteral("ROAMING"));
    ui->label_roaming2->setText(QStringLiteral("AKTIV!"));
    if (shown.warn) {
        tray->tray_icon_clicked(QSystemTrayIcon::Trigger);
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
