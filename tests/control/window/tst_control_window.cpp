/*
 * Exercises the control functions of the main window: the dead-reckoning panel and its window, the
 * gyro calibration and its result dialog, the position window and the WLAN dialogs. Most tests
 * hand device sentences straight to the window through feed and check the widgets, the data file
 * and the messages the fixture records; others put a UDP socket or a TCP server on the device
 * address and read the commands the window sends there. Some test functions share one window over
 * all their data rows: rows_window and rows_device are made by the first row, reused by the rest,
 * dropped by init when another test function starts and by cleanupTestCase at the end.
 */
#include "app/window/collapsible_box.h"
#include "link/device_side.h"
#include "support/held_udp_port.h"
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "control/window/wlan_dialogs.h"
#include "ui_telvista.h"

#include <QDialogButtonBox>
#include <QLineEdit>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpServer>

#include <memory>

namespace {

// The device on 127.0.0.2 where the program's datagrams go.
struct UdpDevice
{
    // The socket the window's datagrams arrive at; tests read the commands from it.
    QUdpSocket socket;

    // Port 0 lets the system pick a free port on the device address; false when binding fails,
    // which every caller checks with QVERIFY before building a window.
    bool ready() { return socket.bind(kDeviceAddress, 0); }
    // Only meaningful after ready() succeeded, since before that localPort() is 0; a socket bound
    // to port 50123 gives "data_input = udp\nudp_port = 50123\n".
    QString config() const { return QStringLiteral("data_input = udp\nudp_port = %1\n").arg(socket.localPort()); }
};

} // namespace

// The dead-reckoning panel and window, the gyro calibration and the position
// window, driven through the window's slots and handlers.
class TestControlWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row; a shared window left by another test function is dropped here, so
    // rows of one function keep theirs.
    void init();
    // Drops the last shared window and its device before the test application ends.
    void cleanupTestCase() { drop_rows_window(); }
    void panel_follows_the_settings_answers();
    void report_fills_panel_window_and_data_file();
    void wrong_temperature_goes_to_the_debug_window();
    void switch_without_a_connection_data();
    void switch_without_a_connection();
    void udp_switch_sends_all_at_once();
    void tcp_switch_runs_the_answer_chain();
    void gyro_confirmation_data();
    void gyro_confirmation();
    void gyro_confirmation_follows_the_boxes();
    void gyro_answers_data();
    void gyro_answers();
    void position_window_data();
    void position_window();
    void position_polling_stops_however_the_window_closes_data();
    void position_polling_stops_however_the_window_closes();
    void no_acceleration_sensor();
    void orientation_goes_once_to_who_asked();
    void repeated_answers_do_not_pile_up_windows();
    void wlan_dialogs_refuse_what_the_device_cannot_take_data();
    void wlan_dialogs_refuse_what_the_device_cannot_take();
    void window_goes_while_a_dialog_is_open_data();
    void window_goes_while_a_dialog_is_open();

private:
    // One window for all rows of a test function; each row feeds the state
    // it checks.
    WindowFixture &window_for_rows();
    // Releases the shared window first and its device after it, the reverse of how
    // udp_window_for_rows makes them.
    void drop_rows_window();
    // The rows' window on rows_device, its start-up commands taken.
    bool udp_window_for_rows();
    // Made only by udp_window_for_rows; after window_for_rows it stays null, so only tests that
    // began with udp_window_for_rows may use it.
    std::unique_ptr<UdpDevice> rows_device;
    // The window shared by the rows of one test function; null until the first row asks for it.
    std::unique_ptr<WindowFixture> rows_window;
    // Name of the test function that made rows_window; init compares it with the current one to
    // decide whether the window may be reused.
    QByteArray rows_function;
};

