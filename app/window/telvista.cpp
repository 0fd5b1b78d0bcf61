#include "app/window/telvista.h"
#include "app/window/main_window.h"

#include "acceptance/window/acceptance_controller.h"
#include "app/command_line.h"
#include "app/window/collapsible_box.h"
#include "app/window/help_controller.h"
#include "app/window/interaction.h"
#include "app/window/tray_controller.h"
#include "app/window/window_parts.h"
#include "app/window_placement.h"
#include "control/window/dead_reckoning_controller.h"
#include "control/window/gpio_controller.h"
#include "control/window/gyro_controller.h"
#include "control/window/roaming_controller.h"
#include "control/window/wlan_controller.h"
#include "display/window/held_values.h"
#include "display/window/paint_pacer.h"
#include "display/window/panels_controller.h"
#include "display/window/signal_controller.h"
#include "display/window/traffic_controller.h"
#include "display/window/value_labels.h"
#include "files/config_values.h"
#include "files/window/config_reading.h"
#include "files/window/data_file_controller.h"
#include "files/window/debug_controller.h"
#include "files/window/extended_controller.h"
#include "link/device_link.h"
#include "link/receive_log.h"
#include "link/window/connection_controller.h"
#include "link/window/demo_controller.h"
#include "link/window/snmp_controller.h"
#include "status/device_decoder.h"
#include "status/window/gps_controller.h"
#include "status/window/mobile_ip_controller.h"
#include "status/window/receiver.h"
#include "track/window/track_controller.h"
#include "ui_telvista.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QTimer>

telvista::telvista(QStringList args, QWidget *parent, UserInteraction *interaction_)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::Form>()),
      config(std::make_unique<ConfigValues>()),
      decoder(std::make_unique<DeviceDecoder>([this](const QString &text) { debug_append(text); }))
{
    if (!interaction_) {
        own_interaction = std::make_unique<DesktopInteraction>();
        interaction_ = own_interaction.get();
    }
    interaction = interaction_;

    ui->setupUi(this);
    // Even with only the signal display shown, every menu title stays in reach.
    centralWidget()->setMinimumWidth(menuBar()->sizeHint().width());
    // Every label of the form may show text from the device, which is never
    // markup: rich text would let it load files or pictures (<img src=...>).
    for (QLabel *label : findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    new PaintPacer(this);
    link = new DeviceLink(this);
    receiver = new Receiver(*decoder, this);
    values = new HeldValues(*link, this);

    // First: every other part may have a line for the debug window.
    debug = make<DebugController>(parts());
    panels = make<PanelsController>(parts());
    tray = make<TrayController>(parts());
    help = make<HelpController>(parts());
    track = make<TrackController>(*interaction, *this, [this] { return *config; },
                                  [this](const QString &line) { debug_append(line); });
    // The drive recording takes fixes and signal levels, at their receipt.
    receiver->watch(Change::Fix | Change::SignalLevel, [this](const Decoded &decoded) {
        track->take(decoder->state(), decoded.changes, QDateTime::currentMSecsSinceEpoch());
    });
    gps = make<GpsController>(parts());
    value_labels = make<ValueLabels>(parts());
    signal = make<SignalController>(parts());
    traffic = make<TrafficController>(parts());
    mobile_ip = make<MobileIpController>(parts());
    roaming = make<RoamingController>(parts());
    dr = make<DeadReckoningController>(parts());
    gyro = make<GyroController>(parts());
    gpio = make<GpioController>(parts());
    wlan = make<WlanController>(parts());
    acceptance = make<AcceptanceController>(parts(), *gyro);
    extended = make<ExtendedController>(parts());
    data_file = make<DataFileController>(parts());
    demo = make<DemoController>(parts());
    connection = make<ConnectionController>(parts(), *demo);
    snmp = make<SnmpController>(parts(), *demo);

    // What goes from one subsystem to another.
    connect(signal, &SignalController::level_shown, tray, &TrayController::update_tray_icon);
    connect(roaming, &RoamingController::about_to_warn, this,
            [this] { tray->tray_icon_clicked(QSystemTrayIcon::Trigger); });
    connect(mobile_ip, &MobileIpController::mip_wlan, wlan, &WlanController::mip_wlan_status);
    connect(extended, &ExtendedController::extended_changed, this,
            [this](bool on) { panels->panel_box(PanelsController::Panel::Gpioout)->setVisible(on); });
    connect(demo, &DemoController::logging_changed, this, [this] { update(0, 0, 50, 50); });
    connect(demo, &DemoController::pass_started, this, &telvista::reset_display);
    connect(demo, &DemoController::demo_ended, this, &telvista::reset_display);
    connect(connection, &ConnectionController::channel_changed, this, &telvista::reset_display);
    connect(ui->actionBeenden, &QAction::triggered, this, &telvista::quit_event);
    connect(tray, &TrayController::quit_requested, this, &telvista::quit_event);
    connect(ui->actionFahrtaufzeichnung, &QAction::triggered, track, &TrackController::open_window);
    connect(ui->actionFahrtExportieren, &QAction::triggered, track, &TrackController::export_shown);
    connect(ui->actionLogAuswerten, &QAction::triggered, track, &TrackController::evaluate_log);

    const ConfigSource source = read_config_file(*config, *interaction, [this](const QString &line) { debug_append(line); });
    connection->set_config_file(source.path, source.ok);
    QStringList rejected_options;
    apply_command_line(args, *config, &rejected_options);
    for (const QString &line : rejected_options)
        debug_append(line);
    setWindowTitle(QStringLiteral("Telvista ") + config->device_ip);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    gpio->apply_gpio_config();
    wlan->create_wlan_buttons();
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
    if (!tray->available())
        show();
}

telvista::~telvista()
{
    // A channel closing while the window goes must not call back into it
    // or its controllers.
    disconnect(link, nullptr, nullptr, nullptr);
    // The controllers' windows are top-level windows without a parent: they
    // go with their controllers, while everything they may call back into
    // is still whole.
    while (!controllers.empty()) {
        delete controllers.back();
        controllers.pop_back();
    }
}

template <typename Controller, typename... Arguments>
Controller *telvista::make(Arguments &&...arguments)
{
    auto *controller = new Controller(std::forward<Arguments>(arguments)..., this);
    controllers.push_back(controller);
    return controller;
}

WindowParts telvista::parts()
{
    return WindowParts{*ui, *this, *interaction, *config, *decoder, *link, *receiver, *values,
                       [this](const QString &line) { debug_append(line); }};
}

void telvista::debug_append(const QString &text)
{
    if (debug)
        debug->debug_append(text);
}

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
    track->begin_session(TrackSession::Source::Live, TrackController::device_text(*config));
}

