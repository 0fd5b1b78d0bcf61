/*
 * Data-driven Qt Test cases for the window-free acceptance functions. Each case starts from a
 * fixture that passes, changes one item, and checks the one result that item decides:
 * acceptance_refusal's text, a report line's last tab-separated field, the fixed-width bytes of
 * acceptance_columns, or acceptance_date's German text. No application object is created, since
 * nothing here needs widgets.
 */
#include "acceptance/acceptance.h"

#include <QtTest>

// The acceptance test without a window: when it may start, the verdict on
// each item, and the file in columns.
class TestAcceptance : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void shown_numbers();
    void verdicts_data();
    void verdicts();
    void report_without_dead_reckoning();
    void column_file();
    void column_file_with_a_missing_verdict();
    void date_in_german_data();
    void date_in_german();
};

namespace {

// Passes every start check: the "all good" row expects no refusal from it, and each other row
// spoils one field.
AcceptanceStart good_start()
{
    AcceptanceStart start;
    start.tcp_connected = true;
    start.mode = QStringLiteral("HSPA+");
    start.signal = QStringLiteral("-75 dBm");
    start.satellites = QStringLiteral("7");
    start.latitude = QStringLiteral("47° 40' 40.8\" N");
    return start;
}

// Report data that no check fails: column_file shows every verdict as ok except the two WLAN rows,
// which are inactive and read "nicht aktiv".
AcceptanceData full_data()
{
    AcceptanceData d;
    d.date = QStringLiteral("So. Dez. 13 10:00:00 2026");
    d.signal = QStringLiteral("-68 dBm");
    d.mode = QStringLiteral("LTE");
    d.connection = QStringLiteral("Registered");
    d.ipsec = QStringLiteral("verbunden");
    d.mip_status = QStringLiteral("Connected");
    d.mip_device = QStringLiteral("wwan0");
    d.satellites = 10;
    d.gps_lat = QStringLiteral("47° 40' 40.8\" N");
    d.gps_lon = QStringLiteral("9° 10' 24.9\" O");
    d.orientation = QStringLiteral("2,2");
    d.ticks = 98.48;
    d.gyro = 97;
    d.bias_gyro = 95.5;
    d.sensor = QStringLiteral("Status ok");
    d.wlan_ssid = QStringLiteral("keine Verbindung");
    d.wlan_status = QStringLiteral("inaktiv");
    d.voltage = 13.9;
    return d;
}

// The first line of every refusal; the reason follows on the next line.
const QString kRefused = QStringLiteral("Der Abnahmetest kann nicht durchgeführt werden\n");

// The verdict at the end of the report line that starts with `label`, the
// `nth` such line.
QString verdict(const QStringList &report, const QString &label, int nth = 0)
{
    // nth-- compares before it counts down, so nth 0 takes the first matching line and nth 3 skips
    // three. In column_file's report "Status:" starts the IPsec, mobile IP, WLAN and battery
    // lines, so nth 3 picks the battery's.
    for (const QString &line : report) {
        if (line.startsWith(label) && nth-- == 0)
            return line.section(QLatin1Char('\t'), -1);
    }
    // A text that no verdict has, so a missing line fails the comparison and shows why.
    return QStringLiteral("<none>");
}

} // namespace

void TestAcceptance::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");

    // An empty change leaves the good start untouched, and the empty refusal column then asks for
    // an empty result.
    QTest::newRow("all good") << "" << "" << "";
    QTest::newRow("no tcp") << "tcp" << "" << "Keine Verbindung zum Vantabox vorhanden.";
    QTest::newRow("GPRS") << "mode" << "GPRS" << "Die Datenverbindung ist ungenügend";
    QTest::newRow("EDGE") << "mode" << "EDGE" << "Die Datenverbindung ist ungenügend";
    QTest::newRow("no mode") << "mode" << "" << "Die Datenverbindung ist ungenügend";
    QTest::newRow("unknown mode") << "mode" << "unbekannt" << "Die Datenverbindung ist ungenügend";
    QTest::newRow("-85 dBm") << "signal" << "-85 dBm" << "Die Signalstärke ist ungenügend";
    // The signal limit lies between these two: -80 dBm is still accepted while -85 dBm is refused.
    QTest::newRow("-80 dBm is enough") << "signal" << "-80 dBm" << "";
    QTest::newRow("0 dBm") << "signal" << "0 dBm" << "Die Signalstärke ist ungenügend";
    // A level that is no number is refused like a weak one.
    QTest::newRow("no level") << "signal" << "keine Daten" << "Die Signalstärke ist ungenügend";
    QTest::newRow("satellites, no position") << "latitude" << "keine Daten" << "Der GPS-Empfang ist ungenügend";
    // For this row refusals() also sets the latitude to "keine Daten", so it shows that a static
    // position lets even missing coordinates pass.
    QTest::newRow("static position skips the GPS check") << "satellites" << "statische Position" << "";
}