namespace {

// Each body gets its checksum from with_checksum and is dispatched in the given order; the tests
// check the window straight after feed, without waiting for events.
void feed(WindowFixture &w, const QStringList &bodies)
{
    for (const QString &body : bodies)
        dispatch_sentence(*w, with_checksum(body));
}

// One string per datagram, in the order they were read, so a test can compare the commands with a
// plain QStringList.
QStringList commands_in(const QList<QByteArray> &datagrams)
{
    QStringList out;
    for (const QByteArray &datagram : datagrams)
        out << QString::fromLatin1(datagram);
    return out;
}

// The commands of the channel set-up gone (input and EKF settings, and the
// WLAN device the first sentence asks for), only what a test causes follows.
void settle(WindowFixture &w, UdpDevice &device)
{
    // This first sentence makes the window ask for its WLAN device, the last of the three set-up
    // commands.
    feed(w, {"$GPTXT,MGSTC,1"});
    // Takes the three set-up commands off the socket so the next datagram read is one the test
    // itself caused.
    datagrams(device.socket, 3);
}

// Reads the TCP device until `expected` has come, after what came before.
bool arrives(QTcpSocket &device, QByteArray &got, const QByteArray &expected)
{
    // Searching only from here on means a command that already came earlier, such as a second
    // gps_save, does not count again.
    const qsizetype from = got.size();
    // Five seconds for the whole wait, however many reads it takes.
    QDeadlineTimer deadline(5000);
    while (got.indexOf(expected, from) < 0 && !deadline.hasExpired()) {
        // The window runs in this thread, so when nothing has come within 50 ms events are
        // processed to let it act and write its next command.
        if (!device.waitForReadyRead(50))
            QCoreApplication::processEvents();
        // Everything read is kept in got, so the next call can start its search after it.
        got += device.readAll();
    }
    // True only when expected came after the bytes there were on entry; false once the deadline
    // has passed without it.
    return got.indexOf(expected, from) >= 0;
}

// The switch and the reset sit in the extended functions: the window is
// made in extended mode, and they are opened as the technician has them.
void open_extended(WindowFixture &w)
{
    // Ticking the Gpioout panel box is what makes the switch and the reset usable in these tests.
    probe(*w).panel_box(PanelsController::Panel::Gpioout)->setChecked(true);
}

// Looks the label up by object name in the position window; null when there is none of that name.
QLabel *ori_label(WindowFixture &w, const char *name)
{
    return probe(*w).position_window().findChild<QLabel *>(QLatin1String(name));
}

// A full sensor report of nine lines as the device sends it; the dead-reckoning window is expected
// to show one line per entry, from "Sensor Data:" to "Period:1000".
const QStringList kReport = {
    "$GPTXT,EKF,Sensor Data",
    "$GPTXT,EKF,Temperature: 36.1:C",
    "$GPTXT,EKF,Scale Factor Ticks: 40.12 98.48%",
    "$GPTXT,EKF,Scale Factor Gyro: 1.0012 97.00%",
    "$GPTXT,EKF,Bias Gyro: 0.0031 95.50%",
    "$GPTXT,EKF,Direction:Forward",
    "$GPTXT,EKF,Sensor Failure:-",
    "$GPTXT,EKF,Speed Ticks:446",
    "$GPTXT,EKF,Period:1000",
};

} // namespace

// Comparing names instead of always dropping is what lets the rows of gyro_confirmation,
// gyro_answers, position_window and the polling test share one window.
void TestControlWindow::init()
{
    if (rows_function != QTest::currentTestFunction())
        drop_rows_window();
}

// Safe to call when nothing was made: resetting empty pointers does nothing.
void TestControlWindow::drop_rows_window()
{
    rows_window.reset();
    rows_device.reset();
}

// The shared window here has no device behind it; rows feed it sentences and clear what they
// check, as gyro_answers does with the messages.
WindowFixture &TestControlWindow::window_for_rows()
{
    // Only the first row makes the window and records whose it is.
    if (!rows_window) {
        rows_window = std::make_unique<WindowFixture>();
        rows_function = QTest::currentTestFunction();
    }
    return *rows_window;
}

// Returns at once when a window exists; within one test function it was made by this same call,
// since init drops windows of other functions.
bool TestControlWindow::udp_window_for_rows()
{
    if (rows_window)
        return true;
    rows_device = std::make_unique<UdpDevice>();
    // On failure no window is made, so the next row tries again with a new device.
    if (!rows_device->ready())
        return false;
    rows_window = std::make_unique<WindowFixture>(rows_device->config());
    rows_function = QTest::currentTestFunction();
    // Taking the set-up commands here leaves each row only the datagrams it causes itself.
    settle(*rows_window, *rows_device);
    return true;
}

void TestControlWindow::panel_follows_the_settings_answers()
{
    UdpDevice device;
    QVERIFY(device.ready());
    WindowFixture w(device.config(), WindowFixture::Extended);
    settle(w, device);
    open_extended(w);
    const Ui::Form &ui = form(*w);

    // "no" turns the panel off: the switch stays usable, the data widgets and the reset button are
    // locked and the sensor line goes grey.
    feed(w, {"$GPTXT,MXCTL, EKF enabled: no"});
    QCOMPARE(ui.label_dr->text(), QStringLiteral("Aus"));
    QVERIFY(!ui.dr_onoff->isChecked());
    QVERIFY(!ui.widget_dr->isEnabled());
    QVERIFY(!ui.ButtonDR->isEnabled());
    QVERIFY(ui.dr_onoff->isEnabled());
    QCOMPARE(ui.label_sensor->text(), QStringLiteral("keine Daten"));
    QCOMPARE(ui.label_sensor->styleSheet(), QStringLiteral("QFrame {color: grey; }"));

    feed(w, {"$GPTXT,MXCTL, EKF enabled: yes"});
    QCOMPARE(ui.label_dr->text(), QStringLiteral("Ein"));
    QVERIFY(ui.dr_onoff->isChecked());
    QVERIFY(ui.widget_dr->isEnabled());
    QVERIFY(ui.ButtonDR->isEnabled());
    // "yes" makes the window send ekfon, and nothing else.
    QCOMPARE(commands_in(datagrams(device.socket, 1)), QStringList{"MXCTL:ekfon"});

    // Without EKF settings the switch and its label are both locked.
    feed(w, {"$GPTXT,MXCTL,No EKF settings available"});
    QCOMPARE(ui.label_dr->text(), QStringLiteral("nicht verfügbar"));
    QVERIFY(!ui.dr_onoff->isEnabled());
    QVERIFY(!ui.label_dronoff->isEnabled());

    // The reset goes out as it is; its answer is not read.
    emit form(*w).ButtonDR->clicked();  // as if pressed, though locked here
    // Clicked is emitted directly because the button itself is locked after "No EKF settings
    // available".
    QCOMPARE(commands_in(datagrams(device.socket, 1)), QStringList{"MXCTL:ekfreset"});
    // No answer is awaited for the reset, so no message follows it.
    QVERIFY(w.interaction.messages.isEmpty());
}

