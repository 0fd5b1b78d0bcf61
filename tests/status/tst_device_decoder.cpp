/*
 * Tests DeviceDecoder on its own, with no window. Each test feeds checksummed sentences through
 * decode_line and then checks three things: the Changes bits returned, the DeviceState left behind
 * and the data-file lines built from that state. One test checks that the family list
 * kSentenceFamilies, the decoder's row names, the TCP framer, the receive log and the decoder all
 * agree on the same sentence types. A type added to one stage but not another therefore fails
 * here. Other tests cover rejected positions with their debug callback, and reset_display, which
 * clears shown values but keeps the data file and network.switch_pending.
 */
#include "files/data_file.h"
#include "link/framing.h"
#include "link/receive_log.h"
#include "status/device_decoder.h"
#include "status/sentence_families.h"
#include "status/sentence_table.h"
#include "support/sentences.h"

#include <QDateTime>
#include <QTest>

// The decoder without a window: what each sentence changes, the state a
// receive log leaves, and the one list of families every stage keeps.
class TestDeviceDecoder : public QObject
{
    Q_OBJECT

private slots:
    void every_family_passes_every_stage();
    void changes_data();
    void changes();
    void receive_log_gives_what_the_window_shows();
    void data_file_written_from_the_state();
    void impossible_positions_are_no_fix();
    void reset_keeps_the_data_file_and_the_timers();
};

void TestDeviceDecoder::every_family_passes_every_stage()
{
    DeviceDecoder decoder;
    QSet<QString> row_types;
    // Each row name begins with its sentence type before the first comma, and section(',', 0, 0)
    // takes that part. Sets drop duplicates, so the comparison proves that the same types appear
    // on both sides, not that the counts match.
    for (const QString &row : decoder.row_names())
        row_types.insert(row.section(QLatin1Char(','), 0, 0));
    QSet<QString> families;
    for (const SentenceFamily &family : kSentenceFamilies)
        families.insert(family.type);
    // Every row names a family, and every family has a row.
    QCOMPARE(row_types, families);

    for (const SentenceFamily &family : kSentenceFamilies) {
        // Each family's type plus nine filler fields stands in for that family in every stage.
        // with_checksum appends the checksum, which the framer needs in order to accept the line.
        const QString line = with_checksum(QString(family.type) + QStringLiteral(",X,1,2,3,4,5,6,7,8,9"));
        QStringList taken;
        // A fresh buffer for each family keeps leftover bytes from one line from joining the next.
        QString buffer;
        frame_tcp_text(buffer, (line + QStringLiteral("\r\n")).toLatin1(),
                       [&](const QString &accepted, bool) { taken << accepted; });
        // The framer must hand the line back unchanged and exactly once.
        QCOMPARE(taken, QStringList{line});
        // An empty log entry means not logged, so isEmpty() must differ from family.logged. Logged
        // families give an entry and the others give none.
        QVERIFY2(receive_log_entry(QDateTime::currentDateTime(), line).isEmpty() != family.logged, qPrintable(line));
        QVERIFY2(decoder.decode_line(line).known, qPrintable(line));
    }
    // And nothing else.
    const QString other = with_checksum(QStringLiteral("$GPRMC,1,2,3"));
    QString buffer;
    int taken = 0;
    frame_tcp_text(buffer, (other + QStringLiteral("\r\n")).toLatin1(), [&](const QString &, bool) { ++taken; });
    QCOMPARE(taken, 0);
    QVERIFY(receive_log_entry(QDateTime::currentDateTime(), other).isEmpty());
    QVERIFY(!decoder.decode_line(other).known);
}

