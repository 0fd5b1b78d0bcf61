#pragma once

#include "app/report_once.h"
#include "app/window/window_parts.h"

#include <QObject>

#include <memory>

class DemoPlayback;
class QTimer;

// "Demo" plays the recorded receive log in place of the device; "Speichern"
// records the receive log. One excludes the other.
class DemoController : public QObject
{
    Q_OBJECT

public:
    DemoController(const WindowParts &parts, QObject *parent);
    ~DemoController() override;

    // Whether the receive log is being written.
    bool logging() const { return logging_on; }
    // Whether demo mode is on: what is shown comes from the log.
    bool demo_mode() const { return demo_on; }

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

    void switch_demo(bool d, bool from_timer);
    void play_demo_block(const QString &block);

    WindowParts parts_;
    bool logging_on = false;
    bool demo_on = false;
    std::unique_ptr<DemoPlayback> demo;  // the cycles not yet played
    QTimer *demo_timer = nullptr;         // plays the next cycle every demo_rate
    ReportOnce demo_failure;              // a log that vanishes while the demo loops
};