void TestControlWindow::report_fills_panel_window_and_data_file()
{
    // A window without a device is enough here, since only sentences are fed.
    WindowFixture w;
    feed(w, kReport);
    const Ui::Form &ui = form(*w);
    QCOMPARE(ui.label_cali1->text(), QStringLiteral("98.48%"));
    QCOMPARE(ui.label_cali2->text(), QStringLiteral("97.00%"));
    QCOMPARE(ui.label_cali3->text(), QStringLiteral("95.50%"));
    QCOMPARE(ui.label_direction->text(), QStringLiteral("Vorwärts"));
    QCOMPARE(ui.label_sensor1->text(), QStringLiteral("Sensor:"));
    QCOMPARE(ui.label_sensor->text(), QStringLiteral("Status ok"));
    QCOMPARE(ui.label_sensor->styleSheet(), QStringLiteral("QLabel {color : green; }"));
    QCOMPARE(w.df(DfLine::dead_reckoning), QStringLiteral("ON"));
    QCOMPARE(w.df(DfLine::dr_direction), QStringLiteral("Forward"));
    QCOMPARE(w.df(DfLine::dr_calibration_ticks), QStringLiteral("98.48%"));
    QCOMPARE(w.df(DfLine::dr_calibration_gyro), QStringLiteral("97.00%"));
    QCOMPARE(w.df(DfLine::dr_calibration_bias_gyro), QStringLiteral("95.50%"));
    // speed_ticks and speed_from_ticks are the values the window derives from the report, not
    // copies of its lines.
    QCOMPARE(w.df(DfLine::speed_ticks), QStringLiteral("0.446"));
    QCOMPARE(w.df(DfLine::speed_from_ticks), QStringLiteral("40.0199"));

    // The hidden window takes the report when it opens, and follows it then.
    QCOMPARE(probe(*w).dr_window().report_text(), QString());
    // Opening the window shows the report already received while it was hidden.
    form(*w).actionDRInfo->trigger();
    const QStringList box = probe(*w).dr_window().report_text().split(QLatin1Char('\n'));
    // Each line of kReport becomes one line of the box, with the "Sensor Data" heading ending in a
    // colon.
    QCOMPARE(box.size(), kReport.size());
    QCOMPARE(box.first(), QStringLiteral("Sensor Data:"));
    QCOMPARE(box.last(), QStringLiteral("Period:1000"));
    // A new "Sensor Data" heading starts the report again, so the box then holds just that line.
    feed(w, {"$GPTXT,EKF,Sensor Data"});
    QCOMPARE(probe(*w).dr_window().report_text(), QStringLiteral("Sensor Data:"));
    // Closed here so the trigger at the end of the test checks opening it once more.
    probe(*w).dr_window().close();

    // A fault turns the sensor line red; markup from the device stays text.
    feed(w, {"$GPTXT,EKF,Sensor Failure:<b>gyro</b>"});
    QCOMPARE(ui.label_sensor1->text(), QStringLiteral("Sensor Störung:"));
    QCOMPARE(ui.label_sensor->text(), QStringLiteral("<b>gyro</b>"));
    // Plain text format is what keeps the device's "<b>gyro</b>" from being rendered as markup.
    QCOMPARE(ui.label_sensor->textFormat(), Qt::PlainText);
    QCOMPARE(ui.label_sensor->styleSheet(), QStringLiteral("QLabel {color : red; }"));

    // The EKF stops: temperature 0 switches the panel off.
    feed(w, {"$GPTXT,EKF,Temperature: 0.0:C"});
    // With temperature 0 the panel reads "Aus", the calibration label loses its value and the data
    // file says OFF with an empty ticks calibration.
    QCOMPARE(ui.label_dr->text(), QStringLiteral("Aus"));
    QCOMPARE(ui.label_cali1->text(), QStringLiteral("keine Daten"));
    QCOMPARE(w.df(DfLine::dead_reckoning), QStringLiteral("OFF"));
    QCOMPARE(w.df(DfLine::dr_calibration_ticks), QString());

    // The window opens beside the main window.
    QVERIFY(w->findChild<QAction *>(QStringLiteral("actionDRInfo")));
    form(*w).actionDRInfo->trigger();
    // Reopened after the close above, the window is visible again under its own title.
    QVERIFY(probe(*w).dr_window().isVisible());
    QCOMPARE(probe(*w).dr_window().windowTitle(), QStringLiteral("Dead Reckoning Telvista"));
}