void TestAcceptance::refusals()
{
    QFETCH(QString, change);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    AcceptanceStart start = good_start();
    // Only the field that the change column names is set; "tcp" needs no value.
    if (change == QLatin1String("tcp"))
        start.tcp_connected = false;
    else if (change == QLatin1String("mode"))
        start.mode = value;
    else if (change == QLatin1String("signal"))
        start.signal = value;
    else if (change == QLatin1String("latitude"))
        start.latitude = value;
    else if (change == QLatin1String("satellites")) {
        start.satellites = value;
        start.latitude = QStringLiteral("keine Daten");
    }
    // An empty refusal column expects an empty string; any other reason comes after the common
    // first line.
    QCOMPARE(acceptance_refusal(start), refusal.isEmpty() ? QString() : kRefused + refusal);
}

void TestAcceptance::shown_numbers()
{
    // The parsers read a displayed text back to its number and return -1 for a text that holds
    // none, the same marker the report data uses for a missing value.
    QCOMPARE(shown_percent(QStringLiteral("98.48%")), 98.48);
    QCOMPARE(shown_percent(QStringLiteral("keine Daten")), -1.0);
    QCOMPARE(shown_voltage(QStringLiteral("12.3 V")), 12.3);
    QCOMPARE(shown_voltage(QStringLiteral("keine Daten")), -1.0);
    QCOMPARE(shown_count(QStringLiteral("7")), 7);
    QCOMPARE(shown_count(QStringLiteral("statische Position")), -1);
}

void TestAcceptance::verdicts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("verdict");

    // A label with "#n" names the nth line with that label, counted from 0, for labels that
    // several sections share.
    QTest::newRow("signal") << "signal" << "-68 dBm" << "Signalstärke:" << "ok";
    QTest::newRow("no signal") << "signal" << "keine Daten" << "Signalstärke:" << "fail";
    QTest::newRow("mode unknown") << "mode" << "unbekannt" << "Mode:" << "fail";
    // The registration words pass: "registering" is ok like the fixture's "Registered", while
    // "CONNECTED" fails like the deregistered states.
    QTest::newRow("registering") << "connection" << "registering" << "Verbindung:" << "ok";
    QTest::newRow("deregistered") << "connection" << "DEREGISTERED" << "Verbindung:" << "fail";
    QTest::newRow("not registered") << "connection" << "NOT REGISTERED" << "Verbindung:" << "fail";
    QTest::newRow("connected") << "connection" << "CONNECTED" << "Verbindung:" << "fail";
    QTest::newRow("ipsec down") << "ipsec" << "keine Verbindung" << "Status:" << "fail";
    // An inactive tunnel is rated "nicht aktiv", not fail.
    QTest::newRow("ipsec not active") << "ipsec" << "nicht aktiv" << "Status:" << "nicht aktiv";
    QTest::newRow("mobile ip requesting") << "mip_status" << "Request Tunnel" << "Status:#1" << "fail";
    // The tunnel's status also decides the device line: both fail while the tunnel is being
    // requested.
    QTest::newRow("mobile ip device follows") << "mip_status" << "Request Tunnel" << "Device:" << "fail";
    QTest::newRow("no satellites") << "satellites" << "-1" << "Anzahl Satelliten:" << "fail";
    QTest::newRow("no position") << "gps_lat" << "keine Daten" << "Koordinaten:" << "fail";
    // The pair 12 and 12 passes and 12 and 7 fails; the fixture's 2 and 2 passes as well.
    QTest::newRow("orientation 12 and 12") << "orientation" << "12,12" << "Kalibrierte Lage" << "ok";
    QTest::newRow("orientation 12 and 7") << "orientation" << "12,7" << "Kalibrierte Lage" << "fail";
    // With no limits given, 50 percent is still ok and 49.9 already fails.
    QTest::newRow("ticks 50") << "ticks" << "50" << "Ticks:" << "ok";
    QTest::newRow("ticks 49.9") << "ticks" << "49.9" << "Ticks:" << "fail";
    QTest::newRow("no ticks") << "ticks" << "-1" << "Ticks:" << "fail";
    QTest::newRow("sensor fault") << "sensor" << "gyro" << "Sensor:" << "fail";
    // An inactive WLAN rates both of its lines "nicht aktiv"; an unknown status fails.
    QTest::newRow("wlan inactive") << "wlan_status" << "inaktiv" << "SSID:" << "nicht aktiv";
    QTest::newRow("wlan unknown") << "wlan_status" << "unbekannt" << "Status:#2" << "fail";
    QTest::newRow("wlan connected") << "wlan_status" << "verbunden" << "SSID:" << "ok";
    // With no limits given, 8.5 V is ok and 8.4 V only critical; a missing voltage fails.
    QTest::newRow("8.5 V") << "voltage" << "8.5" << "Status:#3" << "ok";
    QTest::newRow("8.4 V") << "voltage" << "8.4" << "Status:#3" << "kritisch";
    QTest::newRow("no voltage") << "voltage" << "-1" << "Status:#3" << "fail";
}

