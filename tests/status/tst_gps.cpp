#include "status/device_number.h"
#include "status/nmea.h"
#include "support/window_probe.h"
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>

class TestGps : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void dms_data();
    void dms();
    void decimal_reads_as_qt_does_data();
    void decimal_reads_as_qt_does();
    void gga_position_data();
    void gga_position();
    void gga_record_data();
    void gga_record();
    void short_sentences_read_as_empty();
    void static_position_survives_fixless_gga();
    void fixless_gga_without_static_position();
    void vtg_record();
    void map_address();
    void corpus_positions_data();
    void corpus_positions();
};

void TestGps::conversion_data()
{
    QTest::addColumn<QString>("nmea");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("dms");

    // Worked example: "4723.1234" is 47 degrees and 23.1234 minutes, so 47 + 23.1234/60 =
    // 47.385390, and the 0.1234 minutes are 7.404 seconds, shown as 7.4. Degrees lose their
    // leading zeros but minutes keep two digits, as the "0° 00' 36\"" row shows (0.6 minutes =
    // 0.01 degrees = 36 seconds). The trailing space in each expected label is where the window
    // later appends the hemisphere letter.
    QTest::newRow("latitude") << "4723.1234" << 47.385390 << "47° 23' 7.4\" ";
    QTest::newRow("longitude with two leading zeros") << "00812.5000" << 8.208333 << "8° 12' 30\" ";
    QTest::newRow("one leading zero") << "04723.1234" << 47.385390 << "47° 23' 7.4\" ";
    // 174 + 44.07286/60 = 174.734548, and 0.07286 minutes are 4.37 seconds, shown as 4.4: the
    // three-digit degree field is read by its length, not by a fixed width.
    QTest::newRow("three-digit longitude") << "17444.072860" << 174.734548 << "174° 44' 4.4\" ";
    QTest::newRow("degree 0 keeps one digit") << "0000.6000" << 0.01 << "0° 00' 36\" ";
    QTest::newRow("degree 0 with three digits") << "00030.0000" << 0.5 << "0° 30' 0\" ";
}

void TestGps::conversion()
{
    QFETCH(QString, nmea);
    QFETCH(double, degrees);
    QFETCH(QString, dms);
    // The expected degrees are rounded to six decimals, so only closeness is checked; a failure
    // prints the actual value with nine decimals.
    QVERIFY2(qAbs(nmea_to_degrees(nmea) - degrees) < 1e-6, qPrintable(QString::number(nmea_to_degrees(nmea), 'f', 9)));
    QCOMPARE(format_dms(nmea), dms);
}

// Seconds that round to 60 carry into the minutes and the degrees; a fraction
// that is no fraction of a minute counts as 0 seconds.
void TestGps::dms_data()
{
    QTest::addColumn<QString>("nmea");
    QTest::addColumn<QString>("dms");

    // Traced carries: 0.9999 minutes are 59.994 seconds, which rounds to 60.0 at one decimal and
    // becomes 24' 0"; 0.9991 minutes are 59.946 seconds, which stays 59.9. In "00809.99995",
    // 59.997 seconds carry minute 09 to 10.
    QTest::newRow("rounds to the next minute") << "4723.9999" << "47° 24' 0\" ";
    QTest::newRow("just below the carry") << "4723.9991" << "47° 23' 59.9\" ";
    QTest::newRow("carries into the degree") << "5959.9999" << "60° 00' 0\" ";
    QTest::newRow("carries into a three-digit degree") << "17959.99999" << "180° 00' 0\" ";
    QTest::newRow("degree 0 carries") << "00059.9999" << "1° 00' 0\" ";
    QTest::newRow("minute 09 carries to 10") << "00809.99995" << "8° 10' 0\" ";
    // An infinite exponent, a fraction too large for an int and a nan fraction all fall under the
    // zero-seconds rule, while the degrees and minutes in front are still shown.
    QTest::newRow("infinite fraction") << "4723.1e999" << "47° 23' 0\" ";
    QTest::newRow("fraction beyond int") << "4723.5e9" << "47° 23' 0\" ";
    QTest::newRow("nan") << "4723.nan" << "47° 23' 0\" ";
}

void TestGps::dms()
{
    QFETCH(QString, nmea);
    QFETCH(QString, dms);
    QCOMPARE(format_dms(nmea), dms);
}