void TestControlWindow::wrong_temperature_goes_to_the_debug_window()
{
    WindowFixture w;
    feed(w, {"$GPTXT,EKF,Temperature: warm:C"});
    // A temperature that is not a number is not shown on the panel but reported in the debug text.
    QVERIFY(probe(*w).debug_text().toPlainText().contains(QStringLiteral("dr_temp_int is wrong")));
}

void TestControlWindow::switch_without_a_connection_data()
{
    // Each row names the input the window is set to and the state the user clicks the switch to.
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("check");
    QTest::newRow("udp, port held elsewhere: on") << "udp" << true;
    QTest::newRow("udp, port held elsewhere: off") << "udp" << false;
    QTest::newRow("tcp, no device: on") << "tcp" << true;
}

// The message comes from a click, so it may wait for the user; the box goes
// back to what it showed.
void TestControlWindow::switch_without_a_connection()
{
    QFETCH(QString, input);
    QFETCH(bool, check);
    // Holds the UDP port the window is configured with, so the window cannot use it.
    HeldUdpPort holder;
    QVERIFY(holder.held());
    // Listening and closing again yields a port on the device address where nothing answers a TCP
    // connection.
    QTcpServer closed;
    QVERIFY(closed.listen(kDeviceAddress, 0));
    const quint16 dead_port = closed.serverPort();
    closed.close();
    // The window gets the held UDP port and the dead TCP port; the row's input decides which of
    // the two it tries.
    WindowFixture w(QStringLiteral("data_input = %1\nudp_port = %2\ntcp_port = %3\n")
                        .arg(input)
                        .arg(holder.port())
                        .arg(dead_port),
                    WindowFixture::Extended);
    open_extended(w);
    const Ui::Form &ui = form(*w);
    // setChecked does not emit clicked, so this only sets the starting state; the click below is
    // the user's.
    ui.dr_onoff->setChecked(!check);
    // What the decoder believes before the click, so the test can show the failed click changes
    // nothing in it.
    const bool believed = probe(*w).decoder().dead_reckoning().ekf_enabled();

    // The click would set the box to check; without a connection it goes back to !check.
    ui.dr_onoff->click();
    QCOMPARE(ui.dr_onoff->isChecked(), !check);
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(w.interaction.messages[0].text,
             QStringLiteral("Keine Verbindung zum Gerät\nFunktion kann nicht ausgeführt werden"));
    // The decoder's EKF state is the same as before the click.
    QCOMPARE(probe(*w).decoder().dead_reckoning().ekf_enabled(), believed);
}

void TestControlWindow::udp_switch_sends_all_at_once()
{
    UdpDevice device;
    QVERIFY(device.ready());
    WindowFixture w(device.config(), WindowFixture::Extended);
    settle(w, device);
    open_extended(w);
    // Starting unchecked makes the first click a switch-on.
    form(*w).dr_onoff->setChecked(false);
    form(*w).dr_onoff->click();
    // Over UDP the window sends all three switch-on commands without waiting for answers.
    QCOMPARE(commands_in(datagrams(device.socket, 3)), (QStringList{"MXCTL:ekfenable", "MXCTL:ekfon", "MXCTL:gps_save"}));
    form(*w).dr_onoff->click();
    // Switching off takes two commands.
    QCOMPARE(commands_in(datagrams(device.socket, 2)), (QStringList{"MXCTL:ekfdisable", "MXCTL:gps_save"}));
}

// Over TCP each answer of the device brings the next command, and the last
// one the information box, which does not hold up reception.
void TestControlWindow::tcp_switch_runs_the_answer_chain()
{
    // The server plays the device; the window connects to it as its TCP input.
    QTcpServer server;
    QVERIFY(server.listen(kDeviceAddress, 0));
    WindowFixture w(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(server.serverPort()),
                    WindowFixture::Extended);
    // The window connects by itself once made; wait until it has.
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), 5000);
    // The socket is owned here and goes at the end of the test.
    const std::unique_ptr<QTcpSocket> device(server.nextPendingConnection());
    QByteArray got;
    // The settings question comes first; its "no" answer sets the panel off.
    QVERIFY(arrives(*device, got, "MXCTL:ekfsettings"));
    device->write(wire(QStringLiteral("$GPTXT,MXCTL, EKF enabled: no")));
    QTRY_COMPARE(form(*w).label_dr->text(), QStringLiteral("Aus"));
    // The WLAN devices question follows, so both set-up commands are past before the switch is
    // clicked.
    QVERIFY(arrives(*device, got, "SHELL: wlan devs"));
    open_extended(w);

    // Writes one device answer and waits for the command it should bring; an empty next means it
    // is the last answer and nothing should follow.
    const auto answer = [&](const char *text, const QByteArray &next) {
        device->write(wire(QStringLiteral("$GPTXT,MXCTL,") + QLatin1String(text)));
        return next.isEmpty() || arrives(*device, got, next);
    };
    form(*w).dr_onoff->click();
    QVERIFY(arrives(*device, got, "MXCTL:ekfenable"));
    QVERIFY(answer("Dead Reckoning enabled", "MXCTL:ekfon"));
    QVERIFY(answer("EKF status message enabled.", "MXCTL:gps_save"));
    // The last answer brings no command, only the information box.
    QVERIFY(answer("GPS configuration saved", {}));
    QTRY_COMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Dead Reckoning wurde eingeschalten"));
    QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Dead Reckoning"));
    // The box does not block, so reception goes on while it is shown.
    QVERIFY(!w.interaction.messages[0].blocking);
    QCOMPARE(form(*w).label_dr->text(), QStringLiteral("Ein"));

    form(*w).dr_onoff->click();
    QVERIFY(arrives(*device, got, "MXCTL:ekfdisable"));
    QVERIFY(answer("Dead Reckoning disabled", "MXCTL:gps_save"));
    QVERIFY(answer("GPS configuration saved", {}));
    QTRY_COMPARE(w.interaction.messages.size(), 2);
    QCOMPARE(w.interaction.messages[1].text, QStringLiteral("Dead Reckoning wurde ausgeschalten"));
    QCOMPARE(form(*w).label_dr->text(), QStringLiteral("Aus"));
    // Once switched off, the data file no longer holds a speed from ticks.
    QCOMPARE(w.df(DfLine::speed_ticks), QString());
}