void TestAcceptance::verdicts()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, verdict);
    AcceptanceData d = full_data();
    if (field == QLatin1String("signal")) d.signal = value;
    if (field == QLatin1String("mode")) d.mode = value;
    if (field == QLatin1String("connection")) d.connection = value;
    if (field == QLatin1String("ipsec")) d.ipsec = value;
    if (field == QLatin1String("mip_status")) d.mip_status = value;
    // Counts and percentages are numbers in the data, so the text column is converted, and "-1"
    // becomes the missing-value marker.
    if (field == QLatin1String("satellites")) d.satellites = value.toInt();
    if (field == QLatin1String("gps_lat")) d.gps_lat = value;
    if (field == QLatin1String("orientation")) d.orientation = value;
    if (field == QLatin1String("ticks")) d.ticks = value.toDouble();
    if (field == QLatin1String("sensor")) d.sensor = value;
    if (field == QLatin1String("wlan_status")) d.wlan_status = value;
    if (field == QLatin1String("voltage")) d.voltage = value.toDouble();
    // Dead reckoning is on and the limits are left empty, as in every case here.
    const QStringList report = acceptance_report(d, QStringLiteral("127.0.0.2"), true, {});
    // "Status:#3" becomes the label "Status:" with nth 3; a label without '#' keeps nth 0 and,
    // through section(…, 0, 0), stays whole.
    const int nth = label.contains(QLatin1Char('#')) ? label.section(QLatin1Char('#'), 1).toInt() : 0;
    QCOMPARE(::verdict(report, label.section(QLatin1Char('#'), 0, 0), nth), verdict);
    if (field == QLatin1String("ticks") && value == QLatin1String("-1"))
        QVERIFY(report.contains(QStringLiteral("Ticks:\t\tkeine Daten\t\tfail")));
    if (field == QLatin1String("voltage") && value == QLatin1String("-1"))
        QCOMPARE(report.last(), QStringLiteral("Status:\t\tkeine Daten V\t\tfail"));
}

