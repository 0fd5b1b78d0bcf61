/*
 * Runs the connection options dialog: set_values and set_lists load the channel, fields and
 * histories, and the radio buttons pick UDP, TCP or serial, enabling only that channel's fields.
 * OK checks the fields, adds the used values to the histories and emits request_change; Änderungen
 * speichern rebuilds the config text from the file and writes it back. Clearing a field with a
 * history posts a CompleteEvent that pops up its whole list.
 */
#include "connection_dialog.h"

#include "app/window/interaction.h"
#include "files/config_file.h"
#include "files/config_writer.h"
#include "ui_dialog.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSerialPortInfo>

// Kept in the order of BoxBaudRate's items: fill_serial_lists adds exactly this list, so
// set_values can use an index into it as the box index.
const QStringList Dialog::kBaudRates = {
    QStringLiteral("50"),    QStringLiteral("75"),     QStringLiteral("110"),    QStringLiteral("134"),
    QStringLiteral("150"),   QStringLiteral("200"),    QStringLiteral("300"),    QStringLiteral("600"),
    QStringLiteral("1200"),  QStringLiteral("1800"),   QStringLiteral("2400"),   QStringLiteral("4800"),
    QStringLiteral("9600"),  QStringLiteral("14400"),  QStringLiteral("19200"),  QStringLiteral("38400"),
    QStringLiteral("56000"), QStringLiteral("57600"),  QStringLiteral("76800"),  QStringLiteral("115200"),
    QStringLiteral("128000"), QStringLiteral("256000"),
};

Dialog::Dialog(UserInteraction &interaction_, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Dialog>()), interaction(interaction_)
{
    ui->setupUi(this);
    connect(ui->radioButtonUDP, &QRadioButton::toggled, this, &Dialog::select_udp);
    connect(ui->radioButtonTCP, &QRadioButton::toggled, this, &Dialog::select_tcp);
    connect(ui->radioButtonSerial, &QRadioButton::toggled, this, &Dialog::select_serial);
    for (QLineEdit *edit : {ui->editTCPIP, ui->editUDPHost, ui->editUDPPort, ui->editTCPPort})
        connect(edit, &QLineEdit::cursorPositionChanged, this, &Dialog::enableSave);
    for (QComboBox *box : {ui->BoxSerialPort, ui->BoxBaudRate})
        connect(box, &QComboBox::currentIndexChanged, this, &Dialog::enableSave);
    // A port typed into the box (a device the enumeration does not list).
    connect(ui->BoxSerialPort, &QComboBox::editTextChanged, this, &Dialog::enableSave);
    // OK goes to change_settings, which calls accept only once the fields are usable; Cancel
    // rejects at once.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &Dialog::change_settings);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->ButtonSave, &QPushButton::clicked, this, &Dialog::change_config);
}

Dialog::~Dialog() = default;

void Dialog::set_udp_group(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->labelUDPHost, ui->labelUDPPort, ui->editUDPHost,
                                                       ui->editUDPPort})
        w->setEnabled(on);
}

void Dialog::set_tcp_group(bool on)
{
    // Only the port: editTCPIP, the device address, is in no group and stays enabled for every
    // channel, since set_values and change_settings use it for each one.
    ui->labelTCPPort->setEnabled(on);
    ui->editTCPPort->setEnabled(on);
}

void Dialog::set_serial_group(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->labelSerialPort, ui->labelBaudRate, ui->BoxSerialPort,
                                                       ui->BoxBaudRate})
        w->setEnabled(on);
}

// The chosen channel's fields on, the others' off.
void Dialog::show_channel(ConnectionChannel channel)
{
    // selected is what channel() returns and change_settings branches on, so every radio change
    // must pass through here.
    selected = channel;
    set_udp_group(channel == ConnectionChannel::Udp);
    set_tcp_group(channel == ConnectionChannel::Tcp);
    set_serial_group(channel == ConnectionChannel::Serial);
}

// Filled afresh each time, so choosing serial twice lists no port twice; the
// port and speed shown stay shown.
void Dialog::fill_serial_lists()
{
    const QString port = ui->BoxSerialPort->currentText();
    const QString rate = ui->BoxBaudRate->currentText();
    // Kept so that set_values can tell a listed port from one that is only typed in.
    serial_ports.clear();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        serial_ports.append(info.portName());
    ui->BoxSerialPort->clear();
    ui->BoxSerialPort->addItems(serial_ports);
    ui->BoxBaudRate->clear();
    ui->BoxBaudRate->addItems(kBaudRates);
    if (!port.isEmpty())
        ui->BoxSerialPort->setCurrentText(port);
    // A speed not in kBaudRates, such as the empty text before the first fill, gives -1 and is not
    // restored.
    const int rate_index = ui->BoxBaudRate->findText(rate);
    if (rate_index >= 0)
        ui->BoxBaudRate->setCurrentIndex(rate_index);
}