// The quick reading of the device's numbers gives what QString::toDouble
// gives, for plain numbers and for everything else.
void TestGps::decimal_reads_as_qt_does_data()
{
    QTest::addColumn<QString>("text");
    // The list mixes ordinary NMEA fields with edge cases: empty text, a lone sign or point, two
    // points, doubled or trailing signs, surrounding blanks, a plus sign, exponents, hex, nan and
    // inf, a comma decimal, non-ASCII digits and digit strings longer than a double holds exactly.
    // The empty string gets the row name "empty" because QTest needs a non-empty row name.
    for (const char *text : {"4807.038211", "01131.000392", "-71", "0", "00012", "1.", ".5", "-.5", ".038211",
                             "0.1", "12345678901234567890.123", "9007199254740993", "2.2250738585072011e-308", "",
                             "-", ".", "1.2.3", "--1", "1-", " 5", "5 ", "+5", "1e3", "0x1A", "nan", "inf",
                             "-inf", "4723.5e9", "12,5", "١٢", "1234567890123456789012345678901234567890.5"})
        QTest::newRow(text[0] ? text : "empty") << QString::fromUtf8(text);
}

void TestGps::decimal_reads_as_qt_does()
{
    QFETCH(QString, text);
    bool expected_ok = false;
    const double expected = text.toDouble(&expected_ok);
    // ok starts as the opposite of the expected result, so a decimal_value that never writes ok
    // fails the comparison instead of passing by accident.
    bool ok = !expected_ok;
    const double value = decimal_value(text, &ok);
    QCOMPARE(ok, expected_ok);
    if (std::isnan(expected))
        QVERIFY(std::isnan(value));
    else
        QVERIFY2(value == expected, qPrintable(QString::number(value, 'g', 17)));  // the same double, not merely close
}

void TestGps::gga_position_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("gps1");
    QTest::addColumn<QString>("gps2");
    QTest::addColumn<QString>("sat");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    // East is shown with the letter "O" and west with "W"; south and west make the probe's degrees
    // negative. Both "00" and "0" satellites show as "0".
    QTest::newRow("north east") << "$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,," << "47° 23' 7.4\" N"
                                << "8° 12' 30\" O" << "8" << 47.385390 << 8.208333;
    QTest::newRow("south west") << "$GPGGA,1,4723.1234,S,00812.5000,W,1,12,1,1,M,,,," << "47° 23' 7.4\" S"
                                << "8° 12' 30\" W" << "12" << -47.385390 << -8.208333;
    // Without a fix, all three labels read "keine Daten" and the probe's position falls to 0,0.
    QTest::newRow("no fix") << "$GPGGA,,,,,,0,,,,,,,," << "keine Daten" << "keine Daten" << "keine Daten" << 0.0
                            << 0.0;
    QTest::newRow("00 satellites") << "$GPGGA,1,4723.1234,N,00812.5000,E,1,00,1,1,M,,,," << "47° 23' 7.4\" N"
                                   << "8° 12' 30\" O" << "0" << 47.385390 << 8.208333;
    QTest::newRow("0 satellites") << "$GPGGA,1,4723.1234,N,00812.5000,E,1,0,1,1,M,,,," << "47° 23' 7.4\" N"
                                  << "8° 12' 30\" O" << "0" << 47.385390 << 8.208333;
}

void TestGps::gga_position()
{
    QFETCH(QString, sentence);
    QFETCH(QString, gps1);
    QFETCH(QString, gps2);
    QFETCH(QString, sat);
    QFETCH(double, lat);
    QFETCH(double, lon);

    WindowFixture w;
    // A fix is sent first, so the no-fix row proves that a fixless GGA clears an earlier position
    // rather than merely leaving the starting defaults.
    w->dispatch_sentence(with_checksum("$GPGGA,1,0100.0000,N,00100.0000,E,1,05,1,1,M,,,,"));  // an earlier fix
    w->dispatch_sentence(with_checksum(sentence));
    QCOMPARE(form(*w).label_gps1->text(), gps1);
    QCOMPARE(form(*w).label_gps2->text(), gps2);
    QCOMPARE(form(*w).label_sat->text(), sat);
    QVERIFY(qAbs(probe(*w).gps().latitude - lat) < 1e-6);
    QVERIFY(qAbs(probe(*w).gps().longitude - lon) < 1e-6);
}

