#include "telvista.h"

#include "app/collapsible_box.h"
#include "app/command_line.h"
#include "app/interaction.h"
#include "link/device_link.h"
#include "status/sentence_table.h"
#include "ui_telvista.h"

#include <QLayout>
#include <QPainter>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextEdit>

telvista::telvista(QStringList args, QWidget *parent, UserInteraction *interaction_)
    : QMainWindow(parent), ui(std::make_unique<Ui::Form>())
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
    init_actions_connections();
    create_debug_window();
    sentence_table = make_sentence_table();
    create_panels();
    create_display_window();
    create_help_window();
    create_tray_icon();

    open_config_file();
    QStringList rejected_options;
    apply_command_line(args, config, &rejected_options);
    for (const QString &line : rejected_options)
        debug_append(line);
    setWindowTitle(QStringLiteral("Telvista ") + config.device_ip);

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    for (CollapsibleGroupBox *box : panel_boxes)
        box->hide();
    always_extended_action = new QAction(tr("Immer im erweiterten Modus öffnen"), this);
    ui->gpio_analog->setRange(0, 13186);
    load_settings();
    trim_history_lists();
    create_data_file();
    ui->label_demo->clear();  // shown only while a recorded log plays
    create_link();
    ui->actionPolling->setText(config.polling_text_1);
    ui->ButtonPolling->setText(config.polling_text_1);
    if (config.polling_button == QLatin1String("no"))
        ui->ButtonPolling->hide();
    create_status_display();

    // Without a system tray the window would be out of reach: show it at once.
    if (!tray_available)
        show();
}

telvista::~telvista()
{
    // A channel closing while the window goes must not call back into it.
    disconnect(link, nullptr, this, nullptr);
    // The auxiliary windows are top-level windows without a parent.
    delete debug_window;
    delete display_window;
    delete help_window;
}

void telvista::init_actions_connections()
{
    connect(ui->actionBeenden, &QAction::triggered, this, &telvista::quit_event);
    connect(ui->actionSpeichern, &QAction::triggered, this, &telvista::log_file);
    connect(ui->actionAbout, &QAction::triggered, this, &telvista::about);
    connect(ui->actionDebugfenster, &QAction::triggered, this, &telvista::open_debugwindow);
    connect(ui->actionAnzeige, &QAction::triggered, this, &telvista::open_display);
    connect(this, &telvista::debug_full, this, &telvista::clear_debug);

    connect(link, &DeviceLink::line_accepted, this, &telvista::take_line);
    connect(link, &DeviceLink::line_rejected, this, &telvista::take_rejected_line);
    connect(link, &DeviceLink::channel_event, this, &telvista::debug_append);
    connect(link, &DeviceLink::channel_up, this, &telvista::channel_up);
    connect(link, &DeviceLink::silence, this, &telvista::show_silence);
    connect(link, &DeviceLink::open_failed, this, &telvista::show_link_failure);
    connect(this, &telvista::tcp_ekfon, this, &telvista::write_tcp_ekfon);
    connect(this, &telvista::tcp_gps_save, this, &telvista::write_tcp_gps_save);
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
