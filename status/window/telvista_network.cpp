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

// A level from a sentence or from the fast data query.
void telvista::update_signal_level(const QString &level)
{
    receiver->show(decoder->decode_signal_level(level));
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