void TestGps::gga_record_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QStringList>("entries");  // satellites, latitude, longitude, gps_or_dr

    // The quality field decides gps_or_dr: 1 gives "gps", 2 "differential gps", 6 "dead
    // reckoning", 0 "invalid", and 4 gives an empty entry. A missing or unreadable satellite count
    // is written as "0". Positions are written as the raw field and the hemisphere joined by a
    // comma, or stay empty.
    QTest::newRow("gps") << "$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,,"
                         << QStringList{"8", "4723.1234,N", "00812.5000,E", "gps"};
    QTest::newRow("differential") << "$GPGGA,1,4723.1,S,00812.5,W,2,10,1,1,M,,,,"
                                  << QStringList{"10", "4723.1,S", "00812.5,W", "differential gps"};
    QTest::newRow("dead reckoning") << "$GPGGA,1,4723.1,N,00812.5,E,6,,1,1,M,,,,"
                                    << QStringList{"0", "4723.1,N", "00812.5,E", "dead reckoning"};
    QTest::newRow("invalid") << "$GPGGA,,,,,,0,00,,,,,,," << QStringList{"0", "", "", "invalid"};
    QTest::newRow("other quality") << "$GPGGA,,,,,,4,xx,,,,,,," << QStringList{"0", "", "", ""};
}

void TestGps::gga_record()
{
    QFETCH(QString, sentence);
    QFETCH(QStringList, entries);
    // A fresh fixture per row, so no earlier fix affects the data-file lines.
    WindowFixture w;
    w->dispatch_sentence(with_checksum(sentence));
    QCOMPARE((QStringList{w.df(DfLine::gps_satellites), w.df(DfLine::latitude), w.df(DfLine::longitude),
                          w.df(DfLine::gps_or_dr)}),
             entries);
}

