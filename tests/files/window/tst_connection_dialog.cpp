/*
 * Drives the connection options dialog through a fixture that opens it the way the main window
 * does and records what its request_change signal hands over. The tests cover the form as built,
 * which field groups each channel enables, the history lists passed on OK, and the save button
 * with its rewrite of config.txt in the working directory. They also check that unusable fields
 * are refused. The save tests first write kConfig with write_config_file and read the result back
 * with config_file, so each one starts from the same bytes. A later test runs the dialog from the
 * main window's menu through WindowFixture, and the last one saves a screenshot only on request.
 */
#include "files/window/connection_dialog.h"
#include "support/file_size_limit.h"

#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <optional>


namespace {

// What the dialog handed to the main window on OK.
struct Request
{
    // input holds channel_name of the channel and devip the device address; host is the UDP host
    // for UDP, the serial port for serial, and empty otherwise.
    QString input, devip, host;
    // The UDP or TCP port, or for serial the baud rate as a number (0 when the text is no number,
    // as QString::toInt gives), or -1 when no channel is chosen.
    int port = -1;
    // list_port holds the UDP ports for UDP and the TCP ports for TCP; any list a channel does not
    // use stays empty.
    QStringList list_ip, list_udp, list_port;
};

// A dialog as the main window opens it, with its requests recorded.
struct DialogFixture
{
    // Declared before dialog, which takes it by reference: members are built in declaration order,
    // so the interaction exists first and is destroyed last.
    FakeInteraction interaction;
    Dialog dialog{interaction};
    // Stays empty until the dialog emits request_change; tests check that it stays empty when OK
    // or save is refused.
    std::optional<Request> request;

    DialogFixture()
    {
        // Each emission overwrites request, so only the last change is kept.
        QObject::connect(&dialog, &Dialog::request_change, [this](const ConnectionChange &change) {
            const QString input = channel_name(change.channel);
            switch (change.channel) {
            case ConnectionChannel::Udp:
                request = Request{input, change.device_ip, change.udp_host, change.udp_port,
                                  change.ips, change.udp_ips, change.udp_ports};
                break;
            case ConnectionChannel::Tcp:
                request = Request{input, change.device_ip, QString(), change.tcp_port, change.ips, {}, change.tcp_ports};
                break;
            case ConnectionChannel::Serial:
                request = Request{input, change.device_ip, change.serial_port, change.baud_rate.toInt(), {}, {}, {}};
                break;
            case ConnectionChannel::None:
                request = Request{input, change.device_ip, QString(), -1, {}, {}, {}};
                break;
            }
        });
    }

    // Fills the dialog with one fixed set of values. In this call the UDP port is 4001 and the TCP
    // port is 4000, which history_on_ok expects back. Passing config_ok as false makes save refuse
    // with the configuration-file error.
    void open(const QString &input, bool config_ok = true)
    {
        dialog.set_values(input, QStringLiteral("127.0.0.1"), 4001, QStringLiteral("127.0.0.2"), 4000,
                          QStringLiteral("ttyS0"), QStringLiteral("57600"), config_ok);
        // Four device addresses, two UDP hosts, and the UDP and TCP port histories. The rows of
        // history_on_ok expect the device list to stay at four entries, so a new address pushes
        // out the oldest.
        dialog.set_lists({"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"}, {"127.0.0.1", "127.0.0.3"},
                         {"13179"}, {"13179", "4000"}, 4);
    }

