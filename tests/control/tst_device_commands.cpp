#include "control/device_commands.h"

#include <QtTest>

Q_DECLARE_METATYPE(DeviceCommand)

namespace {

// Stand-ins of the right shape for a command's placeholders; a value with
// blanks in it, as a quoted network name has.
QStringList arguments_for(DeviceCommand command)
{
    const QStringList stand_ins = {QStringLiteral("wlan0"), QStringLiteral("12"),
                                   QStringLiteral("'\"Depot Gast\"'")};
    return stand_ins.mid(0, argument_count(command));
}

// How often a text starts a command where the device looks for one.
qsizetype command_starts(const QString &text)
{
    return text.count(latin1_view(kShellPrefix), Qt::CaseInsensitive)
           + text.count(latin1_view(kControlPrefix), Qt::CaseInsensitive);
}

} // namespace

class TestDeviceCommands : public QObject
{
    Q_OBJECT

private slots:
    void each_command_reads_back_data();
    void each_command_reads_back();
    void the_console_sends_what_was_typed();
    void device_reading_data();
    void device_reading();
    void values_from_outside_start_no_command_data();
    void values_from_outside_start_no_command();
};

// What the program builds, the device reads as the same command with the
// same arguments: no two rows can be taken for each other.
void TestDeviceCommands::each_command_reads_back_data()
{
    QTest::addColumn<DeviceCommand>("command");
    for (const DeviceCommandRow &row : kDeviceCommands) {
        if (row.command != DeviceCommand::Console)
            QTest::newRow(row.text.data()) << row.command;
    }
}

void TestDeviceCommands::each_command_reads_back()
{
    QFETCH(DeviceCommand, command);
    const QStringList arguments = arguments_for(command);
    const QString text = device_command(command, arguments);
    QVERIFY(!text.contains(QLatin1Char('{')));
    QCOMPARE(command_starts(text), 1);
    const std::optional<ParsedCommand> read = parse_device_command(text);
    QVERIFY2(read, qPrintable(text));
    QCOMPARE(read->command, command);
    QCOMPARE(read->arguments, arguments);
}

// The console sends anything, several commands at once too; the device
// reads each as the command it is, never as "the console".
void TestDeviceCommands::the_console_sends_what_was_typed()
{
    const QString typed = QStringLiteral(" SHELL: uptimeMXCTL:gpi ");
    QCOMPARE(console_command(typed), typed);
    const QString orientation = console_command(device_command(DeviceCommand::Orientation));
    QCOMPARE(parse_device_command(orientation)->command, DeviceCommand::Orientation);
    QVERIFY(!parse_device_command(QStringLiteral("reboot")));
}

// How the device reads what reaches it between two command starts.
void TestDeviceCommands::device_reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known");
    QTest::addColumn<DeviceCommand>("command");
    QTest::addColumn<QStringList>("arguments");

    const auto none = DeviceCommand::Console;
    QTest::newRow("runs of blanks between words")
        << "SHELL:   wlan  select wlan0   3" << true << DeviceCommand::WlanSelect << QStringList{"wlan0", "3"};
    QTest::newRow("a value keeps its inner blanks, not its outer ones")
        << "SHELL: wlan set wlan0 1 ssid   '\"Depot  Gast\"'  " << true << DeviceCommand::WlanSetSsid
        << QStringList{"wlan0", "1", "'\"Depot  Gast\"'"};
    QTest::newRow("key management of two words")
        << "SHELL: wlan set wlan0 1 key_mgmt WPA-PSK WPA-EAP" << true << DeviceCommand::WlanSetKeyMgmt
        << QStringList{"wlan0", "1", "WPA-PSK WPA-EAP"};
    QTest::newRow("the shell leaves further words unread")
        << "SHELL: orientation now" << true << DeviceCommand::Orientation << QStringList{};
    QTest::newRow("a control command is one word") << "MXCTL:gpi now" << false << none << QStringList{};
    QTest::newRow("a control command glued to more") << "MXCTL:gpix" << false << none << QStringList{};
    QTest::newRow("a missing interface") << "SHELL: wlan status" << false << none << QStringList{};
    QTest::newRow("a missing value") << "SHELL: wlan set wlan0 1 ssid  " << false << none << QStringList{};
    QTest::newRow("an unknown field") << "SHELL: wlan set wlan0 1 bssid x" << false << none << QStringList{};
    QTest::newRow("prefix in lower case") << "shell: gyro" << false << none << QStringList{};
    QTest::newRow("prefix without its blank") << "SHELL:gyro" << false << none << QStringList{};
    QTest::newRow("no prefix") << "gyro" << false << none << QStringList{};
}

void TestDeviceCommands::device_reading()
{
    QFETCH(QString, text);
    QFETCH(bool, known);
    QFETCH(DeviceCommand, command);
    QFETCH(QStringList, arguments);
    const std::optional<ParsedCommand> read = parse_device_command(text);
    QCOMPARE(bool(read), known);
    if (!read)
        return;
    QCOMPARE(read->command, command);
    QCOMPARE(read->arguments, arguments);
}

// A network name, key or user name that holds a command start goes out in a
// form that holds none, so the device reads the one command meant.
void TestDeviceCommands::values_from_outside_start_no_command_data()
{
    QTest::addColumn<DeviceCommand>("command");
    QTest::addColumn<QString>("value");

    const QString injecting = QStringLiteral("x SHELL: wlan remove wlan0 0 #");
    QTest::newRow("network name") << DeviceCommand::WlanSetSsid << injecting;
    QTest::newRow("network name, lower case") << DeviceCommand::WlanSetSsid << QStringLiteral("mxctl:ekfreset");
    QTest::newRow("passphrase") << DeviceCommand::WlanSetPsk << QStringLiteral("MXCTL:ekfreset1");
    QTest::newRow("user name") << DeviceCommand::WlanSetIdentity << injecting;
    QTest::newRow("password") << DeviceCommand::WlanSetPassword << QStringLiteral("pw shell: reboot");
}

void TestDeviceCommands::values_from_outside_start_no_command()
{
    QFETCH(DeviceCommand, command);
    QFETCH(QString, value);
    const QString device = QStringLiteral("wlan0"), entry = QStringLiteral("2");
    QString text;
    switch (command) {
    case DeviceCommand::WlanSetSsid: text = wlan_set_ssid(device, entry, value); break;
    case DeviceCommand::WlanSetPsk: text = wlan_set_psk(device, entry, QStringLiteral("Depot"), value); break;
    case DeviceCommand::WlanSetIdentity: text = wlan_set_identity(device, entry, value); break;
    case DeviceCommand::WlanSetPassword: text = wlan_set_password(device, entry, value); break;
    default: QFAIL("no builder for a value from outside");
    }
    QCOMPARE(command_starts(text), 1);
    const std::optional<ParsedCommand> read = parse_device_command(text);
    QVERIFY2(read, qPrintable(text));
    QCOMPARE(read->command, command);
    QCOMPARE(read->arguments.mid(0, 2), (QStringList{device, entry}));
}

QTEST_GUILESS_MAIN(TestDeviceCommands)
#include "tst_device_commands.moc"
