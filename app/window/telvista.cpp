#include "telvista.h"

#include "app/window/collapsible_box.h"
#include "app/command_line.h"
#include "acceptance/window/acceptance_controller.h"
#include "app/window/interaction.h"
#include "control/window/dead_reckoning_controller.h"
#include "control/window/gpio_controller.h"
#include "control/window/gyro_controller.h"
#include "control/window/roaming_controller.h"
#include "control/window/wlan_controller.h"
#include "display/window/pictures.h"
#include "status/device_state.h"
#include "link/demo_playback.h"
#include "link/device_link.h"
#include "link/snmp_polling.h"
#include "app/window/window_parts.h"
#include "display/window/held_values.h"
#include "status/window/gps_controller.h"
#include "display/window/panels_controller.h"
#include "app/window/help_controller.h"
#include "app/window/tray_controller.h"
#include "display/window/signal_controller.h"
#include "display/window/traffic_controller.h"
#include "display/window/value_labels.h"
#include "status/window/receiver.h"
#include "track/window/track_controller.h"
#include "ui_telvista.h"

#include <QLayout>
#include <QPainter>
#include <QMenuBar>
#include <QCloseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>
#include <QSettings>
#include <QTimer>

telvista::telvista(QStringList args, QWidget *parent, UserInteraction *interaction_)
    : QMainWindow(parent),
      decoder(std::make_unique<DeviceDecoder>([this](const QString &text) { debug_append(text); })),
      state(&decoder->state()),
      dead_reckoning(&decoder->dead_reckoning()),
      ui(std::make_unique<Ui::Form>())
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
    snmp = new SnmpPolling(this);
    panels = new PanelsController(parts(), this);
    tray = new TrayController(parts(), this);
    help = new HelpController(parts(), this);
    create_status_display();
    df_timer = new QTimer(this);
    demo = std::make_unique<DemoPlayback>();
    demo_timer = new QTimer(this);
    always_extended_action = new QAction(tr("Immer im erweiterten Modus öffnen"), this);
    track = new TrackController(
        *interaction, *this, [this] { return config; }, [this](const QString &line) { debug_append(line); }, this);
    gps = new GpsController(parts(), this);
    value_labels = new ValueLabels(parts(), this);
    signal = new SignalController(parts(), this);
    connect(signal, &SignalController::level_shown, tray, &TrayController::update_tray_icon);
    traffic = new TrafficController(parts(), this);
    roaming = new RoamingController(parts(), this);
    dr = new DeadReckoningController(parts(), this);
    gyro = new GyroController(parts(), this);
    gpio = new GpioController(parts(), this);
    wlan = new WlanController(parts(), this);
    acceptance = new AcceptanceController(parts(), *gyro, this);
    // The window comes forward for the roaming warning, the switch's GPS save
    // goes out over TCP, and a WLAN the tunnel leaves is the WLAN view's again.
    connect(roaming, &RoamingController::about_to_warn, this,
            [this] { tray->tray_icon_clicked(QSystemTrayIcon::Trigger); });
    connect(dr, &DeadReckoningController::tcp_gps_save, this, &telvista::tcp_gps_save);
    connect(this, &telvista::mip_wlan, wlan, &WlanController::mip_wlan_status);
    watch_decoded();
    init_actions_connections();

    open_config_file();
    QStringList rejected_options;
    apply_command_line(args, config, &rejected_options);
    for (const QString &line : rejected_options)
        debug_append(line);
    setWindowTitle(QStringLiteral("Telvista ") + config.device_ip);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    gpio->apply_gpio_config();
    wlan->create_wlan_buttons();
    load_settings();
    trim_history_lists();
    create_data_file();
    ui->label_demo->clear();  // shown only while a recorded log plays
    open_track_store();
    create_link();
    // "-demo": play the receive log at once, as if "Demo" had been chosen.
    if (args.contains(QStringLiteral("-demo"))) {
        QTimer::singleShot(0, this, [this] {
            ui->actionDemo->setChecked(true);
            start_demo(true);
        });
    }
    ui->actionPolling->setText(config.polling_text_1);
    ui->ButtonPolling->setText(config.polling_text_1);
    if (config.polling_button == QLatin1String("no"))
        ui->ButtonPolling->hide();

    // Without a system tray the window would be out of reach: show it at once.
    if (!tray->available())
        show();
}

WindowParts telvista::parts()
{
    return WindowParts{*ui, *this, *interaction, config, *decoder, *link, *receiver, *values,
                       [this](const QString &line) { debug_append(line); }};
}

void telvista::show_value(QLabel *label, const QString &text) { values->show(label, text); }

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
    // A channel closing while the window goes must not call back into it.
    disconnect(link, nullptr, this, nullptr);
    // The auxiliary windows are top-level windows without a parent. They go
    // first, while everything they may call back into is still whole.
    debug_window.reset();
    delete help;
    delete dr;    // with the dead-reckoning window
    delete gyro;  // with the position window
    delete acceptance;
    delete track;
}

