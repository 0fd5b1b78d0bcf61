#include "link/demo_switch.h"

#include "files/config_values.h"

#include <utility>

namespace {

const QString kErrorTitle = QStringLiteral("Fehler");
const QString kDemoLabel = QStringLiteral("* Demo Modus *");

} // namespace

DemoSwitch::DemoSwitch(QString path, const ConfigValues &config) : path_(std::move(path)), config_(config) {}

DemoSwitch::Effects DemoSwitch::logging_requested(bool on)
{
    Effects out;
    if (demo_on_) {
        out.message = DemoMessage{kErrorTitle, QStringLiteral("Demo Modus \nDaten können nicht gespeichert werden")};
        out.uncheck_logging = true;
        return out;
    }
    logging_ = on;
    out.logging = on;
    return out;
}

DemoSwitch::Effects DemoSwitch::demo_requested(bool on)
{
    return switch_demo(on, false);
}

DemoSwitch::Effects DemoSwitch::tick()
{
    if (playback_.finished())
        return switch_demo(demo_on_, true);
    Effects out;
    out.play = playback_.take_next();
    return out;
}

// The user is told in a box that waits for him. A tick is told in a
// notification, and only once until a pass has worked again: the timer
// goes on trying at every tick.
void DemoSwitch::fail(const QString &text, const QString &debug_line, bool from_timer, Effects &out)
{
    if (from_timer && !failure_.failed())
        return;
    if (!debug_line.isEmpty())
        out.debug << debug_line;
    out.message = DemoMessage{kErrorTitle, text, !from_timer};
}

DemoSwitch::Effects DemoSwitch::switch_demo(bool on, bool from_timer)
{
    Effects out;
    if (logging_) {
        fail(QStringLiteral("Demo Modus kann nicht ausgeführt werden\nwährend Daten aufgezeichnet werden"), QString(),
             from_timer, out);
        out.uncheck_demo = true;
        return out;
    }
    demo_on_ = on;
    out.restart_traffic = true;

    if (!on) {
        out.stop_timer = true;
        playback_.clear();
        failure_.reset();
        out.label = QString();
        out.reset_display = true;
        // After a demo that could not start the live channel is still open: it is opened afresh.
        out.close_channel = true;
        out.reopen_channel = true;
        return out;
    }

    out.debug << QStringLiteral("Demo Modus: Daten kommen aus der Log Datei");
    out.label = kDemoLabel;
    // The log is read up to the size it may grow to; a bigger one plays only its beginning.
    const DemoPlayback::Load loaded = playback_.load(path_, config_.logsize);
    if (loaded == DemoPlayback::Load::Missing) {
        fail(QStringLiteral("Log-Datei konnte nicht geöffnet werden \n Demo wird nicht ausgeführt"),
             QStringLiteral("Fehler: Demo Modus kann nicht ausgeführt werden"), from_timer, out);
        return out;
    }
    if (playback_.truncated())
        out.debug << QStringLiteral("Demo Modus: Log-Datei ist größer als %1 Bytes, nur ihr Anfang wird abgespielt")
                         .arg(config_.logsize);
    if (loaded == DemoPlayback::Load::Empty) {
        fail(QStringLiteral("Leere Log-Datei"), QStringLiteral("Fehler: Leere Log-Datei"), from_timer, out);
        return out;
    }
    failure_.reset();
    out.close_channel = true;
    out.begin_pass = true;
    out.play = playback_.take_next();
    out.start_timer = config_.demo_rate;
    return out;
}