void TestDeviceDecoder::changes_data()
{
    // Each row pairs a sentence, checksummed later in changes(), with the exact Changes bits that
    // decode_line must return.
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("changes");

    // c turns a combination of flags into the plain int that the column holds, so rows can be
    // compared with QCOMPARE.
    const auto c = [](Changes changes) { return int(changes.toInt()); };
    QTest::newRow("level") << "$GPTXT,MGSTA,-71,x,41" << c(Change::SignalText | Change::SignalLevel | Change::Temperature);
    // A level field that is no number still changes the signal text, but not the level and not the
    // temperature.
    QTest::newRow("level no number") << "$GPTXT,MGSTA,abc" << c(Change::SignalText);
    QTest::newRow("level 0") << "$GPTXT,MGSTA,0" << 0;
    // Voltage comes with Analog only because this sentence has the sixth field, 700.
    QTest::newRow("voltage") << "$GPTXT,ADCA,12345,x,x,700" << c(Change::Voltage | Change::Analog);
    QTest::newRow("connection") << "$GPTXT,MGSTC,REGISTERED" << c(Change::Connection);
    QTest::newRow("mode") << "$GPTXT,MCNTI,x,LTE" << c(Change::Mode);
    QTest::newRow("traffic") << "$GPTXT,INTT,x,10,20" << c(Change::Traffic);
    QTest::newRow("roaming") << "$GPTXT,ROAMING,enabled,home,26201" << c(Change::Roaming);
    QTest::newRow("mobile ip and ipsec") << "$GPTXT,MIP,ppp0,Connected,x,x,x,up" << c(Change::MobileIp | Change::Ipsec);
    // Empty brackets after the device name give a known line with no change at all.
    QTest::newRow("mobile ip ()") << "$GPTXT,MIP,wlan0(),Connected" << 0;
    QTest::newRow("fix") << "$GPGGA,1,4807.038,N,01131.000,E,1,08,0.9,545.4,M" << c(Change::Position | Change::Fix);
    // A fix quality of 0 still gives Position, but never Fix.
    QTest::newRow("no fix") << "$GPGGA,1,,,,,0,00" << c(Change::Position);
    // VTG shows nothing, so it returns 0. Its speed and course still reach the data file, as
    // data_file_written_from_the_state checks.
    QTest::newRow("course") << "$GPVTG,54.7,T,,M,5.5,N,10.2,K" << 0;
    QTest::newRow("static position") << "$GPTXT,GGASTAT,47.1,8.5" << c(Change::Position);
    QTest::newRow("inputs") << "$GPTXT,IO,0,x,1,0,500" << c(Change::Inputs);
    QTest::newRow("gpio reply") << "$GPTXT,MXCTL,1,x,x,0,1" << c(Change::Inputs);
    QTest::newRow("control answer") << "$GPTXT,MXCTL,Dead Reckoning enabled" << c(Change::DrAnswer);
    QTest::newRow("ekf report") << "$GPTXT,EKF,Status ok" << c(Change::DrReport);
    QTest::newRow("wlan answer") << "$GPTXT,SHELL,WLAN,ok,more" << c(Change::WlanAnswer);
    QTest::newRow("gyro answer") << "$GPTXT,SHELL,GYRO,saved" << c(Change::GyroAnswer);
    QTest::newRow("orientation") << "$GPTXT,SHELL,orientation,1,2" << c(Change::Orientation);
    QTest::newRow("wlan connection") << "$GPTXT,WLANCON,Depot,connected" << c(Change::WlanConnection);
    QTest::newRow("dhcp") << "$GPTXT,DHCPCON,bound" << c(Change::WlanDhcp);
    QTest::newRow("scan row") << "$GPTXT,CONT,more" << c(Change::ScanRow);
}

void TestDeviceDecoder::changes()
{
    QFETCH(QString, sentence);
    QFETCH(int, changes);
    DeviceDecoder decoder;
    const Decoded decoded = decoder.decode_line(with_checksum(sentence));
    // Every row must be known, so a 0 in the table means a recognised line that leaves the display
    // alone, not a rejected one.
    QVERIFY(decoded.known);
    QCOMPARE(int(decoded.changes.toInt()), changes);
}

