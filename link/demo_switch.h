#pragma once

#include "app/report_once.h"
#include "link/demo_playback.h"

#include <QString>
#include <QStringList>

#include <optional>

struct ConfigValues;

// A box to show: `wait` for one the user closes, false for a notification
// that holds nothing up (raised by a timer tick).
struct DemoMessage
{
    QString title;
    QString text;
    bool wait = true;
};

// What one input leads to. The window applies them in the order of the
// fields.
struct DemoEffects
{
    bool restart_traffic = false;       // the traffic totals start again from zero
    bool stop_timer = false;
    std::optional<QString> label;       // the demo label's text; shown in red
    QStringList debug;                  // lines for the debug window
    std::optional<DemoMessage> message;
    bool uncheck_demo = false;          // "Demo" was refused
    bool uncheck_logging = false;       // "Speichern" was refused
    std::optional<bool> logging;        // the receive log is now written, or no longer
    bool reset_display = false;         // the demo ended: empty display for the live channel
    bool close_channel = false;
    bool reopen_channel = false;        // the configured channel, opened afresh
    bool begin_pass = false;            // a pass over the log begins: a drive of its own
    std::optional<QString> play;        // the cycle to play into the dispatcher
    std::optional<int> start_timer;     // (re)start the demo timer, milliseconds
};

// Demo mode and the receive log: "Demo" plays the recorded receive log in
// place of the device, "Speichern" records it, and one excludes the other.
// The user's switches and the ticks go in; what the window is to do comes
// out. The log is read by the DemoPlayback held here, one cycle ahead.
class DemoSwitch
{
public:
    using Effects = DemoEffects;

    // The log at `path`; the demo rate and the size the log may grow to
    // (played up to that) are read from `config` when a pass begins.
    DemoSwitch(QString path, const ConfigValues &config);

    // "Demo" switched by the user.
    Effects demo_requested(bool on);
    // "Speichern" switched by the user.
    Effects logging_requested(bool on);
    // A tick of the demo timer (or of polling while the demo is on): the
    // next cycle, or at the end of the log the log from its beginning again.
    Effects tick();

    bool demo_on() const { return demo_on_; }
    bool logging() const { return logging_; }

private:
    Effects switch_demo(bool on, bool from_timer);
    void fail(const QString &text, const QString &debug_line, bool from_timer, Effects &out);

    QString path_;
    const ConfigValues &config_;
    bool demo_on_ = false;
    bool logging_ = false;
    DemoPlayback playback_;  // the cycles not yet played
    ReportOnce failure_;     // a log that fails while the demo loops
};
