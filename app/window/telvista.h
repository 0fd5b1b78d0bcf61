#pragma once

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <vector>

class AcceptanceController;
class ConnectionController;
class DataFileController;
class DeadReckoningController;
class DebugController;
class DemoController;
class DeviceDecoder;
class DeviceLink;
class ExtendedController;
class GpioController;
class GpsController;
class GyroController;
class HeldValues;
class HelpController;
class MobileIpController;
class PanelsController;
class Receiver;
class RoamingController;
class SignalController;
class SnmpController;
class TrackController;
class TrafficController;
class TrayController;
class UserInteraction;
class ValueLabels;
class WlanController;
struct ConfigValues;
struct WindowParts;

namespace Ui {
class Form;
}

// The main window: the form, the menus and the tray's window. It reads the
// configuration, makes the device's decoder and link and one controller per
// subsystem, which looks after its own widgets, timers and windows, and
// wires the few signals that go from one subsystem to another.
class telvista : public QMainWindow
{
    Q_OBJECT

public:
    // `interaction` answers message boxes, file choosers and browser starts;
    // without one the desktop's own are used.
    explicit telvista(QStringList args, QWidget *parent = nullptr, UserInteraction *interaction = nullptr);
    ~telvista() override;

public slots:
    // The save when the desktop's session ends; and the one at the end of
    // the run, made once however the run ends: "Beenden", the
    // application's quit, a signal (see main).
    void save_settings();
    void save_settings_at_end();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void quit_event();
    void debug_append(const QString &text);
    WindowParts parts();
    template <typename Controller, typename... Arguments>
    Controller *make(Arguments &&...arguments);
    void open_track_store();
    // Another channel, device or a demo pass: the display empties and a new
    // drive begins.
    void reset_display();
    void load_settings();
    void restore_position(const QPoint &saved);
    void apply_fix_position();

    std::unique_ptr<UserInteraction> own_interaction;
    UserInteraction *interaction = nullptr;
    std::unique_ptr<Ui::Form> ui;
    std::unique_ptr<ConfigValues> config;
    // The sentences, what the device last reported and the decisions on it.
    std::unique_ptr<DeviceDecoder> decoder;
    DeviceLink *link = nullptr;
    Receiver *receiver = nullptr;
    HeldValues *values = nullptr;

    // The subsystems' controllers, in the order they are made; they go in
    // the reverse order, while everything they use is still whole.
    std::vector<QObject *> controllers;
    DebugController *debug = nullptr;
    PanelsController *panels = nullptr;
    TrayController *tray = nullptr;
    HelpController *help = nullptr;
    TrackController *track = nullptr;
    GpsController *gps = nullptr;
    ValueLabels *value_labels = nullptr;
    SignalController *signal = nullptr;
    TrafficController *traffic = nullptr;
    MobileIpController *mobile_ip = nullptr;
    RoamingController *roaming = nullptr;
    DeadReckoningController *dr = nullptr;
    GyroController *gyro = nullptr;
    GpioController *gpio = nullptr;
    WlanController *wlan = nullptr;
    AcceptanceController *acceptance = nullptr;
    ExtendedController *extended = nullptr;
    DataFileController *data_file = nullptr;
    DemoController *demo = nullptr;
    ConnectionController *connection = nullptr;
    SnmpController *snmp = nullptr;

    bool shown_before = false;  // the first showing pulls a saved position onto the screen
    bool settings_saved_at_end = false;
};