// A receive log read through the decoder alone: the state holds what the
// window would show.
void TestDeviceDecoder::receive_log_gives_what_the_window_shows()
{
    const QStringList log = {
        "13.12.2026 10:00:00 $GPGGA,100000,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,",
        "13.12.2026 10:00:00 $GPTXT,MGSTA,-71 dBm,x,41",
        "13.12.2026 10:00:00 $GPTXT,MGSTC,REGISTERED",
        "13.12.2026 10:00:00 $GPTXT,MCNTI,x,WCDMA",
        "13.12.2026 10:00:00 $GPTXT,ADCA,12345",
        "13.12.2026 10:00:00 $GPTXT,ROAMING,enabled,home,22801",
        "13.12.2026 10:00:00 $GPTXT,MIP,ppp0,Connected,x,x,x,up",
        "13.12.2026 10:00:01 $GPTXT,INTT,x,1000,2000",
        "13.12.2026 10:00:02 $GPTXT,INTT,x,1500,2600",
    };
    DeviceDecoder decoder;
    for (const QString &entry : log)
        decoder.decode_line(with_checksum(entry.mid(20)));
    const DeviceState &state = decoder.state();
    // The level field "-71 dBm" is shown as it stands, while the history keeps only the number
    // -71.
    QCOMPARE(state.signal.shown, QStringLiteral("-71 dBm"));
    QCOMPARE(state.signal.history, QList<int>{-71});
    QCOMPARE(state.modem.temperature, QStringLiteral("41 °C"));
    QCOMPARE(state.network.connection_shown, QStringLiteral("REGISTERED"));
    // The mode word WCDMA is shown as UMTS.
    QCOMPARE(state.network.mode, QStringLiteral("UMTS"));
    // ADCA 12345 is shown as 12.3 V, one decimal of 12345 / 1000.
    QCOMPARE(state.modem.voltage, QStringLiteral("12.3 V"));
    // The home operator code from the ROAMING report is shown as a quoted operator name, not as
    // the code.
    QCOMPARE(state.network.network, QStringLiteral("\"Swisscom\""));
    QCOMPARE(state.network.roaming_text, QStringLiteral("ein"));
    QCOMPARE(state.modem.mobile_ip_status, QStringLiteral("Connected"));
    QCOMPARE(state.modem.ipsec, QStringLiteral("verbunden"));
    // The first INTT report only sets the baseline. The second shows the differences: 1500 - 1000
    // = 500 sent and 2600 - 2000 = 600 received.
    QCOMPARE(state.modem.traffic, QStringLiteral("500 / 600 Bytes"));
    QCOMPARE(state.gps.satellites_shown, QStringLiteral("8"));
    // 4807.0380 means 48° and 7.038 minutes. 0.038 minutes is 2.28 seconds, shown as 2.3.
    QCOMPARE(state.gps.latitude_shown, QStringLiteral("48° 07' 2.3\" N"));
    QCOMPARE(state.gps.fix_quality, 1);
    QCOMPARE(state.gps.satellites, 8);
    QCOMPARE(state.gps.hdop, QStringLiteral("0.9"));
    QCOMPARE(state.gps.altitude, QStringLiteral("545.4"));
    // In decimal degrees this is 48 + 7.038 / 60 = 48.1173.
    QVERIFY(qAbs(state.gps.latitude - 48.1173) < 1e-6);
    // The longitude 01131.0000 gives 11 + 31 / 60 = 11.51666...
    QVERIFY(qAbs(state.gps.longitude - 11.516666) < 1e-6);
}

void TestDeviceDecoder::data_file_written_from_the_state()
{
    DeviceDecoder decoder;
    decoder.decode_line(with_checksum("$GPTXT,MGSTA,-71,x,41"));
    decoder.decode_line(with_checksum("$GPVTG,54.7,T,,M,5.5,N,10.2,K"));
    // df_file_content builds the file bytes from the state's data-file lines. Splitting at '\n'
    // leaves an empty last element after the final newline.
    const QStringList lines = QString::fromLocal8Bit(df_file_content(decoder.state().data_file)).split('\n');
    // A header, an empty line, one line per entry and the last line end.
    QCOMPARE(lines.size(), 2 + kDfLineCount + 1);
    for (int i = 0; i < kDfLineCount; ++i) {
        const QString &line = lines.at(2 + i);
        // Each key is padded with zeros to 24 characters, for example "signal" plus 18 zeros, so
        // '=' sits at index 24. The test also rejects a line that starts with '0' or holds
        // "(nil)".
        QVERIFY2(line.indexOf('=') == 24 && !line.startsWith('0') && !line.contains("(nil)"), qPrintable(line));
    }
    QVERIFY(lines.contains(QStringLiteral("signal000000000000000000=-71")));
    // VTG returned no change, yet its speed in km/h (10.2, from the field before K) and its course
    // 54.7 are written.
    QVERIFY(lines.contains(QStringLiteral("gps_speed000000000000000=10.2")));
    QVERIFY(lines.contains(QStringLiteral("gps_direction00000000000=54.7")));
}

