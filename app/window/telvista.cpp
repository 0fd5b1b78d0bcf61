#include "telvista.h"

#include "app/window/collapsible_box.h"
#include "app/command_line.h"
#include "acceptance/window/acceptance_window.h"
#include "app/window/interaction.h"
#include "control/window/control_windows.h"
#include "control/dead_reckoning.h"
#include "control/mounting_position.h"
#include "control/wlan_workflow.h"
#include "display/window/pictures.h"
#include "status/device_state.h"
#include "link/device_link.h"
#include "app/window/window_parts.h"
#include "display/window/held_values.h"
#include "status/window/gps_controller.h"
#include "files/window/data_file_controller.h"
#include "files/window/debug_controller.h"
#include "files/window/extended_controller.h"
#include "link/window/connection_controller.h"
#include "link/window/demo_controller.h"
#include "link/window/snmp_controller.h"
#include "status/window/receiver.h"
#include "track/window/track_controller.h"
#include "ui_telvista.h"

#include <QLayout>
#include <QPainter>
#include <QMenuBar>
#include <QButtonGroup>
#include <QPushButton>
#include <QTextBrowser>
#include <QSettings>
#include <QTimer>

namespace {
// Full scale of the analogue input dial, in the device's units.
constexpr int kAnalogFullScale = 13186;
} // namespace

telvista::telvista(QStringList args, QWidget *parent, UserInteraction *interaction_)
    : QMainWindow(parent),
      decoder(std::make_unique<DeviceDecoder>([this](const QString &text) { debug_append(text); })),
      state(&decoder->state()),
      dead_reckoning(&decoder->dead_reckoning()),
      ui(std::make_unique<Ui::Form>()),
      pictures(std::make_unique<DisplayPictures>([this](const QString &line) { debug_append(line); })),
      gyro(std::make_unique<GyroCalibration>()),
      position_check(std::make_unique<PositionCheck>())
{
    if (!interaction_) {
        own_interaction = std::make_unique<DesktopInteraction>();
        interaction_ = own_interaction.get();
    }
    interaction = interaction_;

    ui->setupUi(this);
    // Even with only the signal display shown, every menu title stays in reach.
    centralWidget()->setMinimumWidth(menuBar()->sizeHint().width());
    link = new DeviceLink(this);
    receiver = new Receiver(*decoder, this);
    values = new HeldValues(*link, this);
    // First: every other part may have a line for the debug window.
    debug = new DebugController(parts(), this);
    create_panels();
    create_display_window();
    orientation_timer = new QTimer(this);
    ac_timer = new QTimer(this);
    ac_timer->setSingleShot(true);
    wlan_button_group = new QButtonGroup(this);
    wlan_button_group->setExclusive(false);  // the buttons are exclusive themselves
    for (QTimer *&timer : wlan_timers) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
    }
    create_tray_icon();
    create_status_display();
    track = new TrackController(
        *interaction, *this, [this] { return config; }, [this](const QString &line) { debug_append(line); }, this);
    gps = new GpsController(parts(), this);
    extended = new ExtendedController(parts(), this);
    connect(extended, &ExtendedController::extended_changed, this,
            [this](bool on) { panel_box(Panel::Gpioout)->setVisible(on); });
    data_file = new DataFileController(parts(), this);
    demo = new DemoController(parts(), this);
    connect(demo, &DemoController::logging_changed, this, [this] { update(0, 0, 50, 50); });
    connect(demo, &DemoController::pass_started, this, &telvista::reset_display);
    connect(demo, &DemoController::demo_ended, this, &telvista::reset_display);
    connection = new ConnectionController(parts(), *demo, this);
    connect(connection, &ConnectionController::channel_changed, this, &telvista::reset_display);
    snmp = new SnmpController(parts(), *demo, this);
    watch_decoded();
    init_actions_connections();

    open_config_file();
    connection->set_config_file(config_path, config_ok);
    QStringList rejected_options;
    apply_command_line(args, config, &rejected_options);
    for (const QString &line : rejected_options)
        debug_append(line);
    setWindowTitle(QStringLiteral("Telvista ") + config.device_ip);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    for (CollapsibleGroupBox *box : panel_boxes)
        box->hide();
    ui->gpio_analog->setRange(0, kAnalogFullScale);
    apply_gpio_config();
    create_wlan_buttons();
    load_settings();
    connection->trim_history_lists();
    data_file->create_data_file();
    open_track_store();
    connection->create_link();
    // "-demo": play the receive log at once, as if "Demo" had been chosen.
    if (args.contains(QStringLiteral("-demo"))) {
        QTimer::singleShot(0, this, [this] {
            ui->actionDemo->setChecked(true);
            demo->start_demo(true);
        });
    }
    snmp->apply_config();

    // Without a system tray the window would be out of reach: show it at once.
    if (!tray_available)
        show();
}

