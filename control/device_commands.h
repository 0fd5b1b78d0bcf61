#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

// Every command the program sends to the device: one enumerator and one row
// of kDeviceCommands each, in the same order. The program builds its
// commands from the rows and the simulator recognises them by the same rows,
// so a new command is one enumerator and one row, and a changed text changes
// both sides.
enum class DeviceCommand {
    // Control commands
    Inputs,           // the input states
    OutputOn,         // the digital output
    OutputOff,
    EkfSettings,      // whether dead reckoning is on
    EkfEnable,        // dead reckoning on or off
    EkfDisable,
    EkfStatusOn,      // the EKF status messages
    GpsSave,          // the GPS configuration kept
    EkfReset,         // the EKF calibration forgotten
    EsfSettings,      // tick length and direction of travel
    // Shell commands
    Orientation,      // the calibrated and the actual mounting position
    GyroCalibration,  // finds the mounting position; takes minutes
    RoamingDisable,
    RoamingEnable,
    WlanDevices,
    WlanUpdate,
    WlanScan,
    WlanStatus,
    WlanList,
    WlanAdd,
    WlanSelect,
    WlanRemove,
    WlanSetSsid,
    WlanSetKeyMgmt,
    WlanSetPsk,
    WlanSetIdentity,
    WlanSetPassword,
    // What the user typed into the console, sent as it is. Stays the last.
    Console,
};
inline constexpr std::size_t kDeviceCommandCount = std::size_t(DeviceCommand::Console) + 1;

// What the device answers a command with, as the program's decoder reads it.
enum class CommandAnswer {
    None,             // nothing: the device does not confirm it
    ControlText,      // $GPTXT,MXCTL with three fields
    InputStates,      // $GPTXT,MXCTL with seven fields or more
    WlanText,         // $GPTXT,SHELL,WLAN
    GyroText,         // $GPTXT,SHELL,GYRO, only once the calibration is done
    OrientationText,  // $GPTXT,SHELL,orientation
    RoamingStatus,    // nothing at once: the ROAMING status sentences show the setting a few cycles later
    AsTyped,          // whatever answers the command that was typed
};

// The device starts a command at each of these, wherever it reads one.
inline constexpr std::string_view kControlPrefix = "MXCTL:";
inline constexpr std::string_view kShellPrefix = "SHELL: ";
// The shell commands of the WLAN client.
inline constexpr std::string_view kWlanPrefix = "SHELL: wlan ";

// One command. Its text is words separated by one blank; "{device}" and
// "{entry}" stand for one word each (an interface name, a network entry id),
// "{value}" for the rest of the command, blanks and all, and comes last.
struct DeviceCommandRow
{
    DeviceCommand command;
    std::string_view text;
    CommandAnswer answered_by;
};

inline constexpr std::array<DeviceCommandRow, kDeviceCommandCount> kDeviceCommands{{
    {DeviceCommand::Inputs, "MXCTL:gpi", CommandAnswer::InputStates},
    // The device does not confirm the output; the next input states show it.
    {DeviceCommand::OutputOn, "MXCTL:out_on", CommandAnswer::None},
    {DeviceCommand::OutputOff, "MXCTL:out_off", CommandAnswer::None},
    {DeviceCommand::EkfSettings, "MXCTL:ekfsettings", CommandAnswer::ControlText},
    {DeviceCommand::EkfEnable, "MXCTL:ekfenable", CommandAnswer::ControlText},
    {DeviceCommand::EkfDisable, "MXCTL:ekfdisable", CommandAnswer::ControlText},
    {DeviceCommand::EkfStatusOn, "MXCTL:ekfon", CommandAnswer::ControlText},
    {DeviceCommand::GpsSave, "MXCTL:gps_save", CommandAnswer::ControlText},
    {DeviceCommand::EkfReset, "MXCTL:ekfreset", CommandAnswer::ControlText},
    {DeviceCommand::EsfSettings, "MXCTL:esfsettings", CommandAnswer::ControlText},
    {DeviceCommand::Orientation, "SHELL: orientation", CommandAnswer::OrientationText},
    {DeviceCommand::GyroCalibration, "SHELL: gyro", CommandAnswer::GyroText},
    {DeviceCommand::RoamingDisable, "SHELL: roaming disable", CommandAnswer::RoamingStatus},
    {DeviceCommand::RoamingEnable, "SHELL: roaming enable", CommandAnswer::RoamingStatus},
    {DeviceCommand::WlanDevices, "SHELL: wlan devs", CommandAnswer::WlanText},
    {DeviceCommand::WlanUpdate, "SHELL: wlan update {device}", CommandAnswer::WlanText},
    {DeviceCommand::WlanScan, "SHELL: wlan scan {device}", CommandAnswer::WlanText},
    {DeviceCommand::WlanStatus, "SHELL: wlan status {device}", CommandAnswer::WlanText},
    {DeviceCommand::WlanList, "SHELL: wlan list {device}", CommandAnswer::WlanText},
    {DeviceCommand::WlanAdd, "SHELL: wlan add {device}", CommandAnswer::WlanText},
    {DeviceCommand::WlanSelect, "SHELL: wlan select {device} {entry}", CommandAnswer::WlanText},
    {DeviceCommand::WlanRemove, "SHELL: wlan remove {device} {entry}", CommandAnswer::WlanText},
    {DeviceCommand::WlanSetSsid, "SHELL: wlan set {device} {entry} ssid {value}", CommandAnswer::WlanText},
    {DeviceCommand::WlanSetKeyMgmt, "SHELL: wlan set {device} {entry} key_mgmt {value}", CommandAnswer::WlanText},
    {DeviceCommand::WlanSetPsk, "SHELL: wlan set {device} {entry} psk {value}", CommandAnswer::WlanText},
    {DeviceCommand::WlanSetIdentity, "SHELL: wlan set {device} {entry} identity {value}", CommandAnswer::WlanText},
    {DeviceCommand::WlanSetPassword, "SHELL: wlan set {device} {entry} password {value}", CommandAnswer::WlanText},
    {DeviceCommand::Console, "{value}", CommandAnswer::AsTyped},
}};

