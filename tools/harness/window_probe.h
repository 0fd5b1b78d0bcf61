#pragma once

#include "acceptance/window/acceptance_controller.h"
#include "acceptance/window/acceptance_window.h"
#include "app/window/main_window.h"
#include "control/window/control_windows.h"
#include "app/window/help_controller.h"
#include "app/window/tray_controller.h"
#include "display/window/panels_controller.h"
#include "display/window/signal_controller.h"
#include "control/window/dead_reckoning_controller.h"
#include "control/window/gpio_controller.h"
#include "control/window/gyro_controller.h"
#include "control/window/roaming_controller.h"
#include "control/window/wlan_controller.h"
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
#include "status/window/receiver.h"
#include "track/track_recorder.h"
#include "track/window/track_controller.h"
#include "track/window/track_window.h"

#include <QMetaObject>
#include <QTimer>

// What tests may look at inside a main window. They drive it as the user
// would, through its actions and widgets, as the device would, through the
// link (or the dispatcher), and through its timers running out; they read
// the device state from the core. The few writers at the end set up state
// that nothing in the program can produce yet.
class TelvistaProbe
{
public:
    explicit TelvistaProbe(QMainWindow &window) : window_(window) {}

    // The controller of a subsystem, or another part of the window, by its type.
    template <typename Part>
    Part &find() const
    {
        Part *part = window_.findChild<Part *>();
        Q_ASSERT(part);
        return *part;
    }

    // One framed sentence to the decoder and the views, as the link hands it over.
    void dispatch(const QString &line) const { find<Receiver>().dispatch_sentence(line); }

    // The sentences' decoder and the device state it keeps: what the window
    // decides by.
    DeviceDecoder &decoder() const { return find<Receiver>().decoder(); }
    // The link is an object of its own: tests feed it received bytes and let
    // its signals fire, as the device and the channel would.
    DeviceLink &link() const { return find<DeviceLink>(); }

    // The window's widgets, to read, or to click and tick as the user does.
    // Include "ui_telvista.h" to reach them: its build generates it only for
    // programs whose own sources include it.
    const Ui::Form &form() const { return find<PanelsController>().parts_.ui; }
    CollapsibleGroupBox *panel_box(PanelsController::Panel panel) const { return find<PanelsController>().panel_box(panel); }
    QCheckBox *display_check(PanelsController::Panel panel) const { return find<PanelsController>().display_check(panel); }
    const auto &history_cells() const { return find<SignalController>().history_cells; }  // [column][row]
    QSystemTrayIcon &tray_icon() const { return *find<TrayController>().tray_icon; }
    // The debug window's text, with the lines that wait for it to open.
    const QTextEdit &debug_text() const
    {
        debug().flush_debug();
        return *debug().debug_text;
    }
    QTextBrowser *help_window() const { return find<HelpController>().help_window_.get(); }  // the user may close it

    // The controllers of the debug window, extended mode, the data file,
    // the demo and receive log, the channel and the fast data query.
    DebugController &debug() const { return find<DebugController>(); }
    ExtendedController &extended() const { return find<ExtendedController>(); }
    DataFileController &data_file() const { return find<DataFileController>(); }
    DemoController &demo() const { return find<DemoController>(); }
    ConnectionController &connection() const { return find<ConnectionController>(); }
    SnmpController &snmp() const { return find<SnmpController>(); }

    // The data file's timer.
    QTimer &df_timer() const { return *data_file().df_timer; }

    // The controllers of control/: roaming, dead reckoning, the mounting
    // position, GPIO with the console, and WLAN.
    RoamingController &roaming() const { return find<RoamingController>(); }
    DeadReckoningController &dr() const { return find<DeadReckoningController>(); }
    GyroController &gyro() const { return find<GyroController>(); }
    GpioController &gpio() const { return find<GpioController>(); }
    WlanController &wlan() const { return find<WlanController>(); }

    // Dead reckoning, gyro calibration and the position window.
    const PositionCheck &position_check() const { return gyro().position_check; }
    QTimer &orientation_timer() const { return *gyro().orientation_timer; }
    DrWindow &dr_window() const { return *dr().dr_window.get(); }
    OriWidget &position_window() const { return *gyro().position_window.get(); }

    // The drive recording and its window (null until first opened).
    const TrackRecorder &track_recorder() const { return find<TrackController>().recorder(); }
    TrackWindow *track_window() const { return find<TrackController>().window(); }
    TrackController &track() const { return find<TrackController>(); }

    // The acceptance test.
    AcceptanceController &acceptance() const { return find<AcceptanceController>(); }
    AcceptanceWindow &ac_window() const { return *find<AcceptanceController>().ac_window.get(); }
    QTimer &ac_timer() const { return *find<AcceptanceController>().ac_timer; }

    // Display and link state.
    const QTimer &roaming_warning_timer() const { return *roaming().roaming_warning_timer; }
    QTimer &demo_timer() const { return *demo().demo_timer; }

    // The WLAN workflow, its buttons and timers.
    WlanWorkflow &wlan_workflow() const { return *wlan().wlan; }
    const std::vector<QRadioButton *> &wlan_buttons() const { return wlan().wlan_buttons; }
    QTimer &wlan_timer(WlanTimer timer) const { return *wlan().wlan_timers[int(timer)]; }
    // The timer runs out now, as it would after its time.
    void fire(WlanTimer timer) const
    {
        QTimer *running = wlan().wlan_timers[int(timer)];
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
            roaming().roaming_switch_timer->start(60000);
        else
            roaming().roaming_switch_timer->stop();
        decoder().state().network.switch_pending = running;
    }
    // A tray host exists: closing the window only hides it.
    void set_tray_available(bool available) { find<TrayController>().tray_available = available; }

private:
    QMainWindow &window_;
};

inline TelvistaProbe probe(QMainWindow &window) { return TelvistaProbe(window); }
inline const Ui::Form &form(QMainWindow &window) { return TelvistaProbe(window).form(); }
inline void dispatch_sentence(QMainWindow &window, const QString &line) { TelvistaProbe(window).dispatch(line); }
// "Beenden"'s and the session end's save of the settings.
inline void save_settings(QMainWindow &window) { QMetaObject::invokeMethod(&window, "save_settings", Qt::DirectConnection); }
