#include "app/window/telvista.h"

#include "control/wlan_workflow.h"
#include "link/device_link.h"
#include "ui_telvista.h"

// What the window still keeps of the device link (the channel itself is
// ConnectionController's): the commands, the WLAN and dead-reckoning
// bookkeeping a new channel starts, and the seconds of silence.
void telvista::send_to_device(const QString &command) { link->send(command); }
void telvista::request_ekf_settings() { send_to_device(QStringLiteral("MXCTL:ekfsettings")); }
void telvista::write_tcp_ekfon() { link->send_over_tcp("MXCTL:ekfon"); }
void telvista::write_tcp_gps_save() { link->send_over_tcp("MXCTL:gps_save"); }

// UDP opened or TCP connected: the first sentence of the GPS family will ask
// for the WLAN device, and the dead-reckoning settings are asked for now.
void telvista::channel_up()
{
    wlan->link_up();
    request_ekf_settings();
}

void telvista::show_silence(int seconds)
{
    show_value(ui->label_timer, QString::number(seconds) + tr(" Sekunden"));
}
