#pragma once

#include "app/window/window_parts.h"

#include <QObject>

class DemoController;
class SnmpPolling;

// The fast data query: the action and the button switch it, and each level
// a query finds is shown like a signal level sentence. During demo playback
// its ticks play the log instead.
class SnmpController : public QObject
{
    Q_OBJECT

public:
    SnmpController(const WindowParts &parts, DemoController &demo, QObject *parent);

    // The captions and the button as config.txt has them, once it is read.
    void apply_config();

public slots:
    void start_polling();
    void poll_data();
    void demo_polling();

private:
    void update_signal_level(const QString &level);

    WindowParts parts_;
    DemoController &demo_;
    SnmpPolling *snmp = nullptr;  // its timer and query program
};