void TestControlWindow::gyro_confirmation_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("status");
    // Accepting sends the calibration command and shows the status line; cancelling sends nothing
    // and leaves the status line empty.
    QTest::newRow("accepted") << int(QDialog::Accepted) << QStringList{"SHELL: gyro"}
                              << "  Lagekalibrierung wird durchgeführt...";
    QTest::newRow("cancelled") << int(QDialog::Rejected) << QStringList() << "";
}

void TestControlWindow::gyro_confirmation()
{
    QFETCH(int, result);
    QFETCH(QStringList, sent);
    QFETCH(QString, status);
    // One window and device for both rows; each row clears what it checks.
    QVERIFY(udp_window_for_rows());
    WindowFixture &w = *rows_window;
    UdpDevice &device = *rows_device;
    // A calibration before ended with an error, which takes the status line.
    feed(w, {"$GPTXT,SHELL,GYRO,calibration error"});
    // After the error the status line is empty, whatever an earlier row left there.
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    // Titles recorded by earlier rows would spoil the comparison below.
    w.interaction.modal_titles.clear();

    // The fixture answers the next modal dialog with the row's result.
    w.interaction.modal_results = {result};
    form(*w).actionGyrocontrol->trigger();
    // Exactly one modal dialog, the confirmation titled Gyrocontrol.
    QCOMPARE(w.interaction.modal_titles, QStringList{"Gyrocontrol"});
    QCOMPARE(w->statusBar()->currentMessage(), status);
    // A short wait so that any datagram sent beyond the expected ones has arrived before the
    // check.
    QTest::qWait(100);
    QCOMPARE(commands_in(datagrams(device.socket, sent.size())), sent);
    // Nothing beyond the expected commands was sent.
    QVERIFY(!device.socket.hasPendingDatagrams());
}

// "ok" only while the three preconditions hold: unticking one takes it back.
void TestControlWindow::gyro_confirmation_follows_the_boxes()
{
    // The dialog is checked on its own, without a window.
    gyrodialog dialog;
    QPushButton *ok = dialog.findChild<QPushButton *>(QStringLiteral("gyro_ok"));
    // OK starts locked, before any box is ticked.
    QVERIFY(ok && !ok->isEnabled());
    // Ticked out of order: OK depends on all three boxes, not on the order.
    for (const char *name : {"gyrocb3", "gyrocb1", "gyrocb2"})
        dialog.findChild<QCheckBox *>(QLatin1String(name))->click();
    QVERIFY(ok->isEnabled());
    // Unticking any one box locks OK again; ticking it again frees it.
    dialog.findChild<QCheckBox *>(QStringLiteral("gyrocb2"))->click();
    QVERIFY(!ok->isEnabled());
    dialog.findChild<QCheckBox *>(QStringLiteral("gyrocb2"))->click();
    QVERIFY(ok->isEnabled());
}

void TestControlWindow::gyro_answers_data()
{
    QTest::addColumn<QStringList>("answers");
    // An empty picture means no result dialog is expected; error then holds the message text.
    QTest::addColumn<QString>("picture");  // of the result dialog; empty: none
    QTest::addColumn<QString>("error");

    // A calibrated position followed by the saved answer opens the result dialog with this
    // picture.
    QTest::newRow("position 3, saved") << QStringList{"calibrated position: 3", "GPS configuration saved"}
                                       << "data/arlage4.png" << "";
    QTest::newRow("calibration error") << QStringList{"calibration error"} << ""
                                       << "Fehler:\nKalibrierung konnte nicht durchgeführt werden.\n"
                                          "Der Vantabox hat keine gültige Lage oder liegt nicht ruhig.";
}

