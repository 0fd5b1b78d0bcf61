#include "telvista.h"

#include "app/collapsible_box.h"
#include "app/command_line.h"
#include "app/interaction.h"
#include "ui_telvista.h"

#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QSerialPort>
#include <QTcpSocket>
#include <QUdpSocket>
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
    init_actions_connections();
    create_debug_window();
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
    // Sockets closing while the window goes must not call back into it.
    const QObject *const links[] = {udp_socket_a, tcp_socket, probe_socket, serial_port};
    for (const QObject *link : links)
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
}
