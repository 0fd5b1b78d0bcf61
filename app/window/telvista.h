#pragma once

#include "app/window/on_demand.h"
#include "files/config_values.h"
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
class DeviceLink;
class GpsController;
class DebugController;
class ExtendedController;
class DataFileController;
class DemoController;
class ConnectionController;
class SnmpController;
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
class QTimer;
class QUrl;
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
    // The panels of the window, in the order of their settings keys.
    enum class Panel { History, Details, Datarate, Roaming, Gps, Dr, Gpio, Mip, Ipsec, Gpioout };
    static constexpr int kPanelCount = 10;
    static constexpr int kShownPanelCount = 9;  // all but "Erweiterte Funktionen"
    struct PanelInfo;  // a panel's title, place, sizes and slots (app/window/telvista_panels.cpp)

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
    void check_wlan_devs();
    void connect_wlan(int index, bool check);
    void return_psk(QString &key);
    void return_unpw(QString &un, QString &pw);
    void set_dr_onoff(bool check);
    void get_orientation();

signals:
    void tcp_ekfon();
    void tcp_gps_save();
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
    void tray_icon_clicked(QSystemTrayIcon::ActivationReason reason);
    void quit_event();
    void about();
    void open_about_link();
    void open_display();

    void show_history(bool on);
    void show_details(bool on);
    void show_datarate(bool on);
    void show_roaming(bool on);
    void show_gps(bool on);
    void show_dr(bool on);
    void show_gpio(bool on);
    void show_mip(bool on);
    void show_ipsec(bool on);

    void minimize_box_history(bool expanded);
    void minimize_box_details(bool expanded);
    void minimize_box_datarate(bool expanded);
    void minimize_box_roaming(bool expanded);
    void minimize_box_gps(bool expanded);
    void minimize_box_dr(bool expanded);
    void minimize_box_gpio(bool expanded);
    void minimize_box_mip(bool expanded);
    void minimize_box_ipsec(bool expanded);
    void minimize_box_gpioout(bool expanded);

    // --- device link (link/)
    void show_silence(int seconds);
    void channel_up();
    void write_tcp_ekfon();
    void write_tcp_gps_save();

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

private:
    friend class TelvistaProbe;  // the view of tests, see tests/support/window_probe.h

    // --- configuration (files/)
    void read_config(QFile &file);

    // --- panels and display settings (app/)
    void load_settings();

    // --- device link (link/)
    void send_to_device(const QString &command);
    void request_ekf_settings();

    // --- what a sentence changed, shown by subsystem
    void watch_decoded();
    void show_signal(const Decoded &decoded);
    void show_network(const Decoded &decoded);
    void show_roaming(const RoamingUpdate &shown);
    void show_mobile_ip(const MobileIpUpdate &shown);
    void show_traffic();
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
    void update_tray_icon(int level);
    void show_signal_bars(double level);
    void draw_history();
    void clear_history();
    void show_arrows(qint64 up, qint64 down);
    void draw_arrows();
    void reset_display();

    CollapsibleGroupBox *panel_box(Panel panel) const { return panel_boxes[static_cast<int>(panel)]; }
    QCheckBox *display_check(Panel panel) const { return display_checks[static_cast<int>(panel)]; }

    void init_actions_connections();
    void create_panels();
    void apply_gpio_config();
    void connect_panels();
    void follow_help_link(const QUrl &url);
    void show_help();
    void create_display_window();
    QTextBrowser *create_help_window();
    void create_tray_icon();
    void watch_tray();
    void open_config_file();
    void report_wrong_config(const QString &path);
    void restore_position(const QPoint &saved);
    void apply_fix_position();
    void show_panel(Panel panel, bool on);
    void collapse_panel(Panel panel, bool expanded);
    void show_value(QLabel *label, const QString &text);
    WindowParts parts();
    void take_orientation(const QString &calibrated, const QString &actual);
    void create_status_display();
    void prepare_history_cells();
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
    GpsController *gps = nullptr;
    DebugController *debug = nullptr;
    ExtendedController *extended = nullptr;
    DataFileController *data_file = nullptr;
    DemoController *demo = nullptr;
    ConnectionController *connection = nullptr;
    SnmpController *snmp = nullptr;
    UserInteraction *interaction = nullptr;
    std::array<CollapsibleGroupBox *, kPanelCount> panel_boxes{};
    std::array<QCheckBox *, kShownPanelCount> display_checks{};

    std::unique_ptr<Ui::Form> ui;
    ConfigValues config;
    bool config_ok = true;
    QString config_path;  // the config.txt read, where "Änderungen speichern" writes

    QString orientation_request;

    // The WLAN workflow, its network buttons and its timers (by WlanWorkflow::Timer).
    std::unique_ptr<WlanWorkflow> wlan;
    std::vector<QRadioButton *> wlan_buttons;
    QButtonGroup *wlan_button_group = nullptr;
    std::array<QTimer *, 5> wlan_timers{};


    // Mobile network, position and display state.
    QTimer *roaming_warning_timer = nullptr;  // no second warning while it runs
    QTimer *roaming_switch_timer = nullptr;   // the reported setting is not shown while it runs
    std::unique_ptr<DisplayPictures> pictures;
    // The data-rate arrows to show, up and down (Pfeil*_1 .. _3 by 0 .. 2);
    // put on the panel while it is seen.
    std::array<int, 2> arrows{1, 1};

    // Gyro calibration and the mounting-position check.
    std::unique_ptr<GyroCalibration> gyro;
    std::unique_ptr<PositionCheck> position_check;
    QTimer *orientation_timer = nullptr;  // asks for the tick and direction settings while the position window is open
    std::array<std::array<QFrame *, kLevelCount>, kHistoryColumns> history_cells{};  // [column][row]
    LampFrames signal_bars;    // bar_1 .. bar_6
    LampFrames history_lamps;  // the history cells, column by column

    bool shown_before = false;  // the first showing pulls a saved position onto the screen
    bool settings_saved_at_end = false;

    QSystemTrayIcon *tray_icon = nullptr;
    bool tray_available = false;  // a tray host exists: closing the window only hides it
    bool tray_seen = false;       // whether the desktop had a tray host when last asked
    QTimer *tray_watch = nullptr;  // asks now and then whether a tray host came or went
    QWidget *display_window = nullptr;
    OnDemand<QTextBrowser> help_window{[this] { return create_help_window(); }};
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
};