WindowParts telvista::parts()
{
    return WindowParts{*ui, *this, *interaction, config, *decoder, *link, *receiver, *values,
                       [this](const QString &line) { debug_append(line); }};
}

void telvista::show_value(QLabel *label, const QString &text) { values->show(label, text); }

void telvista::debug_append(const QString &text) { debug->debug_append(text); }

// The drive store in the user's data folder, bounded as the settings say
// (days and megabytes; anything that is no positive number is the default).
void telvista::open_track_store()
{
    const QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    TrackController::Bounds bounds;
    bool ok = false;
    const int days = settings.value(QStringLiteral("track/max_days")).toInt(&ok);
    if (ok && days > 0)
        bounds.max_days = days;
    const qint64 megabytes = settings.value(QStringLiteral("track/max_mb")).toLongLong(&ok);
    if (ok && megabytes > 0 && megabytes < (qint64(1) << 40))
        bounds.max_bytes = megabytes * 1024 * 1024;
    track->open_store(TrackStore::default_path(), bounds);
    track->begin_session(TrackSession::Source::Live, TrackController::device_text(config));
}

telvista::~telvista()
{
    // A channel closing while the window goes must not call back into it
    // or its controllers.
    disconnect(link, nullptr, nullptr, nullptr);
    // The auxiliary windows are top-level windows without a parent. They go
    // first, while everything they may call back into is still whole.
    delete display_window;
    help_window.reset();
    dr_window.reset();
    position_window.reset();
    ac_window.reset();
    delete track;
}