    // Looks a child up by object name. qFatal stops the whole run when the name is missing, so a
    // renamed widget fails loudly instead of a null pointer being dereferenced.
    template <typename T> T *widget(const char *name) const
    {
        T *found = dialog.findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no widget %s", name);
        return found;
    }
    QLineEdit *edit(const char *name) const { return widget<QLineEdit>(name); }
    QPushButton *save() const { return widget<QPushButton>("ButtonSave"); }
    // Clicks the box's OK button, which runs the dialog's own acceptance checks.
    void ok() const { widget<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }
    // Types into a field as the user does: select all, then the new text.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *field = edit(name);
        field->selectAll();
        // Key events, unlike setText, make the field emit textEdited; save_button_cycle relies on
        // that to see the save button turn on after an edit.
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Returns true for an empty list; each name must exist, or widget stops the run.
    bool groups_enabled(std::initializer_list<const char *> names) const
    {
        for (const char *name : names) {
            if (!widget<QWidget>(name)->isEnabled())
                return false;
        }
        return true;
    }
    bool groups_disabled(std::initializer_list<const char *> names) const
    {
        for (const char *name : names) {
            if (widget<QWidget>(name)->isEnabled())
                return false;
        }
        return true;
    }
};

// Brace lists passed straight to groups_enabled and groups_disabled as initializer lists. The
// device address field belongs to no group and is checked on its own.
#define UDP_GROUP {"labelUDPHost", "labelUDPPort", "editUDPHost", "editUDPPort"}
#define TCP_GROUP {"labelTCPPort", "editTCPPort"}
#define SERIAL_GROUP {"labelSerialPort", "labelBaudRate", "BoxSerialPort", "BoxBaudRate"}

// A config file with CRLF endings, a leading comment, comments after values, and header and end
// lines. save_button_cycle uses it to show that a save replaces only values and keeps the rest
// byte for byte.
const QByteArray kConfig = "# Werkstatt\r\n"
                           "[Configuration for Telvista]\r\n"
                           "device_ip = 127.0.0.2 # Box\r\n"
                           "data_input = udp\r\n"
                           "udp_ip = 127.0.0.1\r\n"
                           "udp_port = 13179\r\n"
                           "tcp_port = 13179 # TCP\r\n"
                           "[End]\r\n";

// Writes into the working directory. A QVERIFY or QCOMPARE that fails here returns from this
// helper only, so the test goes on but is still marked failed.
void write_config_file(const QByteArray &bytes)
{
    QFile file(QStringLiteral("config.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing or unreadable file gives an empty array, which never equals kConfig.
QByteArray config_file()
{
    QFile file(QStringLiteral("config.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestConnectionDialog : public QObject
{
    Q_OBJECT

private slots:
    void form_as_built();
    void opening_in_tcp_mode();
    void history_on_ok_data();
    void history_on_ok();
    void cleared_field_pops_up_its_history();
    void save_button_cycle();
    void save_refused_or_failed();
    void unusable_fields_refused_data();
    void unusable_fields_refused();
    void serial_lists_filled_afresh();
    void typed_serial_port_passed_on();
    void main_window_takes_the_choice();
    void screenshot();
};

// Checks the state before set_values: placeholder addresses and ports, save disabled, an editable
// serial-port box and no channel chosen.
void TestConnectionDialog::form_as_built()
{
    DialogFixture f;
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Verbindungsoptionen"));
    QCOMPARE(f.dialog.size(), QSize(252, 429));
    QCOMPARE(f.edit("editTCPIP")->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(f.edit("editUDPHost")->text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(f.edit("editUDPPort")->text(), QStringLiteral("13179"));
    QCOMPARE(f.edit("editTCPPort")->text(), QStringLiteral("13179"));
    QCOMPARE(f.widget<QRadioButton>("radioButtonUDP")->text(), QStringLiteral(" UDP Port"));
    QCOMPARE(f.widget<QRadioButton>("radioButtonTCP")->text(), QStringLiteral("TCP Client"));
    QCOMPARE(f.widget<QRadioButton>("radioButtonSerial")->text(), QStringLiteral("Serielle Schnittstelle"));
    QCOMPARE(f.save()->text(), QStringLiteral("Änderungen speichern"));
    QVERIFY(!f.save()->isEnabled());
    QVERIFY(f.widget<QComboBox>("BoxSerialPort")->isEditable());
    QCOMPARE(f.dialog.channel(), ConnectionChannel::None);
}

// Opening in TCP mode fills only the TCP port and the device address, while the UDP fields keep
// their built-in text. Only the TCP group is enabled, and a freshly opened dialog has nothing to
// save.
void TestConnectionDialog::opening_in_tcp_mode()
{
    DialogFixture f;
    f.open(QStringLiteral("tcp"));
    QVERIFY(f.widget<QRadioButton>("radioButtonTCP")->isChecked());
    QCOMPARE(f.edit("editTCPPort")->text(), QStringLiteral("4000"));
    QCOMPARE(f.edit("editTCPIP")->text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(f.edit("editUDPPort")->text(), QStringLiteral("13179"));
    QCOMPARE(f.edit("editUDPHost")->text(), QStringLiteral("0.0.0.0"));
    QVERIFY(f.groups_enabled(TCP_GROUP));
    QVERIFY(f.groups_disabled(UDP_GROUP));
    QVERIFY(f.groups_disabled(SERIAL_GROUP));
    QVERIFY(f.edit("editTCPIP")->isEnabled());
    QVERIFY(!f.save()->isEnabled());
}

// Rows for history_on_ok. With the four-entry device list, a new address is appended and the first
// entry dropped, while a known one leaves the list and its order as they were. A port list gains
// the configured port only when it is missing: TCP 4000 is already listed, while UDP 4001 is added
// after 13179.
void TestConnectionDialog::history_on_ok_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("list_ip");
    QTest::addColumn<QStringList>("list_port");

    QTest::newRow("tcp, new address") << "tcp" << "127.0.0.2"
                                      << QStringList{"127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.2"}
                                      << QStringList{"13179", "4000"};
    QTest::newRow("tcp, known address") << "tcp" << "127.0.0.12"
                                        << QStringList{"127.0.0.11", "127.0.0.12", "127.0.0.13", "127.0.0.14"}
                                        << QStringList{"13179", "4000"};
    QTest::newRow("udp, new address") << "udp" << "127.0.0.2"
                                      << QStringList{"127.0.0.12", "127.0.0.13", "127.0.0.14", "127.0.0.2"}
                                      << QStringList{"13179", "4001"};
}

// Types the row's address into the device field, confirms, and compares the recorded request with
// the row; the port comes from open, 4000 for TCP and 4001 for UDP.
void TestConnectionDialog::history_on_ok()
{
    QFETCH(QString, input);
    QFETCH(QString, address);
    QFETCH(QStringList, list_ip);
    QFETCH(QStringList, list_port);

    DialogFixture f;
    f.open(input);
    f.type("editTCPIP", address);
    f.ok();
    QVERIFY(f.request);
    QCOMPARE(f.request->input, input);
    QCOMPARE(f.request->devip, address);
    QCOMPARE(f.request->port, input == QLatin1String("tcp") ? 4000 : 4001);
    QCOMPARE(f.request->list_ip, list_ip);
    QCOMPARE(f.request->list_port, list_port);
    // The UDP host set by open is already in the two-entry UDP list, so that list is passed on
    // unchanged.
    if (input == QLatin1String("udp"))
        QCOMPARE(f.request->list_udp, (QStringList{"127.0.0.1", "127.0.0.3"}));
    QCOMPARE(f.dialog.result(), int(QDialog::Accepted));
    QVERIFY(f.interaction.messages.isEmpty());
}

// The UDP host field has a case-insensitive completer that pops up its full list, unfiltered, once
// the field is emptied.
void TestConnectionDialog::cleared_field_pops_up_its_history()
{
    DialogFixture f;
    f.open(QStringLiteral("udp"));
    // The dialog must be shown and exposed, or the completer's pop-up could never become visible.
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    QLineEdit *host = f.edit("editUDPHost");
    QCompleter *completer = host->completer();
    QVERIFY(completer);
    QCOMPARE(completer->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(completer->completionMode(), QCompleter::UnfilteredPopupCompletion);

    host->setText(QStringLiteral("127.0.0.9"));  // not empty: no pop-up
    // Lets any queued pop-up appear before checking that none did.
    QCoreApplication::processEvents();
    QVERIFY(!completer->popup()->isVisible());

    host->selectAll();
    QTest::keyClick(host, Qt::Key_Delete);
    // QTRY_VERIFY processes events and polls until the pop-up shows or its timeout runs out.
    QTRY_VERIFY(completer->popup()->isVisible());
    // Two completions: the two UDP hosts set by open.
    QCOMPARE(completer->completionCount(), 2);
    QCOMPARE(completer->popup()->model()->rowCount(), 2);
}

// A save rewrites the chosen channel's lines and disables the button; any
// edit, selection or channel click enables it again.
void TestConnectionDialog::save_button_cycle()
{
    write_config_file(kConfig);
    DialogFixture f;
    f.open(QStringLiteral("udp"));
    QVERIFY(!f.save()->isEnabled());

    // Switching the channel counts as a change, so the save button turns on.
    f.widget<QRadioButton>("radioButtonTCP")->click();
    QVERIFY(f.save()->isEnabled());
    f.type("editTCPPort", QStringLiteral("4002"));
    f.save()->click();
    QVERIFY(!f.save()->isEnabled());
    QVERIFY(f.interaction.messages.isEmpty());
    QVERIFY(!f.request);  // the running connection stays
    QVERIFY(f.dialog.isVisible() || f.dialog.result() != QDialog::Accepted);
    // Only data_input and tcp_port change. The new channel is written with a trailing space before
    // the CRLF, and the port keeps its trailing comment. All other lines stay as they were.
    QCOMPARE(config_file(), QByteArray("# Werkstatt\r\n"
                                       "[Configuration for Telvista]\r\n"
                                       "device_ip = 127.0.0.2 # Box\r\n"
                                       "data_input = tcp \r\n"
                                       "udp_ip = 127.0.0.1\r\n"
                                       "udp_port = 13179\r\n"
                                       "tcp_port = 4002 # TCP\r\n"
                                       "[End]\r\n"));

    // On the first pass the button is already off, so that click does nothing; on the second pass
    // it saves the state left by the first. Appending a digit must turn the button on, and the
    // backspace restores the text for the next pass.
    for (const char *name : {"editTCPIP", "editTCPPort"}) {
        f.save()->click();
        QVERIFY(!f.save()->isEnabled());
        QTest::keyClick(f.edit(name), Qt::Key_End);
        QTest::keyClicks(f.edit(name), QStringLiteral("1"));
        QVERIFY2(f.save()->isEnabled(), name);
        QTest::keyClick(f.edit(name), Qt::Key_Backspace);
    }
    // After the serial channel is saved, picking another baud rate turns the button on again.
    f.widget<QRadioButton>("radioButtonSerial")->click();
    f.save()->click();
    QVERIFY(!f.save()->isEnabled());
    f.widget<QComboBox>("BoxBaudRate")->setCurrentIndex(3);
    QVERIFY(f.save()->isEnabled());
}

// Three ways for save to fail. Each dialog has its own FakeInteraction, so each message count
// starts at zero.
void TestConnectionDialog::save_refused_or_failed()
{
    write_config_file(kConfig);
    DialogFixture f;
    // With config_ok false, save shows one critical error and leaves config.txt untouched.
    f.open(QStringLiteral("udp"), false);
    f.widget<QRadioButton>("radioButtonTCP")->click();
    f.save()->click();
    QCOMPARE(f.interaction.messages.size(), 1);
    QCOMPARE(f.interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(f.interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(f.interaction.messages[0].text,
             QStringLiteral("Problem mit der Konfigurationsdatei\n Änderungen werden nicht gespeichert"));
    QCOMPARE(config_file(), kConfig);

    // A config.txt that is gone by now: the reading side's message.
    DialogFixture g;
    g.open(QStringLiteral("udp"));
    g.widget<QRadioButton>("radioButtonTCP")->click();
    // The file is replaced by a directory after the dialog has opened, so opening it for the save
    // fails. The directory is removed again before the checks.
    QVERIFY(QFile::remove(QStringLiteral("config.txt")));
    QVERIFY(QDir().mkdir(QStringLiteral("config.txt")));  // not a file either
    g.save()->click();
    QVERIFY(QDir().rmdir(QStringLiteral("config.txt")));
    QCOMPARE(g.interaction.messages.size(), 1);
    QCOMPARE(g.interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(g.interaction.messages[0].text,
             QStringLiteral("Die Konfigurationsdatei kann nicht geöffnet werden\n Änderungen werden nicht gespeichert"));

    // The disk is full while writing (a file size limit, which binds root
    // too): the old file stays and the user is told; the button is off.
    write_config_file(kConfig);
    DialogFixture h;
    h.open(QStringLiteral("udp"));
    h.widget<QRadioButton>("radioButtonTCP")->click();
    {
        // The limit holds only inside these braces; leaving them lifts it before the file is read
        // back.
        FileSizeLimit full(16);
        QVERIFY(full.active());
        h.save()->click();
    }
    QCOMPARE(h.interaction.messages.size(), 1);
    // Unlike the two critical errors above, this one is reported with an information icon, though
    // it uses the open-failure text.
    QCOMPARE(h.interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(h.interaction.messages[0].text,
             QStringLiteral("Die Konfigurationsdatei kann nicht geöffnet werden\n Änderungen werden nicht gespeichert"));
    QCOMPARE(config_file(), kConfig);
    QVERIFY(!h.save()->isEnabled());
}

// Neither OK nor save takes a field that cannot be used: a message names
// it, nothing is emitted, stored or written, and the dialog stays open.
void TestConnectionDialog::unusable_fields_refused_data()
{
    // named is the label the message must quote in double quotes. The device address is refused in
    // each of the three modes, including serial, where the row empties it.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");

    QTest::newRow("udp port letters") << "udp" << "editUDPPort" << "abc" << "UDP Port";
    QTest::newRow("udp port 0") << "udp" << "editUDPPort" << "0" << "UDP Port";
    QTest::newRow("udp host not an address") << "udp" << "editUDPHost" << "localhost" << "UDP Host";
    QTest::newRow("udp device short") << "udp" << "editTCPIP" << "127.0.0" << "IP-Adresse";
    QTest::newRow("tcp port too high") << "tcp" << "editTCPPort" << "65536" << "TCP Port";
    QTest::newRow("tcp device with blank") << "tcp" << "editTCPIP" << "127.0.0.2 x" << "IP-Adresse";
    QTest::newRow("serial device empty") << "serial" << "editTCPIP" << "" << "IP-Adresse";
}

void TestConnectionDialog::unusable_fields_refused()
{
    QFETCH(QString, input);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);

    write_config_file(kConfig);
    DialogFixture f;
    f.open(input);
    f.dialog.show();
    // The buffer from qPrintable lives until the end of this full expression, which covers the
    // whole call to type.
    f.type(qPrintable(field), text);

    // OK and save are both tried on the same bad field. The message list is cleared before each
    // click, so every click must produce exactly one message.
    for (QAbstractButton *button :
         {static_cast<QAbstractButton *>(f.widget<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)),
          static_cast<QAbstractButton *>(f.save())}) {
        f.interaction.messages.clear();
        button->click();
        QCOMPARE(f.interaction.messages.size(), 1);
        QCOMPARE(f.interaction.messages[0].title, QStringLiteral("Fehler"));
        QVERIFY(f.interaction.messages[0].blocking);
        QVERIFY2(f.interaction.messages[0].text.contains(QLatin1Char('"') + named + QLatin1Char('"')),
                 qPrintable(f.interaction.messages[0].text));
        QVERIFY(!f.request);
        // Visible because it was shown above; an accepted OK would have hidden it.
        QVERIFY(f.dialog.isVisible());
        QCOMPARE(config_file(), kConfig);
    }

    // Put right, the same dialog takes it.
    f.type(qPrintable(field), field == QLatin1String("editUDPHost") ? QStringLiteral("127.0.0.1")
                              : field.endsWith(QLatin1String("Port"))     ? QStringLiteral("4003")
                                                                          : QStringLiteral("127.0.0.2"));
    f.ok();
    QVERIFY(f.request);
    QVERIFY(!f.dialog.isVisible());
}

// Two round trips through UDP must not add baud rates or ports twice. The counts, the chosen rate
// and the group enabling must match the first opening.
void TestConnectionDialog::serial_lists_filled_afresh()
{
    DialogFixture f;
    f.open(QStringLiteral("serial"));
    auto *rates = f.widget<QComboBox>("BoxBaudRate");
    auto *ports = f.widget<QComboBox>("BoxSerialPort");
    // 22 rates, from 50 at index 0 to 256000 at index 21.
    QCOMPARE(rates->count(), 22);
    QCOMPARE(rates->currentText(), QStringLiteral("57600"));
    QCOMPARE(rates->itemText(0), QStringLiteral("50"));
    QCOMPARE(rates->itemText(21), QStringLiteral("256000"));
    const int port_count = ports->count();
    QCOMPARE(ports->currentText(), QStringLiteral("ttyS0"));  // listed or not, the configured port is shown

    for (int round = 0; round < 2; ++round) {
        f.widget<QRadioButton>("radioButtonUDP")->click();
        f.widget<QRadioButton>("radioButtonSerial")->click();
    }
    QCOMPARE(rates->count(), 22);
    QCOMPARE(ports->count(), port_count);
    QCOMPARE(rates->currentText(), QStringLiteral("57600"));
    QVERIFY(f.groups_enabled(SERIAL_GROUP));
    QVERIFY(f.groups_disabled(UDP_GROUP));
    QVERIFY(f.groups_disabled(TCP_GROUP));
}

// A port typed into the editable box, rather than picked from its list, is passed on as host. The
// baud rate reaches the request as a number through toInt, and the device address comes from open.
void TestConnectionDialog::typed_serial_port_passed_on()
{
    DialogFixture f;
    f.open(QStringLiteral("udp"));
    f.widget<QRadioButton>("radioButtonSerial")->click();
    auto *ports = f.widget<QComboBox>("BoxSerialPort");
    // Typing over the selection replaces the whole text.
    ports->lineEdit()->selectAll();
    QTest::keyClicks(ports->lineEdit(), QStringLiteral("/dev/ttyUSB0"));
    f.widget<QComboBox>("BoxBaudRate")->setCurrentText(QStringLiteral("115200"));
    f.ok();
    QVERIFY(f.request);
    QCOMPARE(f.request->input, QStringLiteral("serial"));
    QCOMPARE(f.request->host, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(f.request->port, 115200);
    QCOMPARE(f.request->devip, QStringLiteral("127.0.0.2"));
}

// The menu entry opens the dialog with the window's values; OK switches the
// channel, and the window keeps the new history lists and shows the address.
void TestConnectionDialog::main_window_takes_the_choice()
{
    // The window's config chooses TCP on port 4000 and a history of two entries. while_modal acts
    // inside the dialog the menu opens: it records the shown device address and TCP port, then
    // changes both and confirms.
    WindowFixture w(QStringLiteral("data_input = tcp\ntcp_port = 4000\nhistory_size = 2\n"));
    QString opened_with;
    w.interaction.while_modal = [&](QDialog &dialog) {
        opened_with = dialog.findChild<QLineEdit *>(QStringLiteral("editTCPIP"))->text() + QLatin1Char(':') +
                      dialog.findChild<QLineEdit *>(QStringLiteral("editTCPPort"))->text();
        dialog.findChild<QLineEdit *>(QStringLiteral("editTCPIP"))->setText(QStringLiteral("127.0.0.2"));
        dialog.findChild<QLineEdit *>(QStringLiteral("editTCPPort"))->setText(QStringLiteral("4005"));
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    };
    // Runs the dialog modally through the fixture's interaction, which calls while_modal.
    form(*w).actionVerbindungsoptionen->trigger();
    QCOMPARE(w.interaction.modal_titles, QStringList{QStringLiteral("Verbindungsoptionen")});
    QCOMPARE(opened_with, QStringLiteral("127.0.0.2:4000"));
    // After OK, the title carries the device address.
    QCOMPARE(w->windowTitle(), QStringLiteral("Telvista 127.0.0.2"));
    const ShownConnection shown = shown_connection(*w, w.interaction);
    QCOMPARE(shown.channel, QStringLiteral("tcp"));
    QCOMPARE(shown.tcp_port, QStringLiteral("4005"));
    QCOMPARE(shown.device_ip, QStringLiteral("127.0.0.2"));
    QCOMPARE(shown.ips.last(), QStringLiteral("127.0.0.2"));
    // history_size = 2 caps the device list at two entries, with the new address last.
    QCOMPARE(shown.ips.size(), 2);  // history_size
    QCOMPARE(shown.tcp_ports.last(), QStringLiteral("4005"));

    // Cancelled: nothing changes but the title, which is set again.
    w.interaction.while_modal = [](QDialog &dialog) { dialog.reject(); };
    // The title is emptied so the check below shows that it is set again even on cancel.
    w->setWindowTitle(QString());
    form(*w).actionVerbindungsoptionen->trigger();
    QCOMPARE(w->windowTitle(), QStringLiteral("Telvista 127.0.0.2"));
    QCOMPARE(shown_connection(*w, w.interaction).tcp_port, QStringLiteral("4005"));
}

// Saves a PNG of the dialog into the folder named by TELVISTA_ARTIFACTS; the test is skipped when
// that variable is unset or empty.
void TestConnectionDialog::screenshot()
{
    const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (folder.isEmpty())
        QSKIP("TELVISTA_ARTIFACTS names no folder");
    DialogFixture f;
    f.open(QStringLiteral("udp"));
    f.dialog.move(20, 20);
    f.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.dialog));
    // A short wait lets the window finish painting before it is grabbed.
    QTest::qWait(200);
    QVERIFY(f.dialog.grab().save(QDir(folder).filePath(QStringLiteral("connection_dialog.png"))));
}

// The moc include that follows is needed because the Q_OBJECT test class is declared in this
// source file.
TELVISTA_TEST_MAIN(TestConnectionDialog)
#include "tst_connection_dialog.moc"