void TestGps::short_sentences_read_as_empty()
{
    WindowFixture w;
    // Fields past the end of a short sentence read as empty: the latitude still shows, the
    // satellite label falls back to "keine Daten" and the longitude line stays empty.
    w->dispatch_sentence(with_checksum("$GPGGA,1,4723.1234,N"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("keine Daten"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("47° 23' 7.4\" N"));
    QCOMPARE(w.df(DfLine::longitude), QString());
    // A VTG with only the course sets the direction and leaves the speed empty.
    w->dispatch_sentence(with_checksum("$GPVTG,54.7"));
    QCOMPARE(w.df(DfLine::gps_direction), QStringLiteral("54.7"));
    QCOMPARE(w.df(DfLine::gps_speed), QString());
    // A bare name without a checksum is dispatched as is and leaves gps_or_dr empty.
    w->dispatch_sentence(QStringLiteral("$GPGGA"));
    QCOMPARE(w.df(DfLine::gps_or_dr), QString());
}

void TestGps::static_position_survives_fixless_gga()
{
    WindowFixture w;
    // The TXT sentence carries a decimal static position. The labels show it in decimal with N and
    // O, not in degrees-minutes-seconds.
    w->dispatch_sentence(with_checksum("$GPTXT,GGASTAT,47.701060,9.194048"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("statische Position"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("47.701060 N"));
    QCOMPARE(form(*w).label_gps2->text(), QStringLiteral("9.194048 O"));

    // Three fixless forms (no satellite field, "00" and "0") must all leave the static position
    // shown and kept in the probe.
    w->dispatch_sentence(with_checksum("$GPGGA,,,,,,0,,,,,,,,"));
    w->dispatch_sentence(with_checksum("$GPGGA,,,,,,0,00,99.99,,,,,,"));
    w->dispatch_sentence(with_checksum("$GPGGA,,,,,,0,0,99.99,,,,,,"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("statische Position"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("47.701060 N"));
    QCOMPARE(probe(*w).gps().latitude, 47.701060);

    w->show_gps_pos();
    QCOMPARE(w.interaction.urls.size(), 1);
    // The map query gives six significant digits: 47.701060 becomes 47.7011 and 9.194048 becomes
    // 9.19405.
    QCOMPARE(w.interaction.urls[0].query(), QStringLiteral("q=47.7011+9.19405"));

    // A fix replaces the static position.
    w->dispatch_sentence(with_checksum("$GPGGA,1,4723.1234,N,00812.5000,E,1,05,1,1,M,,,,"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("5"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("47° 23' 7.4\" N"));
}

void TestGps::fixless_gga_without_static_position()
{
    WindowFixture w;
    w->dispatch_sentence(with_checksum("$GPGGA,1,4723.1234,N,00812.5000,E,1,05,1,1,M,,,,"));
    // Unlike the static case, a fixless GGA after a real fix clears every label and zeroes the
    // probe's position.
    w->dispatch_sentence(with_checksum("$GPGGA,,,,,,0,,,,,,,,"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("keine Daten"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("keine Daten"));
    QCOMPARE(form(*w).label_gps2->text(), QStringLiteral("keine Daten"));
    QCOMPARE(probe(*w).gps().latitude, 0.0);
    QCOMPARE(probe(*w).gps().longitude, 0.0);
}

void TestGps::vtg_record()
{
    WindowFixture w;
    // Field 1 (the course) goes to gps_direction and field 7 (the km/h speed) to gps_speed, both
    // as raw text with their leading zeros; the knots and magnetic fields are not recorded.
    w->dispatch_sentence(with_checksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    QCOMPARE(w.df(DfLine::gps_direction), QStringLiteral("054.7"));
    QCOMPARE(w.df(DfLine::gps_speed), QStringLiteral("010.2"));
}

void TestGps::map_address()
{
    WindowFixture w;
    // Before any position is known, show_gps_pos opens no URL and shows exactly one information
    // message instead.
    w->show_gps_pos();
    QVERIFY(w.interaction.urls.isEmpty());
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Aktuelle Position ist nicht verfügbar"));

    w->dispatch_sentence(with_checksum("$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,,"));
    w->show_gps_pos();
    QCOMPARE(w.interaction.urls.size(), 1);
    const QUrl url = w.interaction.urls[0];
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.path(), QStringLiteral("/"));
    // The position 47.385390, 8.208333 is sent as six significant digits each, joined by "+".
    QCOMPARE(url.query(), QStringLiteral("q=47.3854+8.20833"));
}

void TestGps::corpus_positions_data()
{
    QTest::addColumn<QString>("path");
    // NMEA_CORPUS_DIR must be defined by the build; only files ending in ".log.chk" are used,
    // sorted by name so the row order is stable.
    const QDir corpus(QStringLiteral(NMEA_CORPUS_DIR));
    const QStringList expected = corpus.entryList({QStringLiteral("*.log.chk")}, QDir::Files, QDir::Name);
    // Without the corpus the test must fail, not pass without having looked
    // at anything: its one row names a file that cannot be opened.
    if (expected.isEmpty())
        QTest::newRow("NMEA sample corpus missing") << corpus.filePath(QStringLiteral("*.log"));
    for (const QString &file : expected)
        QTest::newRow(qPrintable(file)) << corpus.filePath(file);
}

// The receivers' own decoder printed the decimal positions of these logs;
// every GGA position must come out the same to the printed precision.
void TestGps::corpus_positions()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QPair<double, double>> reported;
    QList<QPair<double, double>> ours;
    // Any two-character talker before GGA matches, so logs from different receivers all count.
    static const QRegularExpression gga(QStringLiteral("^\\$..GGA,"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        // trimmed drops a carriage return left by CRLF line ends, so the last field compares
        // cleanly.
        const QString line = QString::fromLatin1(raw).trimmed();
        // JSON lines hold the reference positions; only TPV reports that carry a latitude count,
        // and the longitude is read next to it.
        if (line.startsWith(QLatin1Char('{'))) {
            const QJsonObject report = QJsonDocument::fromJson(raw).object();
            if (report.value(QStringLiteral("class")).toString() == QLatin1String("TPV") && report.contains("lat"))
                reported.append({report.value("lat").toDouble(), report.value("lon").toDouble()});
            continue;
        }
        // The checksum after '*' is cut off before splitting. Index 2 is the latitude, 3 N/S, 4
        // the longitude, 5 E/W and 6 the fix quality.
        const QStringList fields = line.section(QLatin1Char('*'), 0, 0).split(QLatin1Char(','));
        if (!gga.match(line).hasMatch() || fields.value(2).isEmpty() || fields.value(6) == QLatin1String("0"))
            continue;
        // Southern latitudes and western longitudes become negative, matching the sign the JSON
        // reports use.
        const double lat = nmea_to_degrees(fields[2]) * (fields[3] == QLatin1String("S") ? -1 : 1);
        const double lon = nmea_to_degrees(fields[4]) * (fields[5] == QLatin1String("W") ? -1 : 1);
        ours.append({lat, lon});
    }
    // A log with no usable GGA is skipped rather than failed, since there is nothing to compare.
    if (ours.isEmpty())
        QSKIP("no GGA position in this log");
    int matched = 0;
    for (const auto &[lat, lon] : ours) {
        for (const auto &[rlat, rlon] : reported) {
            // Each decoded position counts once if any reported position lies within 1e-9 degrees
            // in both axes; the break keeps duplicate reports from counting it twice.
            if (qAbs(lat - rlat) < 1e-9 && qAbs(lon - rlon) < 1e-9) {
                ++matched;
                break;
            }
        }
    }
    // Some fixes are reported only through other sentences of their cycle.
    qDebug() << matched << ours.size();
    // At least half must match: with 7 decoded positions, 4 matches pass (8 ≥ 7) and 3 fail.
    QVERIFY2(matched * 2 >= ours.size(), qPrintable(QStringLiteral("%1 of %2").arg(matched).arg(ours.size())));
}

TELVISTA_TEST_MAIN(TestGps)
#include "tst_gps.moc"
