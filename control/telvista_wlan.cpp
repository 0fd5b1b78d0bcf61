#include "app/telvista.h"

#include "status/wlan_states.h"


// Asks for the device's WLAN interface; only right after a channel came up.
void telvista::request_wlan_devs()
{
    if (wlan_state == kWlanLinkSetUp)
        send_to_device(QStringLiteral("SHELL: wlan devs"));
}

// The WLAN workflow; filled in with the WLAN configuration.

void telvista::handle_wlan_answer(const QString &) {}
void telvista::update_wlan_connection(const QString &, const QString &) {}
void telvista::update_wlan_dhcp(const QString &) {}
void telvista::build_wlan_list() {}
void telvista::wlan_step(const QString &) {}