void Dialog::set_values(const QString &data_input, const QString &udp_ip, int udp_port, const QString &device_ip,
                        int tcp_port, const QString &serial_port, const QString &baud_rate, bool config_ok_)
{
    // Kept for change_config, which saves nothing while it is false. Any other data_input checks
    // no button and fills no field, so selected stays as it was, None on a fresh dialog.
    config_ok = config_ok_;
    // The buttons are set before the fields: turning one on runs its slot.
    if (data_input == QLatin1String("udp")) {
        ui->radioButtonUDP->setChecked(true);
        // Called directly as well: a button that is already checked sends no toggled(), so
        // select_udp would not run and would not set the groups.
        show_channel(ConnectionChannel::Udp);
        ui->editTCPIP->setText(device_ip);
        ui->editUDPHost->setText(udp_ip);
        ui->editUDPPort->setText(QString::number(udp_port));
    } else if (data_input == QLatin1String("tcp")) {
        ui->radioButtonTCP->setChecked(true);
        show_channel(ConnectionChannel::Tcp);
        ui->editTCPIP->setText(device_ip);
        ui->editTCPPort->setText(QString::number(tcp_port));
    } else if (data_input == QLatin1String("serial")) {
        ui->radioButtonSerial->setChecked(true);
        show_channel(ConnectionChannel::Serial);
        ui->editTCPIP->setText(device_ip);
        fill_serial_lists();
        // A configured port that the enumeration does not list (a pty, a
        // device plugged in later) is shown as typed rather than replaced.
        const int port_index = serial_ports.indexOf(serial_port);
        if (port_index >= 0)
            ui->BoxSerialPort->setCurrentIndex(port_index);
        else
            ui->BoxSerialPort->setCurrentText(serial_port);
        const int rate_index = kBaudRates.indexOf(baud_rate);
        // An unknown speed shows the first entry: baud_rate "250" gives -1, so index 0, which is
        // 50 baud.
        ui->BoxBaudRate->setCurrentIndex(rate_index >= 0 ? rate_index : 0);
    }
    // Last, because the radio slots and the combo index changes above turn it on: the dialog opens
    // with nothing to save.
    ui->ButtonSave->setEnabled(false);
}

void Dialog::set_lists(const QStringList &list_ip_, const QStringList &list_udp_, const QStringList &list_udp_port_,
                       const QStringList &list_tcp_port_, int history_size_)
{
    const std::pair<QLineEdit *, const QStringList *> fields[] = {
        {ui->editTCPIP, &list_ip_},
        {ui->editUDPHost, &list_udp_},
        {ui->editUDPPort, &list_udp_port_},
        {ui->editTCPPort, &list_tcp_port_},
    };
    for (const auto &[edit, list] : fields) {
        // The completer gets its own copy of the list, so entries added by change_settings appear
        // only after the next set_lists call.
        auto *completer = new QCompleter(*list, edit);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        edit->setCompleter(completer);
        // UniqueConnection keeps a repeated set_lists from connecting the slot again, which would
        // post one CompleteEvent per connection.
        connect(edit, &QLineEdit::textChanged, this, &Dialog::lineEdit_textChanged, Qt::UniqueConnection);
    }
    list_ip = list_ip_;
    list_udp = list_udp_;
    list_udp_port = list_udp_port_;
    list_tcp_port = list_tcp_port_;
    history_size = history_size_;
}

void Dialog::set_config_file(const QString &path)
{
    config_file = path.isEmpty() ? QStringLiteral("config.txt") : path;
}

ConnectionChannel Dialog::channel() const
{
    return selected;
}

ConnectionFields Dialog::fields() const
{
    return {ui->editTCPIP->text(),         ui->editUDPHost->text(),          ui->editUDPPort->text(),
            ui->editTCPPort->text(),       ui->BoxSerialPort->currentText(), ui->BoxBaudRate->currentText()};
}

void Dialog::select_udp(bool checked)
{
    // toggled also fires for the button being turned off; only the newly checked one acts, so one
    // click runs show_channel once.
    if (!checked)
        return;
    ui->ButtonSave->setEnabled(true);
    show_channel(ConnectionChannel::Udp);
}

