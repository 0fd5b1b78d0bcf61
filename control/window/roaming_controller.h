#pragma once

#include "app/window/window_parts.h"

#include <QObject>

class QTimer;
struct RoamingUpdate;

// The roaming panel: the network, the roaming setting and the button that
// switches it, and the warning when roaming begins.
class RoamingController : public QObject
{
    Q_OBJECT

public:
    RoamingController(const WindowParts &parts, QObject *parent);

public slots:
    void activate_roaming();

signals:
    void roaming_started(int ms);
    void roam_onoff_started(int ms);
    // Roaming began: the window comes forward, then the warning is shown.
    void about_to_warn();

private:
    friend class TelvistaProbe;

    void show_roaming(const RoamingUpdate &shown);
    void clear();

    WindowParts parts_;
    QTimer *roaming_warning_timer = nullptr;  // no second warning while it runs
    QTimer *roaming_switch_timer = nullptr;   // the reported setting is not shown while it runs
};
