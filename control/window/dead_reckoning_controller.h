#pragma once

#include "app/window/on_demand.h"
#include "app/window/window_parts.h"
#include "control/dead_reckoning.h"

#include <QObject>

class DrWindow;

// The dead-reckoning panel, its switch and reset in the extended functions,
// and the window with the device's sensor report ("DR Info").
class DeadReckoningController : public QObject
{
    Q_OBJECT

public:
    DeadReckoningController(const WindowParts &parts, QObject *parent);
    ~DeadReckoningController() override;

public slots:
    void set_dr_onoff(bool check);
    void reset_dr();
    void open_dr_display();

signals:
    // Over TCP the device's answers bring these commands one by one.
    void tcp_ekfon();
    void tcp_gps_save();

private slots:
    void write_tcp_ekfon();
    void write_tcp_gps_save();
    void request_ekf_settings();

private:
    friend class TelvistaProbe;

    void handle_mxctl_answer(const DeadReckoning::Answer &out);
    void update_ekf_report(const DeadReckoning::Report &out);
    void show_dr_on();
    void show_dr_off(const QString &state_text, bool unavailable = false);
    void clear();
    static DrWindow *create_dr_window();

    WindowParts parts_;
    OnDemand<DrWindow> dr_window{&create_dr_window};
};