void TestControlWindow::gyro_answers()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, picture);
    QFETCH(QString, error);
    // A window without a device; the trigger sends nothing that needs checking here.
    WindowFixture &w = window_for_rows();
    // Messages from earlier rows are cleared so the count below is this row's.
    w.interaction.messages.clear();
    w.interaction.modal_results = {QDialog::Accepted};
    form(*w).actionGyrocontrol->trigger();
    for (const QString &answer : answers)
        feed(w, {QStringLiteral("$GPTXT,SHELL,GYRO,") + answer});
    // The status line is empty after either outcome.
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    auto *result = w->findChild<orientation *>();
    if (picture.isEmpty()) {
        QVERIFY(!result);
        QCOMPARE(w.interaction.messages.size(), 1);
        QCOMPARE(w.interaction.messages[0].text, error);
        QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Gyrocontrol"));
        QVERIFY(!w.interaction.messages[0].blocking);
        return;
    }
    // The result dialog does not hold up reception, and goes when closed.
    QVERIFY(result);
    QCOMPARE(result->picture_path(), picture);
    QVERIFY(result->isVisible());
    QVERIFY(result->isModal());
    // Watches the dialog so its deletion can be seen after the close.
    QPointer<orientation> watch(result);
    result->findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    // Deletion may happen on a later pass of the event loop, so the check waits for it.
    QTRY_VERIFY(watch.isNull());
}

void TestControlWindow::position_window_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<bool>("second_picture");
    // Five characters, one per label from label_5 to label_9: 1 shown, 0 hidden.
    QTest::addColumn<QString>("warnings");  // label_5 .. label_9 shown

    QTest::newRow("2 and 2") << "2" << true << "00000";
    QTest::newRow("2 and 1") << "1" << true << "00011";
    QTest::newRow("2 and no valid position") << "no valid position" << false << "11100";
}

void TestControlWindow::position_window()
{
    QFETCH(QString, actual);
    QFETCH(bool, second_picture);
    QFETCH(QString, warnings);
    // The pictures are copied so the position window has files to show.
    QVERIFY(sandbox::copy_pictures(QStringLiteral(RESOURCES_DIR)));
    WindowFixture &w = window_for_rows();
    OriWidget &window = probe(*w).position_window();
    // Other tick and direction settings before, and the window closed.
    feed(w, {"$GPTXT,MXCTL,Single Tick: 0.0100 m", "$GPTXT,MXCTL,Direction: Forward"});
    window.findChild<QPushButton *>(QStringLiteral("button_close_ori"))->click();
    QVERIFY(!window.isVisible());
    QVERIFY(!probe(*w).orientation_timer().isActive());

    // An orientation answer opens the position window and starts the polling timer.
    feed(w, {QStringLiteral("$GPTXT,SHELL,orientation,2,") + actual});
    QVERIFY(window.isVisible());
    QVERIFY(!ori_label(w, "pic_1")->pixmap().isNull());
    // The second picture shows only when the actual position is a number.
    QCOMPARE(!ori_label(w, "pic_2")->pixmap().isNull(), second_picture);
    QString shown;
    for (const char *name : {"label_5", "label_6", "label_7", "label_8", "label_9"})
        shown += ori_label(w, name)->isVisible() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, warnings);
    // When the last two warnings are shown, label_8 is red.
    if (warnings.endsWith(QLatin1String("11")))
        QCOMPARE(ori_label(w, "label_8")->styleSheet(), QStringLiteral("QLabel {color : red; }"));

    // The tick and direction settings are asked for every 5 s and shown.
    const QTimer &timer = probe(*w).orientation_timer();
    QVERIFY(timer.isActive());
    // The timer period is five seconds.
    QCOMPARE(timer.interval(), 5000);
    feed(w, {"$GPTXT,MXCTL,Single Tick: 0.0249 m", "$GPTXT,MXCTL,Direction: Backward"});
    // The labels show the answers as the device gave them.
    QCOMPARE(ori_label(w, "label_ticks")->text(), QStringLiteral("0.0249 m"));
    QCOMPARE(ori_label(w, "label_dir")->text(), QStringLiteral("Backward"));

    // A second answer starts the period again (the timer may be 5 % off).
    if (actual == QLatin1String("2")) {
        // After one second about 4000 ms remain; the bound of 4300 leaves room for the timer's 5 %
        // drift.
        QTest::qWait(1000);
        QVERIFY(timer.remainingTime() < 4300);
        feed(w, {QStringLiteral("$GPTXT,SHELL,orientation,2,") + actual});
        // A new answer restarts the period, so more than 4700 ms remain again.
        QVERIFY(timer.remainingTime() > 4700);
    }
}

void TestControlWindow::position_polling_stops_however_the_window_closes_data()
{
    QTest::addColumn<bool>("title_bar");
    QTest::newRow("close button") << false;
    QTest::newRow("title bar") << true;
}

