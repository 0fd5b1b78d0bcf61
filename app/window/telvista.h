#pragma once

#include "app/window/on_demand.h"
#include "app/report_once.h"
#include "files/config_values.h"
#include "files/replace_file.h"
#include "display/window/lamp_frames.h"
#include "display/signal_levels.h"
#include "status/device_decoder.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVarLengthArray>

#include <array>
#include <memory>
#include <utility>

class AcceptanceController;
class CollapsibleGroupBox;
class QLabel;
struct DisplayPictures;
class DemoPlayback;
class DeviceLink;
class GpsController;
class HelpController;
class TrayController;
class PanelsController;
class SignalController;
class TrafficController;
class ValueLabels;
class DeadReckoningController;
class GpioController;
class GyroController;
class RoamingController;
class WlanController;
class HeldValues;
class Receiver;
struct WindowParts;
class QAction;
class QCheckBox;
class QDialog;
class QFile;
class QFrame;
class QMenu;
class QTextBrowser;
class QTextEdit;
class QTimer;
class QUrl;
class SnmpPolling;
class TrackController;
class UserInteraction;

namespace Ui {
class Form;
}

// The main window. It owns every window, timer, socket and port of the program
// and all received state; its members are defined by subsystem in the folders
// app/, link/, status/, display/, control/, files/ and acceptance/.
class telvista : public QMainWindow
{
    Q_OBJECT

public:
    // `interaction` answers message boxes, file choosers and browser starts;
    // without one the desktop's own are used.
    explicit telvista(QStringList args, QWidget *parent = nullptr, UserInteraction *interaction = nullptr);
    ~telvista() override;

    // --- what main, the receive benchmark and the fuzz target drive
    // The save when the desktop's session ends; and the one at the end of
    // the run, made once however the run ends: "Beenden", the
    // application's quit, a signal (see main).
    void save_settings();
    void save_settings_at_end();
    // One framed sentence to its decoder and to the screen (the link hands
    // every accepted line here; the benchmark measures it alone).
    void dispatch_sentence(const QString &line);

public slots:
    // The technician's steps the fuzz target takes between two chunks.
    void log_file(bool r);

signals:
    void debug_full();
    void tcp_gps_save();
    void df_changed();
    void df_started(int ms);
    void mip_wlan(QString &mip_status_ssid);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    // Appends one line to the debug window.
    void debug_append(const QString &text);

    // --- application shell (app/)
    void quit_event();

    // --- device link (link/)
    void show_link_failure(const QString &text);
    void change_udp(QString &devip, QString &input, QString &host, int port_u, QStringList &list_ip,
                    QStringList &list_udp, QStringList &list_udp_port);
    void change_tcp(QString &input, QString &host_tcp, int port_t, QStringList &list_ip, QStringList &list_tcp_port);
    void change_serial(QString &devip, QString &input, QString &port_s, QString &baudrate);
    void write_tcp_gps_save();
    // Demo playback of the receive log in place of the device.
    void start_demo(bool d);
    void run_demo();
    void demo_polling();

    // --- fast data query (link/)
    void start_polling();
    void poll_data();


    // --- data file (files/)
    void open_datafiledialog();
    void start_df_writing();
    void update_df();
    void change_dfoptions(bool turn_on_datafile, QString &df_path, int df_interval);

    // --- debug window (files/)
    void open_debugwindow();
    void clear_debug();
    void save_debug_content();

    // --- extended mode (files/)
    void set_extended(bool check);
    void open_passworddialog(bool check);
    void change_password();
    void change_hash(QString &new_hash);

    // --- connection options dialog (files/)
    void open_dialog();

private:
    friend class TelvistaProbe;  // the view of tests, see tests/support/window_probe.h

    // --- configuration (files/)
    void read_config(QFile &file);

    // --- panels and display settings (app/)
    void load_settings();

