/*
 * Subscribes to the receiver's mobile IP changes and copies each update onto the panel's labels.
 * Status and device are written every time; the WLAN status, SSID and tooltip change only when the
 * update flags them, and an announced SSID goes out as mip_wlan.
 */
#include "status/window/mobile_ip_controller.h"

#include "status/device_decoder.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

MobileIpController::MobileIpController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("mobile_ip"));
    parts_.receiver.watch(Change::MobileIp, [this](const Decoded &decoded) { show_mobile_ip(decoded.mobile_ip); });
}

// MIP: the mobile IP labels, and the WLAN's as far as the tunnel runs over it.
void MobileIpController::show_mobile_ip(const MobileIpUpdate &shown)
{
    Ui::Form &ui = parts_.ui;
    ui.label_mip_status->setText(shown.status);
    ui.label_mip_device->setText(shown.device);
    if (shown.wlan_changed)
        ui.label_wlan_status->setText(shown.wlan_status);
    if (shown.ssid_changed)
        ui.label_wlan->setText(shown.ssid);
    if (shown.clear_tooltip)
        ui.label_wlan->setToolTip(QString());
    if (shown.announce) {
        // The signal takes a non-const reference, so the announced text is first copied into a
        // local it can bind to.
        QString ssid = shown.announced;
        emit mip_wlan(ssid);
    }
}