void TestControlWindow::position_polling_stops_however_the_window_closes()
{
    QFETCH(bool, title_bar);
    // One window and device for both rows of this test.
    QVERIFY(udp_window_for_rows());
    WindowFixture &w = *rows_window;
    UdpDevice &device = *rows_device;
    // Opening the position function sends one orientation request.
    form(*w).actionLage->trigger();
    QCOMPARE(commands_in(datagrams(device.socket, 1)), QStringList{"SHELL: orientation"});
    feed(w, {"$GPTXT,SHELL,orientation,2,2"});
    OriWidget &window = probe(*w).position_window();
    // The refresh button sends the same request again.
    window.findChild<QPushButton *>(QStringLiteral("button_refresh_ori"))->click();
    QCOMPARE(commands_in(datagrams(device.socket, 1)), QStringList{"SHELL: orientation"});

    // close() stands for the title bar's close, the other row for the window's own button; both
    // stop polling.
    if (title_bar)
        window.close();
    else
        window.findChild<QPushButton *>(QStringLiteral("button_close_ori"))->click();
    QVERIFY(!window.isVisible());
    QVERIFY(!probe(*w).orientation_timer().isActive());
    // The position check reports its polling stopped as well as the timer.
    QCOMPARE(probe(*w).position_check().polling(), PositionCheck::Polling::Stopped);
}

void TestControlWindow::no_acceleration_sensor()
{
    WindowFixture w;
    // Without an acceleration sensor no window opens and no polling starts; a non-blocking
    // information message says so.
    feed(w, {"$GPTXT,SHELL,orientation,2,no acceleration sensor"});
    QVERIFY(!probe(*w).position_window().isVisible());
    QVERIFY(!probe(*w).orientation_timer().isActive());
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("kein Dead Reckoning vorhanden"));
    QVERIFY(!w.interaction.messages[0].blocking);
}

// The acceptance test asks for the position itself: the next answer is its
// alone, the one after that the position window's again.
void TestControlWindow::orientation_goes_once_to_who_asked()
{
    UdpDevice device;
    QVERIFY(device.ready());
    WindowFixture w(device.config());
    settle(w, device);
    QStringList taken;
    // The callback takes the next orientation answer instead of the position window; asking sends
    // the request at once.
    probe(*w).gyro().ask_orientation_for(
        [&](const QString &calibrated, const QString &actual) { taken << calibrated + QLatin1Char('/') + actual; });
    QCOMPARE(commands_in(datagrams(device.socket, 1)), QStringList{"SHELL: orientation"});

    // The first answer goes to the callback only: the window stays closed and polling does not
    // start.
    feed(w, {"$GPTXT,SHELL,orientation,2,1"});
    QCOMPARE(taken, QStringList{"2/1"});
    QVERIFY(!probe(*w).orientation_timer().isActive());
    QVERIFY(!probe(*w).position_window().isVisible());

    // The answer after it goes to the position window again and not to the callback.
    feed(w, {"$GPTXT,SHELL,orientation,3,3"});
    QCOMPARE(taken, QStringList{"2/1"});
    QVERIFY(probe(*w).position_window().isVisible());
    QVERIFY(probe(*w).orientation_timer().isActive());
}

// A device that repeats an answer gets one result dialog and one box of a
// kind at a time, however often it says it.
void TestControlWindow::repeated_answers_do_not_pile_up_windows()
{
    WindowFixture w;
    // Three rounds of the same answer pair.
    for (int i = 0; i < 3; ++i)
        feed(w, {"$GPTXT,SHELL,GYRO,calibrated position: 1", "$GPTXT,SHELL,GYRO,GPS configuration saved"});
    // Still one result dialog, showing the picture for position 1.
    QCOMPARE(w->findChildren<orientation *>().size(), 1);
    QCOMPARE(w->findChild<orientation *>()->picture_path(), QStringLiteral("data/arlage1.png"));

    // A shown parent for the real message boxes of DesktopInteraction.
    QWidget parent;
    parent.show();
    DesktopInteraction desktop;
    const auto boxes = [&] { return parent.findChildren<QMessageBox *>().size(); };
    // Three equal notifications make one box.
    for (int i = 0; i < 3; ++i)
        desktop.notify(QMessageBox::Critical, QStringLiteral("Gyrocontrol"), QStringLiteral("Fehler"), &parent);
    QCOMPARE(boxes(), 1);
    // A notification differing in icon, title and text makes a second box.
    desktop.notify(QMessageBox::Information, QStringLiteral("Fehler"), QStringLiteral("anders"), &parent);
    QCOMPARE(boxes(), 2);
    QPointer<QMessageBox> first = parent.findChildren<QMessageBox *>().first();
    first->close();
    // Closing a box deletes it, which may take an event loop pass.
    QTRY_VERIFY(first.isNull());
    // Once a box of that kind has gone, the same notification shows one again, so the count is
    // back to two.
    desktop.notify(QMessageBox::Critical, QStringLiteral("Gyrocontrol"), QStringLiteral("Fehler"), &parent);
    QCOMPARE(boxes(), 2);
}

