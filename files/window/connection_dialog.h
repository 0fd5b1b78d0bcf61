#pragma once

#include "files/connection_options.h"

#include <QDialog>
#include <QEvent>
#include <QString>
#include <QStringList>

#include <memory>

class QLineEdit;
class QWidget;
class UserInteraction;

namespace Ui {
class Dialog;
}

// Posted when a field with a history list has been cleared: its completer
// then pops up with every remembered entry.
class CompleteEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(1000);
    explicit CompleteEvent(QLineEdit *edit) : QEvent(kType), line_edit(edit) {}
    QLineEdit *line_edit;
};

// "Verbindungsoptionen": how the program reaches the device (UDP, TCP client
// or serial port). OK hands the choice to the main window through the three
// requests; "Änderungen speichern" writes it into config.txt. Fields that
// cannot be used are refused with a message and the dialog stays open.
class Dialog : public QDialog
{
    Q_OBJECT

public:
    // The 22 serial speeds offered, slowest first.
    static const QStringList kBaudRates;

    explicit Dialog(UserInteraction &interaction, QWidget *parent = nullptr);
    ~Dialog() override;

    // The values in force when the dialog opens; only the chosen channel's
    // fields are filled.
    void set_values(const QString &data_input, const QString &udp_ip, int udp_port, const QString &device_ip,
                    int tcp_port, const QString &serial_port, const QString &baud_rate, bool config_ok);
    // Copies of the history lists of device addresses, UDP addresses, UDP
    // ports and TCP ports, each offered by the matching field's completer.
    void set_lists(const QStringList &list_ip, const QStringList &list_udp, const QStringList &list_udp_port,
                   const QStringList &list_tcp_port, int history_size);
    // The config.txt the program read, which "Änderungen speichern" rewrites;
    // without one, config.txt in the working directory.
    void set_config_file(const QString &path);

    ConnectionChannel channel() const;
    // The fields as they stand.
    ConnectionFields fields() const;

signals:
    void request_change(const ConnectionChange &change);

public slots:
    void select_udp(bool checked);
    void select_tcp(bool checked);
    void select_serial(bool checked);
    void enableSave();
    void change_settings();
    void change_config();
    void lineEdit_textChanged(const QString &text);

protected:
    void customEvent(QEvent *event) override;

private:
    void set_udp_group(bool on);
    void set_tcp_group(bool on);
    void set_serial_group(bool on);
    void show_channel(ConnectionChannel channel);
    void fill_serial_lists();
    // False, after telling the user which field is wrong, when the chosen
    // channel's fields cannot be used.
    bool fields_usable();

    std::unique_ptr<Ui::Dialog> ui;
    UserInteraction &interaction;
    ConnectionChannel selected = ConnectionChannel::None;
    bool config_ok = true;
    QString config_file = QStringLiteral("config.txt");
    QStringList list_ip, list_udp, list_udp_port, list_tcp_port;
    int history_size = 4;
    QStringList serial_ports;  // names found by the last enumeration
};
