#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "status/window/receiver.h"
#include "link/demo_playback.h"
#include "link/device_link.h"
#include "link/receive_log.h"
#include "ui_telvista.h"

#include <QTimer>

// Demo mode: the recorded receive log plays in place of the device, one
// cycle per tick of the demo timer (and of the polling timer while polling
// is on), and starts over when all cycles have been played. The live
// channel is closed meanwhile and opened again when the demo is switched off.

// "Demo": switched by the user.
void telvista::start_demo(bool d)
{
    switch_demo(d, false);
}

// Boxes raised by the timers do not wait for the user, and a log that has
// gone while the demo loops is reported once, not at every tick.
void telvista::switch_demo(bool d, bool from_timer)
{
    const auto fail = [&](const QString &text, const QString &debug_line) {
        if (from_timer && !demo_failure.failed())
            return;
        if (!debug_line.isEmpty())
            debug_append(debug_line);
        if (from_timer)
            interaction->notify(QMessageBox::Critical, tr("Fehler"), text, this);
        else
            interaction->message(QMessageBox::Critical, tr("Fehler"), text, this);
    };

    if (logging_on) {
        fail(tr("Demo Modus kann nicht ausgeführt werden\nwährend Daten aufgezeichnet werden"), QString());
        ui->actionDemo->setChecked(false);
        return;
    }
    demo_mode = d;
    receiver->show(decoder->restart_traffic());

    if (!d) {
        demo_timer->stop();
        demo->clear();
        demo_failure.reset();
        ui->label_demo->setText(QString());
        reset_display();
        // After a demo that could not start the live channel is still open: it is opened afresh.
        link->close_channels();
        link->open_configured();
        return;
    }

    debug_append(tr("Demo Modus: Daten kommen aus der Log Datei"));
    ui->label_demo->setStyleSheet(QStringLiteral("QLabel {color : red; }"));
    ui->label_demo->setText(tr("* Demo Modus *"));
    // The log is read up to the size it may grow to; a bigger one plays only its beginning.
    const DemoPlayback::Load loaded = demo->load(kReceiveLogName, config.logsize);
    if (loaded == DemoPlayback::Load::Missing) {
        fail(tr("Log-Datei konnte nicht geöffnet werden \n Demo wird nicht ausgeführt"),
             tr("Fehler: Demo Modus kann nicht ausgeführt werden"));
        return;
    }
    if (demo->truncated())
        debug_append(tr("Demo Modus: Log-Datei ist größer als %1 Bytes, nur ihr Anfang wird abgespielt")
                         .arg(config.logsize));
    if (loaded == DemoPlayback::Load::Empty) {
        fail(tr("Leere Log-Datei"), tr("Fehler: Leere Log-Datei"));
        return;
    }
    demo_failure.reset();
    link->close_channels();
    reset_display();
    play_demo_block(demo->take_next());
    demo_timer->start(config.demo_rate);
}

// Demo timer tick: the next cycle, or the log from its beginning again.
void telvista::run_demo()
{
    if (demo->finished())
        switch_demo(demo_mode, true);
    else
        play_demo_block(demo->take_next());
}

// Polling timer tick: in demo mode a cycle is played in addition.
void telvista::demo_polling()
{
    if (!demo_mode)
        return;
    if (!demo->finished())
        play_demo_block(demo->take_next());
    else
        switch_demo(true, true);
}

// One recorded cycle into the dispatcher, sentence by sentence, as they
// came from the device; checksums are not tested and nothing is logged.
void telvista::play_demo_block(const QString &block)
{
    for (const QString &sentence : DemoPlayback::sentences(block))
        dispatch_sentence(sentence);
}
