#include "link/window/demo_controller.h"

#include "app/window/interaction.h"
#include "files/config_values.h"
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
    : QObject(parent), parts_(parts), demo(std::make_unique<DemoPlayback>())
{
    setObjectName(QStringLiteral("demo"));
    demo_timer = new QTimer(this);
    parts_.ui.label_demo->clear();  // shown only while a recorded log plays
    connect(parts_.ui.actionSpeichern, &QAction::triggered, this, &DemoController::log_file);
    connect(parts_.ui.actionDemo, &QAction::triggered, this, &DemoController::start_demo);
    connect(demo_timer, &QTimer::timeout, this, &DemoController::run_demo);
}

DemoController::~DemoController() = default;

void DemoController::log_file(bool r)
{
    if (demo_on) {
        parts_.interaction.message(QMessageBox::Critical, tr("Fehler"),
                                   tr("Demo Modus \nDaten können nicht gespeichert werden"), &parts_.window);
        parts_.ui.actionSpeichern->setChecked(false);
        return;
    }
    logging_on = r;
    emit logging_changed(r);
}

void DemoController::start_demo(bool d)
{
    switch_demo(d, false);
}

// Boxes raised by the timers do not wait for the user, and a log that has
// gone while the demo loops is reported once, not at every tick.
void DemoController::switch_demo(bool d, bool from_timer)
{
    const auto fail = [&](const QString &text, const QString &debug_line) {
        if (from_timer && !demo_failure.failed())
            return;
        if (!debug_line.isEmpty())
            parts_.debug(debug_line);
        if (from_timer)
            parts_.interaction.notify(QMessageBox::Critical, tr("Fehler"), text, &parts_.window);
        else
            parts_.interaction.message(QMessageBox::Critical, tr("Fehler"), text, &parts_.window);
    };

    if (logging_on) {
        fail(tr("Demo Modus kann nicht ausgeführt werden\nwährend Daten aufgezeichnet werden"), QString());
        parts_.ui.actionDemo->setChecked(false);
        return;
    }
    demo_on = d;
    parts_.receiver.show(parts_.decoder.restart_traffic());

    if (!d) {
        demo_timer->stop();
        demo->clear();
        demo_failure.reset();
        parts_.ui.label_demo->setText(QString());
        emit demo_ended();
        // After a demo that could not start the live channel is still open: it is opened afresh.
        parts_.link.close_channels();
        parts_.link.open_configured();
        return;
    }

    parts_.debug(tr("Demo Modus: Daten kommen aus der Log Datei"));
    parts_.ui.label_demo->setStyleSheet(QStringLiteral("QLabel {color : red; }"));
    parts_.ui.label_demo->setText(tr("* Demo Modus *"));
    // The log is read up to the size it may grow to; a bigger one plays only its beginning.
    const DemoPlayback::Load loaded = demo->load(kReceiveLogName, parts_.config.logsize);
    if (loaded == DemoPlayback::Load::Missing) {
        fail(tr("Log-Datei konnte nicht geöffnet werden \n Demo wird nicht ausgeführt"),
             tr("Fehler: Demo Modus kann nicht ausgeführt werden"));
        return;
    }
    if (demo->truncated())
        parts_.debug(tr("Demo Modus: Log-Datei ist größer als %1 Bytes, nur ihr Anfang wird abgespielt")
                         .arg(parts_.config.logsize));
    if (loaded == DemoPlayback::Load::Empty) {
        fail(tr("Leere Log-Datei"), tr("Fehler: Leere Log-Datei"));
        return;
    }
    demo_failure.reset();
    parts_.link.close_channels();
    emit pass_started();
    play_demo_block(demo->take_next());
    demo_timer->start(parts_.config.demo_rate);
}

// Demo timer tick: the next cycle, or the log from its beginning again.
void DemoController::run_demo()
{
    if (demo->finished())
        switch_demo(demo_on, true);
    else
        play_demo_block(demo->take_next());
}

// One recorded cycle into the dispatcher, sentence by sentence, as they
// came from the device; checksums are not tested and nothing is logged.
void DemoController::play_demo_block(const QString &block)
{
    for (const QString &sentence : DemoPlayback::sentences(block))
        parts_.receiver.dispatch_sentence(sentence);
}
