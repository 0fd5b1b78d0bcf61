#include "app/window/collapsible_box.h"
#include "support/simulator_process.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QUdpSocket>

// Device control against the simulated device on loopback: the program and
// the simulator speak over real sockets and a pty.
class TestControlSim : public QObject
{
    Q_OBJECT

private slots:
    void dead_reckoning_switch_data();
    void dead_reckoning_switch();
    void gyro_calibration_ends_in_the_result_dialog_data();
    void gyro_calibration_ends_in_the_result_dialog();
    void console_commands_reach_the_device_data();
    void console_commands_reach_the_device();
    void screenshots();
};

namespace {

// The control commands from `first` on, as the device received them (the
// WLAN workflow asks its own questions meanwhile).
QStringList from(const QStringList &commands, const QString &first)
{
    const qsizetype at = commands.lastIndexOf(first);
    return at < 0 ? QStringList() : commands.mid(at).filter(QStringLiteral("MXCTL:"));
}

} // namespace

void TestControlSim::dead_reckoning_switch_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QStringList>("off");
    QTest::addColumn<QStringList>("on");

    // Over TCP the answers bring one command after the other; as datagrams
    // all go at once. Either way the same answers arrive.
    QTest::newRow("tcp") << "tcp" << QStringList{"MXCTL:ekfdisable", "MXCTL:gps_save"}
                         << QStringList{"MXCTL:ekfenable", "MXCTL:ekfon", "MXCTL:gps_save"};
    QTest::newRow("udp") << "udp" << QStringList{"MXCTL:ekfdisable", "MXCTL:gps_save"}
                         << QStringList{"MXCTL:ekfenable", "MXCTL:ekfon", "MXCTL:gps_save"};
}

void TestControlSim::dead_reckoning_switch()
{
    QFETCH(QString, channel);
    QFETCH(QStringList, off);
    QFETCH(QStringList, on);
    SimulatorProcess device;
    QVERIFY(device.start(channel));
    WindowFixture w(device.program_config(channel), WindowFixture::Extended);
    probe(*w).panel_box(PanelsController::Panel::Gpioout)->setChecked(true);
    const Ui::Form &ui = form(*w);

    // The settings answer of the channel set-up switches the panel on.
    QTRY_COMPARE_WITH_TIMEOUT(ui.label_dr->text(), QStringLiteral("Ein"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(ui.label_cali1->text().endsWith(QLatin1Char('%')), kWaitMs);

    ui.dr_onoff->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.interaction.messages.size(), 1, kWaitMs);
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Dead Reckoning wurde ausgeschalten"));
    QVERIFY(!w.interaction.messages[0].blocking);
    QCOMPARE(from(device.commands(), off.first()), off);
    QCOMPARE(ui.label_dr->text(), QStringLiteral("Aus"));

    ui.dr_onoff->click();
    QTRY_COMPARE_WITH_TIMEOUT(w.interaction.messages.size(), 2, kWaitMs);
    QCOMPARE(w.interaction.messages[1].text, QStringLiteral("Dead Reckoning wurde eingeschalten"));
    QCOMPARE(from(device.commands(), on.first()), on);
    QCOMPARE(ui.label_dr->text(), QStringLiteral("Ein"));
    QTRY_VERIFY_WITH_TIMEOUT(ui.label_cali1->text().endsWith(QLatin1Char('%')), kWaitMs);
}

void TestControlSim::gyro_calibration_ends_in_the_result_dialog_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("found") << false;
    QTest::newRow("calibration error") << true;
}

void TestControlSim::gyro_calibration_ends_in_the_result_dialog()
{
    QFETCH(bool, fails);
    SimulatorProcess device;
    QStringList options{"--gyro-delay-ms", "300"};
    if (fails)
        options << "--gyro-error";
    QVERIFY(device.start(QStringLiteral("udp"), options));
    WindowFixture w(device.program_config(QStringLiteral("udp")));
    w.interaction.modal_results = {QDialog::Accepted};
    form(*w).actionGyrocontrol->trigger();
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("  Lagekalibrierung wird durchgeführt..."));
    QTRY_VERIFY_WITH_TIMEOUT(device.commands().contains(QStringLiteral("SHELL: gyro")), kWaitMs);

    QTRY_COMPARE_WITH_TIMEOUT(w->statusBar()->currentMessage(), QString(), kWaitMs);
    if (fails) {
        QCOMPARE(w.interaction.messages.size(), 1);
        QVERIFY(w.interaction.messages[0].text.contains(QStringLiteral("Kalibrierung konnte nicht")));
        QVERIFY(!w->findChild<orientation *>());
    } else {
        auto *result = w->findChild<orientation *>();
        QVERIFY(result);
        QCOMPARE(result->picture_path(), QStringLiteral("data/arlage2.png"));
        // Reception goes on while the dialog is open.
        QSignalSpy lines(&probe(*w).link(), &DeviceLink::line_accepted);
        QTRY_VERIFY_WITH_TIMEOUT(lines.count() > 0, kWaitMs);
    }
}