// Every connection of the window, in one place: menu actions, the tray,
// the panels and their display options, the auxiliary windows, the timers
// and the device link.
void telvista::init_actions_connections()
{
    connect(ui->actionBeenden, &QAction::triggered, this, &telvista::quit_event);
    connect(ui->actionSpeichern, &QAction::triggered, this, &telvista::log_file);
    connect(ui->actionDemo, &QAction::triggered, this, &telvista::start_demo);
    connect(demo_timer, &QTimer::timeout, this, &telvista::run_demo);
    connect(ui->actionDebugfenster, &QAction::triggered, this, &telvista::open_debugwindow);
    connect(ui->actionDatafile, &QAction::triggered, this, &telvista::open_datafiledialog);
    connect(always_extended_action, &QAction::triggered, this, &telvista::set_extended);
    connect(ui->actionErweitert, &QAction::triggered, this, &telvista::open_passworddialog);
    connect(ui->actionVerbindungsoptionen, &QAction::triggered, this, &telvista::open_dialog);

    connect(tray, &TrayController::quit_requested, this, &telvista::quit_event);

    // The auxiliary windows are made when first opened, and connected then.
    debug_window.when_made([this](QWidget *window) {
        connect(window->findChild<QPushButton *>(QStringLiteral("debug_save")), &QPushButton::clicked, this,
                &telvista::save_debug_content);
        connect(window->findChild<QPushButton *>(QStringLiteral("debug_close")), &QPushButton::clicked, window,
                &QWidget::close);
    });
    connect(this, &telvista::debug_full, this, &telvista::clear_debug);

    connect(this, &telvista::df_started, df_timer, qOverload<int>(&QTimer::start));
    connect(df_timer, &QTimer::timeout, this, &telvista::update_df);
    connect(this, &telvista::df_changed, this, &telvista::start_df_writing);

    connect(link, &DeviceLink::line_accepted, this, &telvista::take_line);
    connect(link, &DeviceLink::line_rejected, this, &telvista::take_rejected_line);
    connect(link, &DeviceLink::channel_event, this, &telvista::debug_append);
    connect(link, &DeviceLink::open_failed, this, &telvista::show_link_failure);
    connect(this, &telvista::tcp_gps_save, this, &telvista::write_tcp_gps_save);

    connect(ui->actionPolling, &QAction::triggered, this, &telvista::start_polling);
    connect(ui->ButtonPolling, &QPushButton::clicked, this, &telvista::start_polling);
    connect(snmp, &SnmpPolling::tick, this, &telvista::poll_data);
    connect(snmp, &SnmpPolling::tick, this, &telvista::demo_polling);
    connect(snmp, &SnmpPolling::level, this, &telvista::update_signal_level);
    connect(snmp, &SnmpPolling::failure, this, &telvista::debug_append);


    connect(ui->actionFahrtaufzeichnung, &QAction::triggered, track, &TrackController::open_window);
    connect(ui->actionFahrtExportieren, &QAction::triggered, track, &TrackController::export_shown);
    connect(ui->actionLogAuswerten, &QAction::triggered, track, &TrackController::evaluate_log);
}

// "Speichern": the receive log is written while it is checked.
void telvista::log_file(bool r)
{
    if (demo_mode) {
        interaction->message(QMessageBox::Critical, tr("Fehler"),
                             tr("Demo Modus \nDaten können nicht gespeichert werden"), this);
        ui->actionSpeichern->setChecked(false);
        return;
    }
    logging_on = r;
    update(0, 0, 50, 50);
}

// While the receive log is written, a red dot in the top left corner says so.
void telvista::paintEvent(QPaintEvent *event)
{
    QMainWindow::paintEvent(event);
    if (!logging_on)
        return;
    QPainter painter(this);
    painter.setBrush(Qt::red);
    painter.drawEllipse(QRect(QPoint(9, 27), QPoint(18, 36)));
}

void telvista::closeEvent(QCloseEvent *event)
{
    if (!tray->available()) {
        quit_event();
        event->accept();
        return;
    }
    if (config.bubble == QLatin1String("yes"))
        tray->say_still_running();
    hide();
    event->ignore();
    for (QWidget *window : {debug_window.made(), panels->display_window(), static_cast<QWidget *>(help->help_window())}) {
        if (window)
            window->hide();
    }
}

// Ends the event loop directly: QApplication::quit() would first close every
// window and give up as soon as one refuses, and the main window refuses
// while the tray holds the program.
void telvista::quit_event()
{
    save_settings_at_end();
    QCoreApplication::exit(0);
}
