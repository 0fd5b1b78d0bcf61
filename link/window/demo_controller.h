#pragma once

#include "app/window/window_parts.h"
#include "link/demo_switch.h"

#include <QObject>

class QTimer;

// "Demo" plays the recorded receive log in place of the device; "Speichern"
// records the receive log. One excludes the other. What a switch or a tick
// leads to is decided by DemoSwitch; this carries it out on the window.
class DemoController : public QObject
{
    Q_OBJECT

public:
    DemoController(const WindowParts &parts, QObject *parent);

    // Whether the receive log is being written.
    bool logging() const { return demo_switch.logging(); }
    // Whether demo mode is on: what is shown comes from the log.
    bool demo_mode() const { return demo_switch.demo_on(); }

public slots:
    // "Speichern": the receive log is written while it is checked.
    void log_file(bool r);
    // "Demo": switched by the user.
    void start_demo(bool d);
    // The next cycle, or the log from its beginning again.
    void run_demo();

signals:
    void logging_changed(bool on);
    // A pass over the log begins: the display starts empty, a drive of its own.
    void pass_started();
    // Demo mode switched off: the display starts empty for the live channel.
    void demo_ended();

private:
    friend class TelvistaProbe;

    void apply(const DemoEffects &effects);
    void play_demo_block(const QString &block);

    WindowParts parts_;
    DemoSwitch demo_switch;
    QTimer *demo_timer = nullptr;  // plays the next cycle every demo_rate
};
