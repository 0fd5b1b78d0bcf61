#pragma once

#include "acceptance/window/acceptance_window.h"
#include "app/window/telvista.h"
#include "control/window/control_windows.h"
#include "control/dead_reckoning.h"
#include "control/mounting_position.h"
#include "control/wlan_workflow.h"
#include "files/data_file.h"
#include "files/window/data_file_controller.h"
#include "files/window/debug_controller.h"
#include "files/window/extended_controller.h"
#include "link/window/connection_controller.h"
#include "link/window/demo_controller.h"
#include "link/window/snmp_controller.h"
#include "link/device_link.h"
#include "status/device_state.h"
#include "status/sentence_table.h"
#include "track/track_recorder.h"
#include "track/window/track_controller.h"
#include "track/window/track_window.h"

#include <QTimer>

// What tests may look at inside a main window. They drive it as the user
// would, through its actions and widgets, as the device would, through the
// link (or the dispatcher), and through its timers running out; they read
// the device state from the core. The few writers at the end set up state
// that nothing in the program can produce yet.
class TelvistaProbe
{
public:
    explicit TelvistaProbe(telvista &window) : window_(window) {}

    // The sentences' decoder and the device state it keeps: what the window
    // decides by.
    DeviceDecoder &decoder() const { return *window_.decoder; }
    // The link is an object of its own: tests feed it received bytes and let
    // its signals fire, as the device and the channel would.
    DeviceLink &link() const { return *window_.link; }

    // The window's widgets, to read, or to click and tick as the user does.
    // Include "ui_telvista.h" to reach them: its build generates it only for
    // programs whose own sources include it.
    const Ui::Form &form() const { return *window_.ui; }
    CollapsibleGroupBox *panel_box(telvista::Panel panel) const { return window_.panel_box(panel); }
    QCheckBox *display_check(telvista::Panel panel) const { return window_.display_check(panel); }
    const auto &history_cells() const { return window_.history_cells; }  // [column][row]
    QSystemTrayIcon &tray_icon() const { return *window_.tray_icon; }
    // The debug window's text, with the lines that wait for it to open.
    const QTextEdit &debug_text() const
    {
        debug().flush_debug();
        return *debug().debug_text;
    }
    QTextBrowser *help_window() const { return window_.help_window.get(); }  // the user may close it

    // The controllers of the debug window, extended mode, the data file,
    // the demo and receive log, the channel and the fast data query.
    DebugController &debug() const { return *window_.findChild<DebugController *>(); }
    ExtendedController &extended() const { return *window_.findChild<ExtendedController *>(); }
    DataFileController &data_file() const { return *window_.findChild<DataFileController *>(); }
    DemoController &demo() const { return *window_.findChild<DemoController *>(); }
    ConnectionController &connection() const { return *window_.findChild<ConnectionController *>(); }
    SnmpController &snmp() const { return *window_.findChild<SnmpController *>(); }

    // The data file's timer.
    QTimer &df_timer() const { return *data_file().df_timer; }

    // Dead reckoning, gyro calibration and the position window.
    const PositionCheck &position_check() const { return *window_.position_check; }
    QTimer &orientation_timer() const { return *window_.orientation_timer; }
    DrWindow &dr_window() const { return *window_.dr_window.get(); }
    OriWidget &position_window() const { return *window_.position_window.get(); }

    // The drive recording and its window (null until first opened).
    const TrackRecorder &track_recorder() const { return window_.track->recorder(); }
    TrackWindow *track_window() const { return window_.track->window(); }
    TrackController &track() const { return *window_.track; }

    // The acceptance test.
    AcceptanceWindow &ac_window() const { return *window_.ac_window.get(); }
    QTimer &ac_timer() const { return *window_.ac_timer; }

    // Display and link state.
    const QTimer &roaming_warning_timer() const { return *window_.roaming_warning_timer; }
    QTimer &demo_timer() const { return *demo().demo_timer; }

    // The WLAN workflow, its buttons and timers.
    WlanWorkflow &wlan_workflow() const { return *window_.wlan; }
    const std::vector<QRadioButton *> &wlan_buttons() const { return window_.wlan_buttons; }
    QTimer &wlan_timer(WlanTimer timer) const { return *window_.wlan_timers[int(timer)]; }
    // The timer runs out now, as it would after its time.
    void fire(WlanTimer timer) const
    {
        QTimer *running = window_.wlan_timers[int(timer)];
        running->stop();
        QMetaObject::invokeMethod(running, "timeout");
    }

    // --- Set-up for the roaming freeze and for a tray host, which the
    // offscreen platform lacks. Everything else is set up through actions,
    // slots and sentences (and the WLAN workflow's own test set-up).

    // The freeze after a roaming switch: started, or run out (so that tests
    // need not wait its ten seconds).
    void set_roaming_switch_running(bool running)
    {
        if (running)
            window_.roaming_switch_timer->start(60000);
        else
            window_.roaming_switch_timer->stop();
        window_.state->network.switch_pending = running;
    }
    // A tray host exists: closing the window only hides it.
    void set_tray_available(bool available) { window_.tray_available = available; }

private:
    telvista &window_;
};

inline TelvistaProbe probe(telvista &window) { return TelvistaProbe(window); }
inline const Ui::Form &form(telvista &window) { return TelvistaProbe(window).form(); }