void TestControlSim::console_commands_reach_the_device_data()
{
    QTest::addColumn<QString>("channel");
    QTest::newRow("udp") << "udp";
    QTest::newRow("tcp") << "tcp";
    QTest::newRow("serial") << "serial";
}

// In serial mode the console's text leaves as a datagram, never on the line.
void TestControlSim::console_commands_reach_the_device()
{
    QFETCH(QString, channel);
    SimulatorProcess device;
    QVERIFY(device.start(channel));
    WindowFixture w(device.program_config(channel));
    // A first cycle has come: the channel is up.
    QTRY_VERIFY_WITH_TIMEOUT(probe(*w).decoder().state().data_file.at(int(DfLine::signal)).section(QLatin1Char('='), 1) != QString(),
                             kWaitMs);
    const QString typed = QStringLiteral("SHELL: uptime");
    form(*w).CommandEdit->setText(typed);
    emit form(*w).ButtonCommand->clicked();  // as if pressed, though locked here
    QTRY_VERIFY_WITH_TIMEOUT(device.commands().contains(typed), kWaitMs);
    QCOMPARE(device.commands().count(typed), 1);
}

// Pictures of the dead-reckoning panel, the sensor report, the position
// window and the calibration result, for a person to look at; only when a
// folder for them is given (the Xvfb run of control_screens.sh does).
void TestControlSim::screenshots()
{
    const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (folder.isEmpty())
        QSKIP("TELVISTA_ARTIFACTS names no folder");
    QVERIFY(sandbox::copy_pictures(QStringLiteral(RESOURCES_DIR)));
    SimulatorProcess device;
    QVERIFY(device.start(QStringLiteral("tcp"), {"--gyro-delay-ms", "300"}));
    WindowFixture w(device.program_config(QStringLiteral("tcp")), WindowFixture::Extended);
    for (int i = 0; i < PanelsController::kShownPanelCount; ++i)
        probe(*w).display_check(PanelsController::Panel(i))->setChecked(true);
    probe(*w).panel_box(PanelsController::Panel::Gpioout)->setChecked(true);
    w->move(20, 20);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(form(*w).label_direction->text() != QStringLiteral("keine Daten"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(probe(*w).decoder().dead_reckoning().report_lines() > 9, kWaitMs);

    form(*w).actionDRInfo->trigger();
    form(*w).actionLage->trigger();
    QMetaObject::invokeMethod(&probe(*w).orientation_timer(), "timeout");
    QTRY_VERIFY_WITH_TIMEOUT(probe(*w).position_window().isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        probe(*w).position_window().findChild<QLabel *>(QStringLiteral("label_dir"))->text() != QStringLiteral("keine Daten"),
        kWaitMs);
    w.interaction.modal_results = {QDialog::Accepted};
    form(*w).actionGyrocontrol->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(w->findChild<orientation *>(), kWaitMs);
    QTest::qWait(500);

    const QDir out(folder);
    QVERIFY(w->grab().save(out.filePath(QStringLiteral("main_window_dead_reckoning.png"))));
    QVERIFY(probe(*w).dr_window().grab().save(out.filePath(QStringLiteral("dead_reckoning_window.png"))));
    QVERIFY(probe(*w).position_window().grab().save(out.filePath(QStringLiteral("position_window.png"))));
    QVERIFY(w->findChild<orientation *>()->grab().save(out.filePath(QStringLiteral("calibration_result.png"))));
    gyrodialog confirmation;
    confirmation.show();
    QVERIFY(confirmation.grab().save(out.filePath(QStringLiteral("gyro_confirmation.png"))));
}

TELVISTA_TEST_MAIN(TestControlSim)
#include "tst_control_sim.moc"
