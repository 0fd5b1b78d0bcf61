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

class AcceptanceWindow;
struct AcceptanceData;
class CollapsibleGroupBox;
class DrWindow;
class GyroCalibration;
class OriWidget;
class QLabel;
class PositionCheck;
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
class HeldValues;
class Receiver;
struct WindowParts;
class WlanWorkflow;
struct WlanEffects;
class QAction;
class QButtonGroup;
class QRadioButton;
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
    // The acceptance report of a snapshot, shown in its window.
    void build_acceptance_report(const AcceptanceData &data);

public slots:
    // The technician's steps the fuzz target takes between two chunks.
    void log_file(bool r);
    void check_wlan_devs();
    void connect_wlan(int index, bool check);
    void return_psk(QString &key);
    void return_unpw(QString &un, QString &pw);
    void set_dr_onoff(bool check);
    void get_orientation();

signals:
    void debug_full();
    void tcp_ekfon();
    void tcp_gps_save();
    void df_changed();
    void df_started(int ms);
    void mip_wlan(QString &mip_status_ssid);
    void roaming_started(int ms);
    void roam_onoff_started(int ms);
    void ori_start(int ms);
    void ac_start(int ms);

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
    void channel_up();
    void change_udp(QString &devip, QString &input, QString &host, int port_u, QStringList &list_ip,
                    QStringList &list_udp, QStringList &list_udp_port);
    void change_tcp(QString &input, QString &host_tcp, int port_t, QStringList &list_ip, QStringList &list_tcp_port);
    void change_serial(QString &devip, QString &input, QString &port_s, QString &baudrate);
    void write_tcp_ekfon();
    void write_tcp_gps_save();
    // Demo playback of the receive log in place of the device.
    void start_demo(bool d);
    void run_demo();
    void demo_polling();

    // --- fast data query (link/)
    void start_polling();
    void poll_data();

    // --- roaming control, command console and GPIO (control/)
    void activate_roaming();
    void send_command();
    void refresh_gpi();
    void set_gpo(bool check);

    // --- dead reckoning, gyro and mounting position (control/)
    void reset_dr();
    void open_dr_display();
    void start_gyrocontrol();
    void close_orientation();
    void update_esfsettings();

    // --- acceptance test (acceptance/)
    void check_acceptance_test();
    void ac_abort();
    void save_ac_content();
    void save_ac_pdf();  // acceptance/telvista_acceptance_pdf.cpp

    // --- WLAN (control/)
    void wlan_check_connection();
    void wlan_connection_timeout();
    void enable_buttons();
    void mip_wlan_status(QString &mip_status_ssid);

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
    void request_ekf_settings();
    void write_receive_log(const QString &line);
    void play_demo_block(const QString &block);

    // --- what a sentence changed, shown by subsystem
    void watch_decoded();
    void update_signal_level(const QString &level);
    void show_roaming(const RoamingUpdate &shown);
    void show_mobile_ip(const MobileIpUpdate &shown);
    void show_inputs(const Decoded &decoded);
    void handle_mxctl_answer(const DeadReckoning::Answer &out);
    void update_ekf_report(const DeadReckoning::Report &out);
    void handle_gyro_answer(const QString &answer);
    void show_orientation(const QString &calibrated, const QString &actual);
    void open_orientation();
    void collect_acceptance_data();
    void show_acceptance_window();
    void request_wlan_devs();

    // --- dead-reckoning panel (control/)
    void show_dr_on();
    void show_dr_off(const QString &state_text, bool unavailable = false);

    // --- display (display/)
    void reset_display();

    void init_actions_connections();
    QWidget *create_debug_window();
    QTextEdit *debug_edit();
    void flush_debug();
    void apply_gpio_config();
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
    void take_orientation(const QString &calibrated, const QString &actual);
    void create_status_display();
    void create_data_file();
    static DrWindow *create_dr_window();
    static OriWidget *create_position_window();
    static AcceptanceWindow *create_ac_window();
    void position_window_closed();
    void open_track_store();
    void create_wlan_buttons();
    void show_wlan(const WlanEffects &effects);
    void keep_wlan_dialog(QDialog *dialog);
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
    QString orientation_request;

    // The WLAN workflow, its network buttons and its timers (by WlanWorkflow::Timer).
    std::unique_ptr<WlanWorkflow> wlan;
    std::vector<QRadioButton *> wlan_buttons;
    QButtonGroup *wlan_button_group = nullptr;
    std::array<QTimer *, 5> wlan_timers{};


    // Mobile network, position and display state.
    QTimer *roaming_warning_timer = nullptr;  // no second warning while it runs
    QTimer *roaming_switch_timer = nullptr;   // the reported setting is not shown while it runs

    // Gyro calibration and the mounting-position check.
    std::unique_ptr<GyroCalibration> gyro;
    std::unique_ptr<PositionCheck> position_check;
    QTimer *orientation_timer = nullptr;  // asks for the tick and direction settings while the position window is open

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
    OnDemand<DrWindow> dr_window{&create_dr_window};
    OnDemand<OriWidget> position_window{&create_position_window};
    OnDemand<AcceptanceWindow> ac_window{&create_ac_window};
    QTimer *ac_timer = nullptr;  // the acceptance test waits this long for the device
    // The drive recording, fed with every position fix and signal level
    // received, with its window and its store.
    TrackController *track = nullptr;
    // Empty once the dialog has gone, however it went: with the window
    // itself too, without a call back into the window being destroyed.
    QPointer<QDialog> calibration_result;  // the open result of a gyro calibration, if any
    QPointer<QDialog> wlan_dialog;         // the open key or user name dialog, if any
    bool extended = false;  // extended mode: the output panel and the password change are offered
    QAction *always_extended_action = nullptr;
    QAction *change_password_action = nullptr;  // in extended mode only
};
