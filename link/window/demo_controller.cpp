#include "link/window/demo_controller.h"

#include "app/window/interaction.h"
#include "link/demo_playback.h"
#include "link/device_link.h"
#include "link/receive_log.h"
#include "status/device_decoder.h"
#include "status/window/receiver.h"
#include "ui_telvista.h"

#include <QAction>
#include <QTimer>

// Demo mode: the recorded receive log plays in place of the device, one
// cycle per tick of the demo timer (and of the polling timer while polling
// is on), and starts over when all cycles have been played. The live
// channel is closed meanwhile and opened again when the demo is switched off.

DemoController::DemoController(const WindowParts &parts, QObject *parent)
    : QObject(parent), parts_(parts), demo_switch(kReceiveLogName, parts.config)
{
    setObjectName(QStringLiteral("demo"));
    demo_timer = new QTimer(this);
    parts_.ui.label_demo->clear();  // shown only while a recorded log plays
    connect(parts_.ui.actionSpeichern, &QAction::triggered, this, &DemoController::log_file);
    connect(parts_.ui.actionDemo, &QAction::triggered, this, &DemoController::start_demo);
    connect(demo_timer, &QTimer::timeout, this, &DemoController::run_demo);
}

void DemoController::log_file(bool r)
{
    apply(demo_switch.logging_requested(r));
}

void DemoController::start_demo(bool d)
{
    apply(demo_switch.demo_requested(d));
}

// Demo timer tick: the next cycle, or the log from its beginning again.
void DemoController::run_demo()
{
    apply(demo_switch.tick());
}

void DemoController::apply(const DemoEffects &effects)
{
    if (effects.restart_traffic)
        parts_.receiver.show(parts_.decoder.restart_traffic());
    if (effects.stop_timer)
        demo_timer->stop();
    if (effects.label) {
        if (!effects.label->isEmpty())
            parts_.ui.label_demo->setStyleSheet(QStringLiteral("QLabel {color : red; }"));
        parts_.ui.label_demo->setText(*effects.label);
    }
    for (const QString &line : effects.debug)
        parts_.debug(line);
    if (effects.message) {
        const DemoMessage &box = *effects.message;
        if (box.wait)
            parts_.interaction.message(QMessageBox::Critical, box.title, box.text, &parts_.window);
        else
            parts_.interaction.notify(QMessageBox::Critical, box.title, box.text, &parts_.window);
    }
    if (effects.uncheck_demo)
        parts_.ui.actionDemo->setChecked(false);
    if (effects.uncheck_logging)
        parts_.ui.actionSpeichern->setChecked(false);
    if (effects.logging)
        emit logging_changed(*effects.logging);
    if (effects.reset_display)
        emit demo_ended();
    if (effects.close_channel)
        parts_.link.close_channels();
    if (effects.reopen_channel)
        parts_.link.open_configured();
    if (effects.begin_pass)
        emit pass_started();
    if (effects.play)
        play_demo_block(*effects.play);
    if (effects.start_timer)
        demo_timer->start(*effects.start_timer);
}

// One recorded cycle into the dispatcher, sentence by sentence, as they
// came from the device; checksums are not tested and nothing is logged.
void DemoController::play_demo_block(const QString &block)
{
    for (const QString &sentence : DemoPlayback::sentences(block))
        parts_.receiver.dispatch_sentence(sentence);
}