void Dialog::select_tcp(bool checked)
{
    if (!checked)
        return;
    ui->ButtonSave->setEnabled(true);
    show_channel(ConnectionChannel::Tcp);
}

void Dialog::select_serial(bool checked)
{
    if (!checked)
        return;
    ui->ButtonSave->setEnabled(true);
    show_channel(ConnectionChannel::Serial);
    // Enumerated again on every choice of serial, so a port plugged in while the dialog is open
    // shows up.
    fill_serial_lists();
}

void Dialog::enableSave()
{
    ui->ButtonSave->setEnabled(true);
}

void Dialog::lineEdit_textChanged(const QString &text)
{
    // Only an emptied field pops up the list; posting defers it to the event loop, after
    // textChanged has returned.
    if (!text.isEmpty())
        return;
    // When not called by a QLineEdit's signal, sender() gives no edit and nothing is posted.
    if (auto *edit = qobject_cast<QLineEdit *>(sender()))
        QCoreApplication::postEvent(this, new CompleteEvent(edit));
}

void Dialog::customEvent(QEvent *event)
{
    QDialog::customEvent(event);
    if (event->type() != CompleteEvent::kType)
        return;
    QCompleter *completer = static_cast<CompleteEvent *>(event)->line_edit->completer();
    if (!completer)
        return;
    // An empty prefix matches every entry, so complete() shows the whole history for this field.
    completer->setCompletionPrefix(QString());
    completer->complete();
}

bool Dialog::fields_usable()
{
    const QString error = connection_fields_error(channel(), fields());
    if (error.isEmpty())
        return true;
    interaction.message(QMessageBox::Warning, tr("Fehler"), error, this);
    return false;
}

void Dialog::change_settings()
{
    if (!fields_usable())
        return;
    ConnectionChange change;
    change.channel = selected;
    change.device_ip = ui->editTCPIP->text();
    if (selected == ConnectionChannel::Udp) {
        change.udp_host = ui->editUDPHost->text();
        change.udp_port = ui->editUDPPort->text().toInt(nullptr, 10);
        // Histories grow only for the chosen channel, with the text as typed; a serial port or
        // speed enters no history.
        add_to_history(list_ip, change.device_ip, history_size);
        add_to_history(list_udp, change.udp_host, history_size);
        add_to_history(list_udp_port, ui->editUDPPort->text(), history_size);
    } else if (selected == ConnectionChannel::Tcp) {
        change.tcp_port = ui->editTCPPort->text().toInt(nullptr, 10);
        add_to_history(list_ip, change.device_ip, history_size);
        add_to_history(list_tcp_port, ui->editTCPPort->text(), history_size);
    } else if (selected == ConnectionChannel::Serial) {
        change.serial_port = ui->BoxSerialPort->currentText();
        change.baud_rate = ui->BoxBaudRate->currentText();
    }
    // All four lists go with the change, the untouched ones too, so the receiver gets complete
    // histories.
    change.ips = list_ip;
    change.udp_ips = list_udp;
    change.udp_ports = list_udp_port;
    change.tcp_ports = list_tcp_port;
    // With no channel chosen nothing is requested, yet the dialog is still accepted.
    if (selected != ConnectionChannel::None)
        emit request_change(change);
    accept();
}

void Dialog::change_config()
{
    const QString not_saved = tr("Die Konfigurationsdatei kann nicht geöffnet werden\n Änderungen werden nicht gespeichert");
    // config_ok comes from set_values; while it is false nothing is read or written.
    if (!config_ok) {
        interaction.message(QMessageBox::Critical, tr("Fehler"),
                            tr("Problem mit der Konfigurationsdatei\n Änderungen werden nicht gespeichert"), this);
        return;
    }
    if (!fields_usable())
        return;
    // Only a regular file of sane size is read: a FIFO would hang the dialog.
    QFile file(config_file);
    const QFileInfo info(file);
    // Same limit as the reading at start; a missing file also fails isFile, so nothing is created
    // here.
    if (!info.isFile() || info.size() > kMaxConfigFileBytes || !file.open(QIODevice::ReadOnly)) {
        interaction.message(QMessageBox::Critical, tr("Fehler"), not_saved, this);
        return;
    }
    const QString text = build_config_text(file, channel(), fields());
    file.close();
    // Turned off before the write, so a failed save also leaves it off; the next edit turns it on
    // again.
    ui->ButtonSave->setEnabled(false);
    if (!write_config(config_file, text))
        interaction.message(QMessageBox::Information, tr("Fehler"), not_saved, this);
}