// Every connection of the window, in one place: menu actions, the tray,
// the panels and their display options, the auxiliary windows, the timers
// and the device link.
void telvista::init_actions_connections()
{
    connect(ui->actionBeenden, &QAction::triggered, this, &telvista::quit_event);
    connect(ui->actionAbout, &QAction::triggered, this, &telvista::about);
    connect(ui->actionAnzeige, &QAction::triggered, this, &telvista::open_display);
    connect(ui->actionBeschreibung, &QAction::triggered, this, &telvista::show_help);

    connect(tray_icon, &QSystemTrayIcon::activated, this, &telvista::tray_icon_clicked);
    connect(tray_watch, &QTimer::timeout, this, &telvista::watch_tray);
    connect(findChild<QAction *>(QStringLiteral("tray_open")), &QAction::triggered, this, &QWidget::show);
    connect(findChild<QAction *>(QStringLiteral("tray_quit")), &QAction::triggered, this, &telvista::quit_event);

    connect_panels();
    connect(display_window->findChild<QPushButton *>(QStringLiteral("display_close")), &QPushButton::clicked,
            display_window, &QWidget::close);
    // The auxiliary windows are made when first opened, and connected then.
    help_window.when_made([this](QTextBrowser *help) {
        connect(help, &QTextBrowser::anchorClicked, this, &telvista::follow_help_link);
    });

    connect(this, &telvista::roaming_started, roaming_warning_timer, qOverload<int>(&QTimer::start));
    connect(this, &telvista::roam_onoff_started, roaming_switch_timer, qOverload<int>(&QTimer::start));
    connect(roaming_warning_timer, &QTimer::timeout, this, [this] { state->network.warning_paused = false; });
    connect(roaming_switch_timer, &QTimer::timeout, this, [this] { state->network.switch_pending = false; });
    connect(ui->ButtonRoaming, &QPushButton::clicked, this, &telvista::activate_roaming);
    connect(ui->ButtonCommand, &QPushButton::clicked, this, &telvista::send_command);
    connect(ui->ButtonRefresh, &QPushButton::clicked, this, &telvista::refresh_gpi);
    connect(ui->gpo, &QCheckBox::toggled, this, &telvista::set_gpo);

    connect(link, &DeviceLink::channel_up, this, &telvista::channel_up);
    connect(link, &DeviceLink::silence, this, &telvista::show_silence);
    connect(this, &telvista::tcp_ekfon, this, &telvista::write_tcp_ekfon);
    connect(this, &telvista::tcp_gps_save, this, &telvista::write_tcp_gps_save);

    connect(ui->dr_onoff, &QCheckBox::clicked, this, &telvista::set_dr_onoff);
    connect(ui->ButtonDR, &QPushButton::clicked, this, &telvista::reset_dr);
    connect(ui->actionDRInfo, &QAction::triggered, this, &telvista::open_dr_display);
    connect(ui->actionGyrocontrol, &QAction::triggered, this, &telvista::start_gyrocontrol);
    connect(ui->actionLage, &QAction::triggered, this, &telvista::get_orientation);
    position_window.when_made([this](OriWidget *window) {
        connect(window, &OriWidget::refresh_requested, this, &telvista::get_orientation);
        connect(window, &OriWidget::close_requested, this, &telvista::close_orientation);
        connect(window, &OriWidget::closed, this, &telvista::position_window_closed);
    });
    connect(this, &telvista::ori_start, orientation_timer, qOverload<int>(&QTimer::start));
    connect(orientation_timer, &QTimer::timeout, this, &telvista::update_esfsettings);

    connect(ui->actionAbnahmetest, &QAction::triggered, this, &telvista::check_acceptance_test);
    connect(this, &telvista::ac_start, ac_timer, qOverload<int>(&QTimer::start));
    connect(ac_timer, &QTimer::timeout, this, &telvista::ac_abort);
    ac_window.when_made([this](AcceptanceWindow *window) {
        connect(window, &AcceptanceWindow::save_requested, this, &telvista::save_ac_content);
        connect(window, &AcceptanceWindow::pdf_requested, this, &telvista::save_ac_pdf);
    });

    connect(ui->actionFahrtaufzeichnung, &QAction::triggered, track, &TrackController::open_window);
    connect(ui->actionFahrtExportieren, &QAction::triggered, track, &TrackController::export_shown);
    connect(ui->actionLogAuswerten, &QAction::triggered, track, &TrackController::evaluate_log);

    connect(ui->ButtonWLAN, &QPushButton::clicked, this, &telvista::check_wlan_devs);
    connect(wlan_button_group, &QButtonGroup::idClicked, this,
            [this](int id) { connect_wlan(id, wlan_buttons[id]->isChecked()); });
    connect(this, &telvista::mip_wlan, this, &telvista::mip_wlan_status);
    using Timer = WlanWorkflow::Timer;
    connect(wlan_timers[int(Timer::EnableButtons)], &QTimer::timeout, this, &telvista::enable_buttons);
    connect(wlan_timers[int(Timer::CheckConnection)], &QTimer::timeout, this, &telvista::wlan_check_connection);
    connect(wlan_timers[int(Timer::ConnectionTimeout)], &QTimer::timeout, this, &telvista::wlan_connection_timeout);
    for (Timer timer : {Timer::ScanDelay, Timer::StatusPoll})
        connect(wlan_timers[int(timer)], &QTimer::timeout, this,
                [this, timer] { show_wlan(wlan->timer_expired(timer)); });
}

// While the receive log is written, a red dot in the top left corner says so.
void telvista::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (!demo->logging())
        return;
    QPainter painter(this);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRect(QPoint(9, 27), QPoint(18, 36)));
}
