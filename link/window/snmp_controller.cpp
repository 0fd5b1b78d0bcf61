#include "link/window/snmp_controller.h"

#include "files/config_values.h"
#include "link/snmp_polling.h"
#include "link/window/demo_controller.h"
#include "status/device_decoder.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QAction>
#include <QPushButton>

SnmpController::SnmpController(const WindowParts &parts, DemoController &demo, QObject *parent)
    : QObject(parent), parts_(parts), demo_(demo)
{
    setObjectName(QStringLiteral("snmp"));
    snmp = new SnmpPolling(this);
    connect(parts_.ui.actionPolling, &QAction::triggered, this, &SnmpController::start_polling);
    connect(parts_.ui.ButtonPolling, &QPushButton::clicked, this, &SnmpController::start_polling);
    connect(snmp, &SnmpPolling::tick, this, &SnmpController::poll_data);
    connect(snmp, &SnmpPolling::tick, this, &SnmpController::demo_polling);
    connect(snmp, &SnmpPolling::level, this, &SnmpController::update_signal_level);
    connect(snmp, &SnmpPolling::failure, this, [this](const QString &reason) { parts_.debug(reason); });
}

void SnmpController::apply_config()
{
    parts_.ui.actionPolling->setText(parts_.config.polling_text_1);
    parts_.ui.ButtonPolling->setText(parts_.config.polling_text_1);
    if (parts_.config.polling_button == QLatin1String("no"))
        parts_.ui.ButtonPolling->hide();
}

void SnmpController::start_polling()
{
    // The action and the button both switch: to the opposite of what the
    // polling does now (a click on the action has toggled it already).
    const bool on = !snmp->is_on();
    parts_.ui.actionPolling->setChecked(on);
    if (!on) {
        snmp->stop();
        parts_.debug(QStringLiteral("stop polling"));
        parts_.ui.ButtonPolling->setText(parts_.config.polling_text_1);
    } else {
        parts_.debug(QStringLiteral("start polling"));
        parts_.ui.ButtonPolling->setText(parts_.config.polling_text_2);
        snmp->start(parts_.config.polling_rate);
    }
}

// A tick of the polling timer; during demo playback the tick drives the
// playback instead.
void SnmpController::poll_data()
{
    if (demo_.demo_mode())
        return;
    snmp->poll(parts_.config.snmp_process, parts_.config.snmp_arguments);
}

// In demo mode a cycle is played in addition to the demo timer's.
void SnmpController::demo_polling()
{
    if (demo_.demo_mode())
        demo_.run_demo();
}

// A level from the query, shown as one from a sentence.
void SnmpController::update_signal_level(const QString &level)
{
    parts_.receiver.show(parts_.decoder.decode_signal_level(level));
}
