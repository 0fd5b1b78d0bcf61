/*
 * Turns the simulator's command-line arguments into SimOptions, or into help text or an error
 * message. parse_options registers every option on a QCommandLineParser through add_options,
 * parses, and only then reads values through read_values, which chains read_channel, read_address
 * and read_number. The first failing check stops the chain and leaves its German message in the
 * error text. Ports, rate, delays and seed go through 64-bit locals and are narrowed into the
 * options only after the whole chain passed. An option not given keeps its SimOptions default,
 * except the seed, which is drawn at random.
 */
#include "sim_options.h"

#include <QCommandLineParser>
#include <QRandomGenerator>

#include <limits>

namespace {

// Reads a whole number within [low, high] or reports which option was wrong.
bool read_number(const QCommandLineParser &parser, const QString &name, qint64 low, qint64 high, qint64 &value,
                 QString &error)
{
    // An absent option is not an error: the caller's variable keeps its default and reading goes
    // on.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // toLongLong reports failure for empty text, letters or a number too large for qint64; a
    // leading sign is accepted, so "-5" parses and is then caught by the range check below.
    // Example: "--rate 0" reads 0, which is below 1, and fails with the range 1 to 2147483647 in
    // the message.
    const qint64 read = parser.value(name).toLongLong(&ok);
    if (!ok || read < low || read > high) {
        error = QStringLiteral("--%1 erwartet eine Zahl von %2 bis %3").arg(name).arg(low).arg(high);
        return false;
    }
    // The variable is written only on success, so a failed read leaves it as it was.
    value = read;
    return true;
}

// The simulator stands in for the device on the technician's own machine;
// it never talks to a real network.
bool read_address(const QCommandLineParser &parser, const QString &name, QHostAddress &address, QString &error)
{
    // Same as for numbers: without the option the default address stays.
    if (!parser.isSet(name))
        return true;
    const QHostAddress read(parser.value(name));
    // A text that does not parse as an address gives a null QHostAddress; any parsed address
    // outside the loopback range is refused as well.
    if (read.isNull() || !read.isLoopback()) {
        error = QStringLiteral("--%1 erwartet eine Loopback-Adresse (127.x.x.x oder ::1)").arg(name);
        return false;
    }
    address = read;
    return true;
}

bool read_channel(const QCommandLineParser &parser, SimOptions::Channel &channel, QString &error)
{
    // The option has the parser default "udp", so a value is always present here; the comparison
    // is case-sensitive, so "UDP" fails.
    const QString name = parser.value(QStringLiteral("channel"));
    if (name == QLatin1String("udp"))
        channel = SimOptions::Channel::Udp;
    else if (name == QLatin1String("tcp"))
        channel = SimOptions::Channel::Tcp;
    else if (name == QLatin1String("serial"))
        channel = SimOptions::Channel::Serial;
    else {
        error = QStringLiteral("--channel erwartet udp, tcp oder serial");
        return false;
    }
    return true;
}

void add_options(QCommandLineParser &parser)
{
    // This is what helpText prints for --help; like the error messages it is German.
    parser.setApplicationDescription(QStringLiteral(
        "Simuliert eine Vantabox: sendet zyklisch Statusmeldungen an Telvista und beantwortet ihre Befehle.\n"
        "Ausgabe: READY, sobald gesendet wird; CMD <Text> je empfangenem Befehl; PTY <Pfad> im Modus serial.\n"
        "SHELL: roaming enable/disable zeigt sich erst drei Zyklen nach dem Befehl in den ROAMING-Meldungen.\n"
        "WLAN-Netze (im Depot; Bob's Phone auch unterwegs, Rastplatz nur unterwegs), Schlüssel:\n"
        "  Depot (WPA-PSK, lager-netz-24; Eintrag 0), Depot Gast (WPA-PSK, gast-passwort),\n"
        "  Depot Office (WPA-EAP, Benutzer techniker, Passwort geheim), Kantine offen (offen),\n"
        "  Lager alt (WEP), Werkstatt (WPA-PSK, werk'statt\"24), Bob's Phone (WPA-PSK, bobs-key-123),\n"
        "  Rastplatz (offen). Ein falscher Schlüssel oder Benutzer wird mit FAIL abgelehnt."));
    // Entries with a value name take a value and are read with value(); those without one are
    // flags that read_values tests with isSet. Only "channel" has a parser default, so for every
    // other option isSet decides whether the SimOptions default survives.
    parser.addOptions({
        {QStringLiteral("channel"), QStringLiteral("Kanal zum Programm: udp, tcp oder serial (Vorgabe udp)."),
         QStringLiteral("kanal"), QStringLiteral("udp")},
        {QStringLiteral("device-ip"), QStringLiteral("Adresse des Geräts (Vorgabe 127.0.0.2)."),
         QStringLiteral("adresse")},
        {QStringLiteral("program-ip"), QStringLiteral("Adresse des Programms (Vorgabe 127.0.0.1)."),
         QStringLiteral("adresse")},
        {QStringLiteral("udp-port"), QStringLiteral("UDP-Port auf beiden Seiten (Vorgabe 13179)."),
         QStringLiteral("port")},
        {QStringLiteral("tcp-port"), QStringLiteral("TCP-Port, an dem das Gerät lauscht (Vorgabe 13179)."),
         QStringLiteral("port")},
        {QStringLiteral("rate"), QStringLiteral("Abstand der Statuszyklen in ms (Vorgabe 1000)."),
         QStringLiteral("ms")},
        {QStringLiteral("flood"), QStringLiteral("Lastmodus: N Zyklen so schnell wie möglich senden, dann enden."),
         QStringLiteral("N")},
        {QStringLiteral("cycles"), QStringLiteral("Nach N Zyklen enden."), QStringLiteral("N")},
        {QStringLiteral("dump"),
         QStringLiteral("N Zyklen ohne Verbindung als Text auf die Standardausgabe schreiben, dann enden "
                        "(Eingabe für Vergleichsmessungen)."),
         QStringLiteral("N")},
        {QStringLiteral("seed"), QStringLiteral("Startwert für reproduzierbare Werte."), QStringLiteral("zahl")},
        {QStringLiteral("drop-after"),
         QStringLiteral("Nur tcp: jede Verbindung nach N Sekunden trennen (Test des Wiederverbindens)."),
         QStringLiteral("N")},
        {QStringLiteral("gyro-delay-ms"),
         QStringLiteral("Dauer der Lagekalibrierung (SHELL: gyro) bis zur Antwort in ms (Vorgabe 3000)."),
         QStringLiteral("ms")},
        {QStringLiteral("gyro-error"),
         QStringLiteral("Die Lagekalibrierung scheitert: Antwort \"calibration error\" statt der Lage.")},
        {QStringLiteral("wlan-join-ms"),
         QStringLiteral("Dauer von SHELL: wlan select bis zur WLAN-Verbindung mit IP-Adresse in ms (Vorgabe 3000)."),
         QStringLiteral("ms")},
        {QStringLiteral("wlan-no-device"),
         QStringLiteral("Kein WLAN-Gerät: SHELL: wlan devs antwortet ERR.")},
        {QStringLiteral("wlan-scan-fail"), QStringLiteral("SHELL: wlan scan antwortet ERR.")},
        {QStringLiteral("wlan-never-join"),
         QStringLiteral("Keine WLAN-Verbindung kommt zustande (wpa_state bleibt SCANNING/ASSOCIATING).")},
        {QStringLiteral("wlan-depot-in-range"),
         QStringLiteral("Die WLAN-Netze des Depots sind die ganze Fahrt über in Reichweite.")},
        {QStringLiteral("wlan-extra-ssid"),
         QStringLiteral("Ein weiteres WLAN-Netz mit diesem Namen (als UTF-8 gesendet), überall in Reichweite."),
         QStringLiteral("name")},
        {QStringLiteral("wlan-extra-key"),
         QStringLiteral("Schlüssel (WPA-PSK) des weiteren Netzes; ohne ihn ist es offen."), QStringLiteral("schlüssel")},
    });
}

bool read_values(const QCommandLineParser &parser, SimOptions &options, QString &error)
{
    // Ports are bounded to 1 through 65535 and rates and delays to the int range, so the narrowing
    // casts further down cannot wrap.
    constexpr qint64 kMaxPort = std::numeric_limits<quint16>::max();
    constexpr qint64 kMaxInt = std::numeric_limits<int>::max();
    constexpr qint64 kMaxCycles = std::numeric_limits<qint64>::max();
    qint64 udp_port = options.udp_port;
    qint64 tcp_port = options.tcp_port;
    qint64 rate = options.rate_ms;
    qint64 flood = 0;
    qint64 drop_after = options.drop_after_s;
    qint64 gyro_delay = options.gyro_delay_ms;
    qint64 wlan_join = options.wlan_join_ms;
    // Drawn before parsing so runs without --seed differ; generate() yields a 32-bit value, which
    // fits the 0 to quint32 range accepted for --seed, and an explicit --seed replaces it.
    qint64 seed = QRandomGenerator::system()->generate();
    // The && chain stops at the first reader that returns false, so the message names only the
    // first wrong option, with the channel checked first. Channel, addresses, max_cycles and
    // dump_cycles are written straight into the options. drop-after is bounded to kMaxInt / 1000,
    // that is 2147483 seconds, so the value times 1000 still fits an int.
    const bool ok = read_channel(parser, options.channel, error)
                    && read_address(parser, QStringLiteral("device-ip"), options.device_address, error)
                    && read_address(parser, QStringLiteral("program-ip"), options.program_address, error)
                    && read_number(parser, QStringLiteral("udp-port"), 1, kMaxPort, udp_port, error)
                    && read_number(parser, QStringLiteral("tcp-port"), 1, kMaxPort, tcp_port, error)
                    && read_number(parser, QStringLiteral("rate"), 1, kMaxInt, rate, error)
                    && read_number(parser, QStringLiteral("flood"), 1, kMaxCycles, flood, error)
                    && read_number(parser, QStringLiteral("cycles"), 1, kMaxCycles, options.max_cycles, error)
                    && read_number(parser, QStringLiteral("dump"), 1, kMaxCycles, options.dump_cycles, error)
                    && read_number(parser, QStringLiteral("drop-after"), 1, kMaxInt / 1000, drop_after, error)
                    && read_number(parser, QStringLiteral("gyro-delay-ms"), 0, kMaxInt, gyro_delay, error)
                    && read_number(parser, QStringLiteral("wlan-join-ms"), 0, kMaxInt, wlan_join, error)
                    && read_number(parser, QStringLiteral("seed"), 0, std::numeric_limits<quint32>::max(), seed,
                                   error);
    // On failure some fields may already hold new values; the caller marks the result as an error
    // anyway.
    if (!ok)
        return false;
    options.udp_port = quint16(udp_port);
    options.tcp_port = quint16(tcp_port);
    options.rate_ms = int(rate);
    options.drop_after_s = int(drop_after);
    options.seed = quint32(seed);
    options.gyro_delay_ms = int(gyro_delay);
    // Flags are true only when present on the command line.
    options.gyro_error = parser.isSet(QStringLiteral("gyro-error"));
    options.wlan_join_ms = int(wlan_join);
    options.wlan_no_device = parser.isSet(QStringLiteral("wlan-no-device"));
    options.wlan_scan_fail = parser.isSet(QStringLiteral("wlan-scan-fail"));
    options.wlan_never_join = parser.isSet(QStringLiteral("wlan-never-join"));
    options.wlan_depot_in_range = parser.isSet(QStringLiteral("wlan-depot-in-range"));
    // value() of an absent option is an empty string, which leaves the extra network out.
    options.wlan_extra_ssid = parser.value(QStringLiteral("wlan-extra-ssid"));
    options.wlan_extra_key = parser.value(QStringLiteral("wlan-extra-key"));
    // flood starts at 0 and its lower bound is 1, so it is positive exactly when --flood was
    // given. It then overrides --cycles whatever their order: "--cycles 10 --flood 500" ends after
    // 500 cycles sent back to back.
    if (flood > 0) {
        options.flood = true;
        options.max_cycles = flood;
    }
    return true;
}

} // namespace

ParsedOptions parse_options(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Adds -h and --help; the returned option is tested below.
    const QCommandLineOption help = parser.addHelpOption();
    add_options(parser);
    ParsedOptions parsed;
    // parse fails on unknown options or on a value option given without its value; errorText holds
    // the parser's message.
    if (!parser.parse(arguments)) {
        parsed.outcome = ParsedOptions::Outcome::Error;
        parsed.text = parser.errorText();
    } else if (parser.isSet(help)) {
        parsed.outcome = ParsedOptions::Outcome::Help;
        parsed.text = parser.helpText();
    } else if (!parser.positionalArguments().isEmpty()) {
        parsed.outcome = ParsedOptions::Outcome::Error;
        parsed.text = QStringLiteral("Unbekanntes Argument: %1").arg(parser.positionalArguments().constFirst());
    } else if (!read_values(parser, parsed.options, parsed.text)) {
        parsed.outcome = ParsedOptions::Outcome::Error;
    }
    // On success the outcome stays Run and the options hold the parsed values.
    return parsed;
}
