#include "app/window/telvista.h"

#include "link/snmp_polling.h"
#include "ui_telvista.h"

// The window's side of the fast data query: the action and the button switch
// it, and each level a query finds is shown like a signal level sentence.
void telvista::start_polling()
{
    // The action and the button both switch: to the opposite of what the
    // polling does now (a click on the action has toggled it already).
    const bool on = !snmp->is_on();
    ui->actionPolling->setChecked(on);
    if (!on) {
        snmp->stop();
        debug_append(QStringLiteral("stop polling"));
        ui->ButtonPolling->setText(config.polling_text_1);
    } else {
        debug_append(QStringLiteral("start polling"));
        ui->ButtonPolling->setText(config.polling_text_2);
        snmp->start(config.polling_rate);
    }
}

// A tick of the polling timer; during demo playback the tick drives the
// playback instead.
void telvista::poll_data()
{
    if (demo_mode)
        return;
    snmp->poll(config.snmp_process, config.snmp_arguments);
}
