/*
 * Builds and reads device command texts from the command table. device_command fills a row's
 * placeholders word by word. parse_device_command tries each row in table order against a typed
 * text and collects what stands in the placeholders. Values the user enters (network names, keys,
 * credentials) become arguments that cannot end the device's quoting or start another command:
 * plain printable ASCII goes quoted, anything else as hex, and a WPA passphrase that cannot be
 * quoted is turned into its derived key. passphrase_problem and credential_problem return a
 * message for a refused value, empty when it is accepted.
 */
#include "control/device_commands.h"

#include <QPasswordDigestor>
#include <QRegularExpression>

namespace {

// This placeholder takes all the remaining text, blanks included.
constexpr std::string_view kValue = "{value}";

// The words of a command text, split at its single blanks.
template<typename Visit>
void for_each_word(std::string_view text, Visit visit)
{
    // Each single blank splits the text, so a double blank yields an empty word.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos)
            end = text.size();
        visit(text.substr(start, end - start));
        start = end + 1;
    }
}

bool is_blank(QChar c)
{
    return c == QLatin1Char(' ');
}

// Reads the command text `pattern` in `text`, collecting what stands for its
// placeholders. `more`: words after the command's own are left unread.
bool matches(std::string_view pattern, QStringView text, bool more, QStringList &arguments)
{
    qsizetype at = 0;
    bool ok = true;
    for_each_word(pattern, [&](std::string_view word) {
        if (!ok)
            return;
        // Blanks before each typed word are skipped, so several blanks count as one.
        while (at < text.size() && is_blank(text.at(at)))
            ++at;
        // Reading stops at the end of the text. Any pattern word after this placeholder would then
        // find an empty word and fail, so a match needs it last.
        if (word == kValue) {
            const QStringView rest = text.mid(at).trimmed();
            ok = !rest.isEmpty();
            arguments.append(rest.toString());
            at = text.size();
            return;
        }
        const qsizetype start = at;
        while (at < text.size() && !is_blank(text.at(at)))
            ++at;
        const QStringView found = text.mid(start, at - start);
        // Other placeholders take exactly one word.
        if (device_commands_detail::is_placeholder(word))
            arguments.append(found.toString());
        else
            ok = found == latin1_view(word);
        // An empty word never matches, so a text that ends too early fails.
        ok = ok && !found.isEmpty();
    });
    while (ok && at < text.size() && is_blank(text.at(at)))
        ++at;
    // Unless `more` is set, any word left over fails the match.
    return ok && (more || at == text.size());
}

// Characters that would end the shell quoting '"…"' or change its meaning.
bool breaks_quoting(const QString &text)
{
    for (const QChar c : text) {
        // Control characters below 0x20 and DEL count too.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('\\') || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

// The device has no end of command: it starts a new one wherever it reads
// one of the two prefixes, inside quotes too.
bool holds_command_start(const QString &text)
{
    // The comparison ignores case, so a prefix in any mix of capitals is refused as well.
    return text.contains(latin1_view(kShellPrefix), Qt::CaseInsensitive)
           || text.contains(latin1_view(kControlPrefix), Qt::CaseInsensitive);
}

// A value that can go between '"…"' as it is. Commands are ASCII: a value
// beyond it goes in a byte-exact form.
bool quotable(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7e)
            return false;
    }
    // What passes is printable ASCII (0x20 to 0x7e) without quotes, backslash or either prefix.
    return !breaks_quoting(text) && !holds_command_start(text);
}

bool is_hex_key(const QString &key)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    return hex.match(key).hasMatch();
}

QString quoted(const QString &value)
{
    // The device sees single quotes outside double quotes: '"value"'.
    return QStringLiteral("'\"") + value + QStringLiteral("\"'");
}

} // namespace

int argument_count(DeviceCommand command)
{
    int count = 0;
    for_each_word(command_row(command).text, [&count](std::string_view word) {
        count += device_commands_detail::is_placeholder(word) ? 1 : 0;
    });
    return count;
}