namespace device_commands_detail {

constexpr bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

constexpr bool is_placeholder(std::string_view word)
{
    return word == "{device}" || word == "{entry}" || word == "{value}";
}

// Words separated by single blanks, braces only in whole placeholders, and
// "{value}" only as the last word.
constexpr bool well_formed(std::string_view text)
{
    if (text.empty() || text.front() == ' ' || text.back() == ' ')
        return false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(start, end - start);
        const bool braces = word.find('{') != std::string_view::npos || word.find('}') != std::string_view::npos;
        if (word.empty() || (braces && !is_placeholder(word)) || (word == "{value}" && end != text.size()))
            return false;
        start = end + 1;
    }
    return true;
}

constexpr bool rows_in_enum_order()
{
    for (std::size_t i = 0; i < kDeviceCommands.size(); ++i) {
        if (kDeviceCommands[i].command != DeviceCommand(i))
            return false;
    }
    return true;
}

constexpr bool rows_well_formed()
{
    for (const DeviceCommandRow &row : kDeviceCommands) {
        if (!well_formed(row.text))
            return false;
        const bool console = row.command == DeviceCommand::Console;
        const bool prefixed = starts_with(row.text, kControlPrefix) || starts_with(row.text, kShellPrefix);
        if (console == prefixed)
            return false;
    }
    return true;
}

constexpr bool texts_unique()
{
    for (std::size_t i = 0; i < kDeviceCommands.size(); ++i) {
        for (std::size_t j = i + 1; j < kDeviceCommands.size(); ++j) {
            if (kDeviceCommands[i].text == kDeviceCommands[j].text)
                return false;
        }
    }
    return true;
}

} // namespace device_commands_detail

static_assert(device_commands_detail::rows_in_enum_order(),
              "kDeviceCommands needs one row per DeviceCommand, in the order of the enumeration");
static_assert(device_commands_detail::rows_well_formed(),
              "a command starts with its prefix and holds only whole placeholders, {value} last");
static_assert(device_commands_detail::texts_unique(), "two rows send the same text");
static_assert(device_commands_detail::starts_with(kWlanPrefix, kShellPrefix), "WLAN commands are shell commands");

inline QLatin1String latin1_view(std::string_view text)
{
    return QLatin1String(text.data(), qsizetype(text.size()));
}

inline const DeviceCommandRow &command_row(DeviceCommand command)
{
    return kDeviceCommands[std::size_t(command)];
}

// How many arguments a command takes: its placeholders.
int argument_count(DeviceCommand command);

// The text of a command, its placeholders filled in order with the
// arguments as they are: for values the program chose itself. Values from
// the user or the device go through the builders below.
QString device_command(DeviceCommand command, const QStringList &arguments = {});

// The commands that carry a value from outside, the value made safe to send
// (see ssid_argument and the others).
QString wlan_set_ssid(const QString &device, const QString &entry, const QString &ssid);
QString wlan_set_psk(const QString &device, const QString &entry, const QString &ssid, const QString &key);
QString wlan_set_identity(const QString &device, const QString &entry, const QString &user);
QString wlan_set_password(const QString &device, const QString &entry, const QString &password);
// What the user typed, as it is: the console is meant to send anything.
QString console_command(const QString &typed);

// A command as the device reads it: which one, and its arguments in order.
struct ParsedCommand
{
    DeviceCommand command;
    QStringList arguments;
};

// The device's reading of one command (text from one prefix to the next):
// words separated by blanks, a "{value}" the rest of it, trimmed; the shell
// leaves words after those a command takes unread. Never the console: what
// was typed is read as the command it is. Nothing for a text that is no
// command of the table.
std::optional<ParsedCommand> parse_device_command(QStringView text);

// Commands go out as ASCII, and the device starts a new command at every
// "SHELL: " and "MXCTL:" it reads, inside quotes too. A value goes quoted
// only when it is printable ASCII without quote characters, backslash or
// either prefix (in any case); otherwise in a byte-exact form as below.

// A device interface name fit to go into a command ("wlan0").
bool is_interface_name(const QString &text);
// The SSID argument of "set ... ssid": quoted as the device's shell expects
// it, or else the name's bytes as the device sent them (`ssid` holds them one
// to a character, as received text does) in hexadecimal digits.
QString ssid_argument(const QString &ssid);
// The psk argument: the passphrase quoted, a raw key of 64 hexadecimal
// digits as it is, or else the key derived from the passphrase and the SSID's
// bytes.
QString psk_argument(const QString &ssid, const QString &key);
// The identity or password argument of a typed text: quoted, or else its
// UTF-8 bytes in hexadecimal digits. Only for a text credential_problem lets
// pass.
QString credential_argument(const QString &text);
// Why a passphrase cannot be used, in German; empty when it can.
QString passphrase_problem(const QString &key);
// Why a user name or EAP password cannot be used; empty when it can.
QString credential_problem(const QString &text);