// A position off the earth is neither shown nor written nor a fix for a
// recording; the debug window names the first and then counts by tens.
void TestDeviceDecoder::impossible_positions_are_no_fix()
{
    QStringList reported;
    // The constructor takes a callback for debug text, and reported collects each call in order.
    DeviceDecoder decoder([&reported](const QString &text) { reported << text; });
    // df returns what follows '=' in the chosen data-file line.
    const auto df = [&decoder](DfLine line) { return decoder.state().data_file.at(int(line)).section('=', 1); };
    Decoded decoded = decoder.decode_line(with_checksum("$GPGGA,1,4807.038,N,01131.000,E,1,08,0.9,545.4,M"));
    QVERIFY(decoded.changes & Change::Fix);
    // A valid fix writes the latitude as the raw field plus its hemisphere.
    QCOMPARE(df(DfLine::latitude), QStringLiteral("4807.038,N"));

    // Each line breaks the position in its own way: nan, inf, minutes of 99.9999, hemisphere X, a
    // 300-digit longitude, exactly 60 minutes, and a missing longitude.
    const QStringList impossible = {
        "$GPGGA,1,nan00.0,N,01131.000,E,1,08", "$GPGGA,1,inf00.0,N,01131.000,E,1,08",
        "$GPGGA,1,9999.9999,N,01131.000,E,1,08", "$GPGGA,1,4807.038,X,01131.000,E,1,08",
        "$GPGGA,1,4807.038,N," + QString(300, '9') + ",E,1,08", "$GPGGA,1,4807.038,N,01160.000,E,1,08",
        "$GPGGA,1,4807.038,N,,,1,08",
    };
    // Ten decodes cycle through the seven lines, so the first three come twice. Every decode must
    // stay known, set no Fix, show no position and blank both data-file entries.
    for (int i = 0; i < 10; ++i) {
        decoded = decoder.decode_line(with_checksum(impossible.at(i % impossible.size())));
        QVERIFY(decoded.known);
        QVERIFY(!(decoded.changes & Change::Fix));
        QCOMPARE(decoder.state().gps.latitude_shown, QStringLiteral("keine Daten"));
        QCOMPARE(decoder.state().gps.latitude, 0.0);
        QCOMPARE(decoder.state().gps.longitude, 0.0);
        QCOMPARE(df(DfLine::latitude), QString());
        QCOMPARE(df(DfLine::longitude), QString());
    }
    // The satellite count from the rejected lines is still shown, because only the position is
    // dropped.
    QCOMPARE(decoder.state().gps.satellites_shown, QStringLiteral("8"));
    // Nor while a static position stays on screen.
    decoder.decode_line(with_checksum("$GPTXT,GGASTAT,47.701060,9.194048"));
    // A bad GGA while a static position is shown leaves the satellites text naming the static
    // position, and still writes no latitude.
    decoder.decode_line(with_checksum("$GPGGA,1,9999.9999,N,01131.000,E,1,"));
    QCOMPARE(decoder.state().gps.satellites_shown, QStringLiteral("statische Position"));
    QCOMPARE(df(DfLine::latitude), QString());
    // Only two reports arrive. The first rejected line is named with its four position fields, and
    // the tenth rejection is reported as a count.
    QCOMPARE(reported, (QStringList{QStringLiteral("Unmögliche GPS-Position verworfen: nan00.0,N,01131.000,E"),
                                    QStringLiteral("Unmögliche GPS-Positionen verworfen: 10")}));
}

void TestDeviceDecoder::reset_keeps_the_data_file_and_the_timers()
{
    DeviceDecoder decoder;
    // switch_pending is set by hand before decoding, so the test can see it survive reset_display.
    decoder.state().network.switch_pending = true;
    decoder.decode_line(with_checksum("$GPTXT,MGSTA,-71,x,41"));
    decoder.decode_line(with_checksum("$GPTXT,INTT,x,1000,2000"));
    decoder.reset_display();
    const DeviceState &state = decoder.state();
    QCOMPARE(state.signal.shown, QStringLiteral("keine Daten"));
    QVERIFY(state.signal.history.isEmpty());
    QCOMPARE(state.modem.traffic, QStringLiteral("- / - Bytes"));
    QVERIFY(state.network.switch_pending);
    QVERIFY(state.data_file.contains(QStringLiteral("signal000000000000000000=-71")));
    // The next traffic report is a new baseline.
    decoder.decode_line(with_checksum("$GPTXT,INTT,x,5000,6000"));
    QCOMPARE(state.modem.traffic, QStringLiteral("0 / 0 Bytes"));
}

QTEST_GUILESS_MAIN(TestDeviceDecoder)
#include "tst_device_decoder.moc"
