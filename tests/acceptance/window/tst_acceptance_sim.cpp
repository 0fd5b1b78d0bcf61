#include "acceptance/acceptance.h"
#include "acceptance/window/acceptance_pdf.h"
#include "support/sentences.h"
#include "support/simulator_process.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextEdit>

// The acceptance test in the window: refused without a TCP connection, given
// up after 20 s, and run end to end against the simulated device over TCP.
class TestAcceptanceSim : public QObject
{
    Q_OBJECT

private slots:
    void refused_without_tcp();
    void time_out_and_a_late_answer();
    void answer_read_with_new_values_reports_them();
    void end_to_end_over_tcp();
    void saved_report_keeps_its_bytes();
    void report_columns_line_up_on_screen();
};

namespace {

// A report with device texts that fill their columns, and one beyond ASCII.
AcceptanceData report_data()
{
    AcceptanceData d;
    d.date = QStringLiteral("Sonntag, 13. Dezember 2026 10:00:00");
    d.signal = QStringLiteral("-68 dBm");
    d.mode = QStringLiteral("LTE");
    d.connection = QStringLiteral("NOT REGISTERED");
    d.ipsec = QStringLiteral("nicht aktiv");
    d.mip_status = QStringLiteral("Request Tunnel");
    d.mip_device = QStringLiteral("wlan0(Werkstatt)");
    d.satellites = 10;
    d.gps_lat = QStringLiteral("47° 40' 40.8\" N");
    d.gps_lon = QStringLiteral("9° 10' 24.9\" O");
    d.orientation = QStringLiteral("2,3");
    d.ticks = 98.48;
    d.gyro = 7;
    d.bias_gyro = -1;
    d.sensor = QStringLiteral("Status ok");
    d.wlan_ssid = QStringLiteral("Werkstatt \u03a9 Gäste");
    d.wlan_status = QStringLiteral("verbunden");
    d.voltage = 8.1;
    return d;
}

// "Speichern" in the report window, the chooser answered with a fresh
// abnahme.txt: the bytes that were written.
QByteArray saved_report(WindowFixture &w)
{
    const QString saved = QDir::current().filePath(QStringLiteral("abnahme.txt"));
    QFile::remove(saved);
    w.interaction.file_names = {saved};
    probe(*w).ac_window().findChild<QPushButton *>(QStringLiteral("ac_save"))->click();
    QFile file(saved);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// What the report's "Speichern" writes, byte for byte: the columns others
// read stay as they are, whatever the window shows.
void TestAcceptanceSim::saved_report_keeps_its_bytes()
{
    WindowFixture w;
    probe(*w).acceptance().build_acceptance_report(report_data());
    const QByteArray saved = saved_report(w);
    QVERIFY(!saved.isEmpty());
    const QByteArray expected = QStringLiteral(
        "Telvista Abnahmeprotokoll\n"
        "Device: 127.0.0.2\n"
        "Datum: Sonntag, 13. Dezember 2026 10:00:00\n"
        "\n"
        "Modeminformationen\n"
        "Signalstärke:                   -68 dBm                         ok\n"
        "Mode:                           LTE                             ok\n"
        "Verbindung:                     NOT REGISTERED                  fail\n"
        "\n"
        "IPsec Tunnel\n"
        "Status:                         nicht aktiv                     nicht aktiv\n"
        "\n"
        "Mobile IP\n"
        "Status:                         Request Tunnel                  fail\n"
        "Device:                         wlan0(Werkstatt)                fail\n"
        "\n"
        "GPS Informationen\n"
        "Anzahl Satelliten:              10                              ok\n"
        "Koordinaten:                    47° 40' 40.8\" N 9° 10' 24.9\" O  ok\n"
        "\n"
        "Einbaulage\n"
        "Kalibrierte Lage vs Einbaulage: 2,3                             fail\n"
        "\n"
        "Dead Reckoning Kalibrierung\n"
        "Ticks:                          98.48% kalibriert               ok\n"
        "Gyro:                           7% kalibriert                   fail\n"
        "Bias Gyro:                      keine Daten                     fail\n"
        "Sensor:                         Status ok                       ok\n"
        "\n"
        "WLAN\n"
        "SSID:                           Werkstatt ? Gäste               ok\n"
        "Status:                         verbunden                       ok\n"
        "\n"
        "Batteriespannung\n"
        "Status:                         8.1 V                           kritisch\n").toLatin1();
    QCOMPARE(saved, expected);
}

// On screen the verdicts stand one below the other, as in the saved file:
// every row's verdict starts at the same pixel, in a font of fixed pitch,
// and no row is wrapped or cut.
void TestAcceptanceSim::report_columns_line_up_on_screen()
{
    WindowFixture w;
    probe(*w).acceptance().build_acceptance_report(report_data());
    AcceptanceWindow &window = probe(*w).ac_window();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *text = window.findChild<QPlainTextEdit *>(QStringLiteral("ac_text"));
    const QFontMetrics metrics(text->font());
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));