// Back to the empty state when the input changes; the data file keeps its
// values. The next traffic report is a new baseline: totals of another
// channel or of a replayed log say nothing about the traffic since.
void telvista::reset_display()
{
    // Another channel, device or a demo pass is a drive of its own.
    const bool demo_mode = demo->demo_mode();
    track->begin_session(demo_mode ? TrackSession::Source::Demo : TrackSession::Source::Live,
                         demo_mode ? tr("Demo, %1").arg(kReceiveLogName) : TrackController::device_text(*config));
    receiver->reset_display();
}

void telvista::load_settings()
{
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    panels->load_settings(settings);
    extended->load_settings(settings);
    gpio->load_settings(settings);
    restore_position(settings.value(QStringLiteral("position"), QPoint(0, 0)).toPoint());
    connection->load_settings(settings);
    data_file->load_settings(settings);

    if (config->fix_position == QLatin1String("yes"))
        apply_fix_position();
}

void telvista::save_settings()
{
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    panels->save_settings(settings);
    extended->save_settings(settings);
    gpio->save_settings(settings);
    settings.setValue(QStringLiteral("position"), pos());
    connection->save_settings(settings);
    data_file->save_settings(settings);
}

void telvista::save_settings_at_end()
{
    if (settings_saved_at_end)
        return;
    settings_saved_at_end = true;
    save_settings();
}

// A position saved on another screen, or on a larger one, would leave the
// window (or its menus) out of reach.
void telvista::restore_position(const QPoint &saved)
{
    ensurePolished();
    layout()->activate();
    QList<QRect> available;
    for (const QScreen *screen : QGuiApplication::screens())
        available.append(screen->availableGeometry());
    move(restored_window_position(available, QRect(saved, frameGeometry().size())));
}

void telvista::showEvent(QShowEvent *event)
{
    // The values shown since the start may have made the window larger than
    // it was when its place was restored.
    if (!shown_before && config->fix_position != QLatin1String("yes"))
        restore_position(pos());
    shown_before = true;
    QMainWindow::showEvent(event);
}

void telvista::apply_fix_position()
{
    // The window's final size decides how far right it may go.
    ensurePolished();
    layout()->activate();
    const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
    move(fixed_window_position(desktop, frameGeometry().size(), config->pos_x, config->pos_y));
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

void telvista::closeEvent(QCloseEvent *event)
{
    if (!tray->available()) {
        quit_event();
        event->accept();
        return;
    }
    if (config->bubble == QLatin1String("yes"))
        tray->say_still_running();
    hide();
    event->ignore();
    for (QWidget *window : {debug->made_window(), panels->display_window(), static_cast<QWidget *>(help->help_window())}) {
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

std::unique_ptr<QMainWindow> make_main_window(const QStringList &args, UserInteraction *interaction)
{
    return std::make_unique<telvista>(args, nullptr, interaction);
}