QString device_command(DeviceCommand command, const QStringList &arguments)
{
    // The assertion holds only in debug builds. Elsewhere, QStringList::value gives an empty
    // string for each missing argument.
    Q_ASSERT(arguments.size() == argument_count(command));
    QString text;
    qsizetype next = 0;
    for_each_word(command_row(command).text, [&](std::string_view word) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        if (device_commands_detail::is_placeholder(word))
            text += arguments.value(next++);
        else
            text += latin1_view(word);
    });
    return text;
}

QString wlan_set_ssid(const QString &device, const QString &entry, const QString &ssid)
{
    return device_command(DeviceCommand::WlanSetSsid, {device, entry, ssid_argument(ssid)});
}

QString wlan_set_psk(const QString &device, const QString &entry, const QString &ssid, const QString &key)
{
    return device_command(DeviceCommand::WlanSetPsk, {device, entry, psk_argument(ssid, key)});
}

QString wlan_set_identity(const QString &device, const QString &entry, const QString &user)
{
    return device_command(DeviceCommand::WlanSetIdentity, {device, entry, credential_argument(user)});
}

QString wlan_set_password(const QString &device, const QString &entry, const QString &password)
{
    return device_command(DeviceCommand::WlanSetPassword, {device, entry, credential_argument(password)});
}

QString console_command(const QString &typed)
{
    return device_command(DeviceCommand::Console, {typed});
}

std::optional<ParsedCommand> parse_device_command(QStringView text)
{
    // The first row that matches wins, so the table order settles overlapping patterns. The
    // Console row is never returned.
    for (const DeviceCommandRow &row : kDeviceCommands) {
        if (row.command == DeviceCommand::Console)
            continue;
        QStringList arguments;
        // Rows that start with the shell prefix accept extra words after their own.
        const bool shell = device_commands_detail::starts_with(row.text, kShellPrefix);
        if (matches(row.text, text, shell, arguments))
            return ParsedCommand{row.command, arguments};
    }
    return std::nullopt;
}

bool is_interface_name(const QString &text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.-]{1,15}$"));
    return name.match(text).hasMatch();
}

QString ssid_argument(const QString &ssid)
{
    if (quotable(ssid))
        return quoted(ssid);
    // Received text holds the device's bytes one to a character.
    return QString::fromLatin1(ssid.toLatin1().toHex());
}

QString psk_argument(const QString &ssid, const QString &key)
{
    // Exactly 64 hex digits are taken as a raw key, never as a passphrase.
    if (is_hex_key(key))
        return key.toLower();
    if (quotable(key))
        return quoted(key);
    // The standard derivation of a WPA key from passphrase and network name;
    // the name's bytes as the device sent them.
    const QByteArray derived = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, key.toUtf8(),
                                                                  ssid.toLatin1(), 4096, 32);
    return QString::fromLatin1(derived.toHex());
}

QString credential_argument(const QString &text)
{
    if (quotable(text))
        return quoted(text);
    // Credentials go as UTF-8 bytes, while network names go as Latin-1.
    return QString::fromLatin1(text.toUtf8().toHex());
}

QString passphrase_problem(const QString &key)
{
    if (is_hex_key(key))
        return QString();
    bool printable = true;
    for (const QChar c : key)
        printable = printable && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    // "abc" fails on length, and a 64-character key that is not all hex fails as too long.
    if (!printable || key.size() < 8 || key.size() > 63)
        return QStringLiteral("Der Schlüssel muss 8 bis 63 druckbare ASCII-Zeichen lang sein "
                              "(oder 64 Hexadezimalziffern).");
    return QString();
}

QString credential_problem(const QString &text)
{
    // Non-ASCII text is not refused here; credential_argument sends it as hex.
    if (breaks_quoting(text))
        return QStringLiteral("Anführungszeichen, Apostroph, Backslash und Steuerzeichen sind hier nicht möglich.");
    if (holds_command_start(text))
        return QStringLiteral("Die Zeichenfolgen „%1“ und „%2“ sind hier nicht möglich: "
                              "das Gerät nähme sie als Beginn eines weiteren Befehls.")
            .arg(latin1_view(kShellPrefix), latin1_view(kControlPrefix));
    return QString();
}