    const QStringList verdicts = {"ok", "fail", "nicht aktiv", "kritisch"};
    QList<int> starts;
    QStringList rows;
    for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (block.blockNumber() < 3 || !line.contains(QLatin1Char(':')))  // the heading, the titles
            continue;
        // The longest verdict the row ends with ("nicht aktiv" before "aktiv").
        qsizetype verdict = -1;
        for (const QString &each : verdicts) {
            if (line.endsWith(each) && (verdict < 0 || line.size() - each.size() < verdict))
                verdict = line.size() - each.size();
        }
        QVERIFY2(verdict > 0, qPrintable(line));
        text->document()->documentLayout()->blockBoundingRect(block);  // lays the block out
        QTextLayout *layout = block.layout();
        QCOMPARE(layout->lineCount(), 1);
        starts << qRound(layout->lineAt(0).cursorToX(int(verdict)));
        rows << line;
    }
    QCOMPARE(rows.size(), 16);
    for (int i = 1; i < starts.size(); ++i)
        QVERIFY2(starts[i] == starts[0], qPrintable(rows[i] + QStringLiteral(" at x %1, not %2").arg(starts[i]).arg(starts[0])));
    QCOMPARE(text->horizontalScrollBar()->maximum(), 0);
    // What the window gives back to be saved is still the report itself.
    QCOMPARE(window.report(), acceptance_report(report_data(), QStringLiteral("127.0.0.2"), true, {}).join('\n'));
}

void TestAcceptanceSim::refused_without_tcp()
{
    WindowFixture w;
    form(*w).actionAbnahmetest->trigger();
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Abnahmetest"));
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Der Abnahmetest kann nicht durchgeführt werden\n"
                                                            "Keine Verbindung zum Vantabox vorhanden."));
    QVERIFY(!probe(*w).ac_timer().isActive());
}