void TestControlWindow::wlan_dialogs_refuse_what_the_device_cannot_take_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<bool>("taken");
    // Each row names the dialog, the text typed into its fields and whether the dialog takes it.
    QTest::newRow("key") << "psk" << QStringList{"geheimnis1"} << true;
    QTest::newRow("key too short") << "psk" << QStringList{"kurz"} << false;
    QTest::newRow("key with quotes is fine") << "psk" << QStringList{"werk'statt\"24"} << true;
    QTest::newRow("user") << "unpw" << QStringList{"techniker", "geheim"} << true;
    QTest::newRow("apostrophe in the user name") << "unpw" << QStringList{"o'brien", "geheim"} << false;
    QTest::newRow("quote in the password") << "unpw" << QStringList{"techniker", "ge\"heim"} << false;
}

void TestControlWindow::wlan_dialogs_refuse_what_the_device_cannot_take()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, input);
    QFETCH(bool, taken);
    // Owns the dialog of either kind for the rest of the test.
    std::unique_ptr<QDialog> box;
    QStringList given;
    if (dialog == QLatin1String("psk")) {
        auto *psk = new wlanpskdialog;
        // The lambda records what the signal hands out; with psk as context it is disconnected
        // when the dialog goes.
        connect(psk, &wlanpskdialog::request_psk, psk, [&](QString &key) { given << key; });
        psk->findChild<QLineEdit *>(QStringLiteral("psk"))->setText(input[0]);
        box.reset(psk);
    } else {
        auto *unpw = new wlanunpwdialog;
        connect(unpw, &wlanunpwdialog::request_unpw, unpw, [&](QString &un, QString &pw) { given << un << pw; });
        unpw->findChild<QLineEdit *>(QStringLiteral("username"))->setText(input[0]);
        unpw->findChild<QLineEdit *>(QStringLiteral("password"))->setText(input[1]);
        box.reset(unpw);
    }
    // open() shows the dialog and returns at once, so the test can click OK.
    box->open();
    box->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    // The signal carries the input only when it is taken; refused input emits nothing.
    QCOMPARE(given, taken ? input : QStringList());
    // Refused input keeps the dialog open and shows the problem label.
    QCOMPARE(box->isVisible(), !taken);
    QLabel *problem = box->findChild<QLabel *>(QStringLiteral("problem"));
    QCOMPARE(problem->isVisible(), !taken);
    // The title is the same for both dialogs.
    QCOMPARE(box->windowTitle(), QStringLiteral("Dialog"));
}

void TestControlWindow::window_goes_while_a_dialog_is_open_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("gyro calibration result") << "gyro";
    QTest::newRow("WLAN key") << "wlan";
}

// The window goes (the program ends) while a dialog it opened is still up:
// the dialog goes with it and calls nothing back in the window on its way.
// A call back into the half-destroyed window shows only under the
// undefined-behaviour sanitizer.
void TestControlWindow::window_goes_while_a_dialog_is_open()
{
    QFETCH(QString, dialog);
    // The WLAN row needs extended mode, where the WLAN button lives.
    WindowFixture w(QString(), dialog == QLatin1String("wlan") ? WindowFixture::Extended : WindowFixture::Normal);
    QPointer<QDialog> open;
    if (dialog == QLatin1String("gyro")) {
        // The same answer pair as above opens the result dialog.
        feed(w, {"$GPTXT,SHELL,GYRO,calibrated position: 1", "$GPTXT,SHELL,GYRO,GPS configuration saved"});
        open = w->findChild<orientation *>();
    } else {
        // In the extended functions, a search that finds one network with a
        // key, then joining it up to the question for the key.
        open_extended(w);
        // Starts the search; the next sentences name wlan0 and confirm.
        form(*w).ButtonWLAN->click();
        feed(w, {"$GPTXT,SHELL,WLAN,wlan0", "$GPTXT,SHELL,WLAN,OK"});
        // Fires the scan delay timer directly rather than waiting for it.
        probe(*w).fire(WlanTimer::ScanDelay);
        feed(w, {"$GPTXT,SHELL,WLAN,bssid / frequency / signal level / flags / ssid",
                 "$GPTXT,SHELL,WLAN,00:11:22:33:44:55 2412 -70 [WPA2-PSK-CCMP] Home Net", "$GPTXT,MGSTA,-71,0,40"});
        // One button per network found; the search above found one.
        QVERIFY(!probe(*w).wlan_buttons().empty());
        probe(*w).wlan_buttons()[0]->click();
        // The answers of joining the network, up to the question for its key.
        feed(w, {"$GPTXT,SHELL,WLAN,OK", "$GPTXT,SHELL,WLAN,network id / ssid / bssid / flags", "$GPTXT,MGSTA,-71,0,40",
                 "$GPTXT,SHELL,WLAN,4", "$GPTXT,SHELL,WLAN,OK", "$GPTXT,SHELL,WLAN,OK"});
        open = w->findChild<wlanpskdialog *>();
    }
    QVERIFY(open);
    QVERIFY(open->isVisible());
    // Destroys the window while the dialog is open.
    w.window.reset();
    // The dialog has gone with the window.
    QVERIFY(open.isNull());
}

TELVISTA_TEST_MAIN(TestControlWindow)
#include "tst_control_window.moc"
