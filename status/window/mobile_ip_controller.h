#pragma once

#include "app/window/window_parts.h"

#include <QObject>
#include <QString>

struct MobileIpUpdate;

// The mobile IP panel: the tunnel's state and device, and the WLAN's labels
// as far as the tunnel runs over it.
class MobileIpController : public QObject
{
    Q_OBJECT

public:
    MobileIpController(const WindowParts &parts, QObject *parent);

signals:
    // The tunnel runs over this WLAN network now, or left it (empty).
    void mip_wlan(QString &mip_status_ssid);

private:
    void show_mobile_ip(const MobileIpUpdate &shown);

    WindowParts parts_;
};