void TestAcceptance::report_without_dead_reckoning()
{
    const QStringList report = acceptance_report(full_data(), QStringLiteral("127.0.0.2"), false, {});
    // The first element holds the three header lines joined by newlines, so elements are
    // paragraphs, not single lines.
    QCOMPARE(report.first(),
             QStringLiteral("Telvista Abnahmeprotokoll\nDevice: 127.0.0.2\nDatum: So. Dez. 13 10:00:00 2026"));
    // The dead reckoning heading is absent, while the orientation and sensor lines stay, with a
    // "kein Dead Reckoning" value rated inactive.
    QVERIFY(!report.contains(QStringLiteral("\nDead Reckoning Kalibrierung")));
    QVERIFY(report.contains(QStringLiteral("Kalibrierte Lage vs Einbaulage:\t\tkein Dead Reckoning\tnicht aktiv")));
    QVERIFY(report.contains(QStringLiteral("Sensor:\t\tkein Dead Reckoning\tnicht aktiv")));
    // The element count pins that no line is added or dropped.
    QCOMPARE(report.size(), 24);
}

void TestAcceptance::column_file()
{
    // Joined into one text, as acceptance_columns takes it, which splits it again.
    const QString report = acceptance_report(full_data(), QStringLiteral("127.0.0.2"), true, {}).join(QLatin1Char('\n'));
    // Each label is padded to 32 characters and each value to 32 more, so every verdict starts at
    // character 64; latitude and longitude share one value, and the expected bytes are Latin-1.
    const QByteArray expected = QStringLiteral(
        "Telvista Abnahmeprotokoll\n"
        "Device: 127.0.0.2\n"
        "Datum: So. Dez. 13 10:00:00 2026\n"
        "\n"
        "Modeminformationen\n"
        "Signalstärke:                   -68 dBm                         ok\n"
        "Mode:                           LTE                             ok\n"
        "Verbindung:                     Registered                      ok\n"
        "\n"
        "IPsec Tunnel\n"
        "Status:                         verbunden                       ok\n"
        "\n"
        "Mobile IP\n"
        "Status:                         Connected                       ok\n"
        "Device:                         wwan0                           ok\n"
        "\n"
        "GPS Informationen\n"
        "Anzahl Satelliten:              10                              ok\n"
        "Koordinaten:                    47° 40' 40.8\" N 9° 10' 24.9\" O  ok\n"
        "\n"
        "Einbaulage\n"
        "Kalibrierte Lage vs Einbaulage: 2,2                             ok\n"
        "\n"
        "Dead Reckoning Kalibrierung\n"
        "Ticks:                          98.48% kalibriert               ok\n"
        "Gyro:                           97% kalibriert                  ok\n"
        "Bias Gyro:                      95.5% kalibriert                ok\n"
        "Sensor:                         Status ok                       ok\n"
        "\n"
        "WLAN\n"
        "SSID:                           keine Verbindung                nicht aktiv\n"
        "Status:                         inaktiv                         nicht aktiv\n"
        "\n"
        "Batteriespannung\n"
        "Status:                         13.9 V                          ok\n").toLatin1();
    // The result is bytes, so the comparison also checks the encoding.
    QCOMPARE(acceptance_columns(report), expected);
}

void TestAcceptance::column_file_with_a_missing_verdict()
{
    // A row with a label and a value but no verdict field turns the whole result into an error
    // text instead of columns.
    QCOMPARE(acceptance_columns(QStringLiteral("T\nDevice: x\nDatum: y\nTitel\nLabel:\tWert")),
             QByteArray("Fehler beim speichern des Abnahmeprotokolls"));
}

void TestAcceptance::date_in_german_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("shown");

    // The first row's month name has an umlaut; the second has a two-digit day and an afternoon
    // hour kept in 24-hour form.
    QTest::newRow("umlaut in the month") << QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7))
                                         << QStringLiteral("Sonntag, 1. März 2026, 09:05:07 Uhr");
    QTest::newRow("afternoon, two-digit day") << QDateTime(QDate(2026, 12, 16), QTime(17, 45, 0))
                                              << QStringLiteral("Mittwoch, 16. Dezember 2026, 17:45:00 Uhr");
}

// The date line says the date as a German reader writes it, in characters
// the file's Latin-1 holds.
void TestAcceptance::date_in_german()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, shown);
    QCOMPARE(acceptance_date(at), shown);
    // A character outside Latin-1 would not survive the round trip, so equality shows that the
    // whole line fits.
    QCOMPARE(QString::fromLatin1(shown.toLatin1()), shown);
}

QTEST_APPLESS_MAIN(TestAcceptance)
#include "tst_acceptance.moc"