    // --- device link (link/)
    void open_udp_channel();
    void open_tcp_channel();
    void open_serial_channel();
    void send_to_device(const QString &command);
    void write_receive_log(const QString &line);
    void play_demo_block(const QString &block);

    // --- what a sentence changed, shown by subsystem
    void watch_decoded();
    void update_signal_level(const QString &level);
    void show_mobile_ip(const MobileIpUpdate &shown);

    // --- display (display/)
    void reset_display();

    void init_actions_connections();
    QWidget *create_debug_window();
    QTextEdit *debug_edit();
    void flush_debug();
    void open_config_file();
    void report_wrong_config(const QString &path);
    void restore_position(const QPoint &saved);
    void apply_fix_position();
    void trim_history_lists();
    void enter_extended();
    void leave_extended();
    void store_password_hash();
    void create_link();
    void close_channels();
    void take_line(const QString &line);
    void take_rejected_line(const QString &line);
    void show_value(QLabel *label, const QString &text);
    WindowParts parts();
    void switch_demo(bool d, bool from_timer);
    void create_status_display();
    void create_data_file();
    void open_track_store();
    // A web map centred on a position.

    std::unique_ptr<UserInteraction> own_interaction;
    // The sentences, what the device last reported and the decisions on
    // it; the window shows what it decodes.
    std::unique_ptr<DeviceDecoder> decoder;
    DeviceState *state = nullptr;              // the decoder's
    DeadReckoning *dead_reckoning = nullptr;   // the decoder's
    DeviceLink *link = nullptr;
    Receiver *receiver = nullptr;
    HeldValues *values = nullptr;
    // The subsystems' controllers.
    TrayController *tray = nullptr;
    HelpController *help = nullptr;
    PanelsController *panels = nullptr;
    GpsController *gps = nullptr;
    ValueLabels *value_labels = nullptr;
    SignalController *signal = nullptr;
    TrafficController *traffic = nullptr;
    RoamingController *roaming = nullptr;
    DeadReckoningController *dr = nullptr;
    GyroController *gyro = nullptr;
    GpioController *gpio = nullptr;
    WlanController *wlan = nullptr;
    AcceptanceController *acceptance = nullptr;
    SnmpPolling *snmp = nullptr;  // the fast data query: its timer and query program
    UserInteraction *interaction = nullptr;
    int debug_lines = 0;
    ReportOnce log_failure;
    ReportOnce df_failure;

    std::unique_ptr<Ui::Form> ui;
    ConfigValues config;
    bool config_ok = true;
    QString config_path;  // the config.txt read, where "Änderungen speichern" writes

    // Device state shared by the subsystems.
    bool logging_on = false;
    bool demo_mode = false;
    std::unique_ptr<DemoPlayback> demo;  // the cycles not yet played
    QTimer *demo_timer = nullptr;         // plays the next cycle every demo_rate
    ReportOnce demo_failure;              // a log that vanishes while the demo loops

    // Mobile network, position and display state.

    QTimer *df_timer = nullptr;
    RewrittenFile df_file;

    bool shown_before = false;  // the first showing pulls a saved position onto the screen
    bool settings_saved_at_end = false;

    // Persisted state that belongs to later dialogs and workflows.
    QString password_hash;
    QStringList ip_list, udp_ip_list, udp_port_list, tcp_port_list;
    bool df_status = false;
    QString df_path;
    int df_interval = 30;

    OnDemand<QWidget> debug_window{[this] { return create_debug_window(); }};
    QTextEdit *debug_text = nullptr;  // in the debug window, once it is made
    QStringList debug_pending;  // lines not yet in the hidden debug window
    // The drive recording, fed with every position fix and signal level
    // received, with its window and its store.
    TrackController *track = nullptr;
    bool extended = false;  // extended mode: the output panel and the password change are offered
    QAction *always_extended_action = nullptr;
    QAction *change_password_action = nullptr;  // in extended mode only
};