// No answer in 20 s: the box says so (without waiting for the user); an
// answer that comes later still brings the report.
void TestAcceptanceSim::time_out_and_a_late_answer()
{
    // A device that takes the connection and never answers.
    QTcpServer device;
    QVERIFY(device.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    WindowFixture w(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(device.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(probe(*w).link().command_path_open(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), kWaitMs);
    QTcpSocket *const peer = device.nextPendingConnection();
    for (const char *body : {"$GPTXT,MCNTI,26201,LTE,B20", "$GPTXT,MGSTA,-70,0,38"})
        dispatch_sentence(*w, with_checksum(QLatin1String(body)));
    form(*w).actionAbnahmetest->trigger();
    QCOMPARE(w.interaction.messages.size(), 0);
    QVERIFY(probe(*w).ac_timer().isActive());
    QCOMPARE(probe(*w).ac_timer().interval(), 20000);
    QByteArray asked;
    QTRY_VERIFY_WITH_TIMEOUT((asked += peer->readAll()).contains("SHELL: orientation"), kWaitMs);
    QMetaObject::invokeMethod(&probe(*w).ac_timer(), "timeout");
    QCOMPARE(w.interaction.messages.size(), 1);
    QVERIFY(!w.interaction.messages[0].blocking);
    QVERIFY(!probe(*w).ac_window().isVisible());

    const QDateTime before = QDateTime::currentDateTime();
    dispatch_sentence(*w, with_checksum(QStringLiteral("$GPTXT,SHELL,orientation,2,2")));
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(probe(*w).ac_window().isVisible());
    const QString report = probe(*w).ac_window().report();
    QVERIFY(report.contains(QStringLiteral("Kalibrierte Lage vs Einbaulage:\t2,2\tok")));
    // The date of the answer, in German.
    const QString date = report.section(QLatin1Char('\n'), 2, 2);
    QVERIFY2(date == QStringLiteral("Datum: ") + acceptance_date(before)
                 || date == QStringLiteral("Datum: ") + acceptance_date(after),
             qPrintable(date));
}

// The window shows the values of one read when the read is done; the answer
// that brings the report may come in the same read as new values, and the
// report holds those.
void TestAcceptanceSim::answer_read_with_new_values_reports_them()
{
    QTcpServer device;
    QVERIFY(device.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    WindowFixture w(QStringLiteral("data_input = tcp\ntcp_port = %1\n").arg(device.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(probe(*w).link().command_path_open(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingConnections(), kWaitMs);
    QTcpSocket *const peer = device.nextPendingConnection();
    for (const char *body : {"$GPTXT,MCNTI,26201,LTE,B20", "$GPTXT,MGSTA,-70,0,38"})
        dispatch_sentence(*w, with_checksum(QLatin1String(body)));
    form(*w).actionAbnahmetest->trigger();
    QByteArray asked;
    QTRY_VERIFY_WITH_TIMEOUT((asked += peer->readAll()).contains("SHELL: orientation"), kWaitMs);

    peer->write((with_checksum(QStringLiteral("$GPTXT,MGSTA,-61,0,38")) + QStringLiteral("\r\n")
                 + with_checksum(QStringLiteral("$GPTXT,SHELL,orientation,2,2")) + QStringLiteral("\r\n"))
                    .toLatin1());
    QTRY_VERIFY_WITH_TIMEOUT(probe(*w).ac_window().isVisible(), kWaitMs);
    const QString report = probe(*w).ac_window().report();
    QVERIFY2(report.contains(QStringLiteral("-61 dBm")), qPrintable(report));
    QCOMPARE(form(*w).label_rx->text(), QStringLiteral("-61 dBm"));
}

void TestAcceptanceSim::end_to_end_over_tcp()
{
    SimulatorProcess device;
    QVERIFY(device.start(QStringLiteral("tcp")));
    WindowFixture w(device.program_config(QStringLiteral("tcp")));
    // The trip has weak spots (a tunnel, a GPS outage): try until the test
    // is not refused.
    bool started = false;
    for (int attempt = 0; attempt < 40 && !started; ++attempt) {
        QTest::qWait(250);
        w.interaction.messages.clear();
        form(*w).actionAbnahmetest->trigger();
        started = w.interaction.messages.isEmpty();
    }
    QVERIFY(started);
    QTRY_VERIFY_WITH_TIMEOUT(probe(*w).ac_window().isVisible(), kWaitMs);
    QVERIFY(!probe(*w).ac_timer().isActive());
    const QString report = probe(*w).ac_window().report();
    QVERIFY(report.startsWith(QStringLiteral("Telvista Abnahmeprotokoll\nDevice: 127.0.0.2\nDatum: ")));
    QVERIFY(report.contains(QStringLiteral("Kalibrierte Lage vs Einbaulage:\t2,2\tok")));
    // On its normal trip the device passes: the modem reports itself
    // registered, and no row fails or is critical.
    QVERIFY2(report.contains(QStringLiteral("Verbindung:\t\tREGISTERED\t\tok")), qPrintable(report));
    QString named, date;
    QStringList not_passed;
    for (const AcceptanceRow &row : acceptance_rows(probe(*w).ac_window().paragraphs(), &named, &date)) {
        if (!row.heading && row.verdict != QLatin1String("ok") && row.verdict != QLatin1String("nicht aktiv"))
            not_passed << row.label + QLatin1Char(' ') + row.value + QLatin1Char(' ') + row.verdict;
    }
    QVERIFY2(not_passed.isEmpty(), qPrintable(not_passed.join(QStringLiteral("; "))));

    const QByteArray saved = saved_report(w);
    QVERIFY(!saved.isEmpty());
    const QList<QByteArray> lines = saved.split('\n');
    QCOMPARE(lines.value(0), QByteArray("Telvista Abnahmeprotokoll"));
    QCOMPARE(lines.value(4), QByteArray("Modeminformationen"));
    QVERIFY(lines.value(5).startsWith(QStringLiteral("Signalstärke:").leftJustified(32).toLatin1()));
    QCOMPARE(w.interaction.chooser_titles, QStringList{"Inhalt speichern"});

    // A cancelled file choice writes nothing and says so.
    w.interaction.messages.clear();
    probe(*w).ac_window().findChild<QPushButton *>(QStringLiteral("ac_save"))->click();
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Keine Datei erstellt"));
    QVERIFY(probe(*w).debug_text().toPlainText().contains(QStringLiteral("Inhalt wurde nicht gespeichert")));

    const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (!folder.isEmpty())
        QVERIFY(probe(*w).ac_window().grab().save(QDir(folder).filePath(QStringLiteral("acceptance_report.png"))));
}

TELVISTA_TEST_MAIN(TestAcceptanceSim)
#include "tst_acceptance_sim.moc"
