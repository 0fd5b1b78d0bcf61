/*
 * Checks how GGA, VTG and GGASTAT sentences turn into the position labels, the satellite count,
 * the decoder's GPS state and the data-file entries, and how the map button builds its address.
 * Data-driven tests take their window from rows.window(), which init prepares through
 * start_function. They send a fix of their own first, so each row starts from a known position.
 * The other tests each build a fresh WindowFixture. Expected texts are the program's German
 * strings.
 */
#include "harness/window_probe.h"
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "ui_telvista.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

// Test slots for GPS decoding; rows holds the window the data-driven slots use.
class TestGps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Qt runs this once, after the last test function.
    void cleanupTestCase() { rows.drop(); }
    void gga_position_data();
    void gga_position();
    void gga_record_data();
    void gga_record();
    void short_sentences_read_as_empty();
    void static_position_survives_fixless_gga();
    void fixless_gga_without_static_position();
    void vtg_record();
    void map_address();

private:
    RowsWindow rows;
};

void TestGps::init()
{
    rows.start_function();
}

void TestGps::gga_position_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("gps1");
    QTest::addColumn<QString>("gps2");
    QTest::addColumn<QString>("sat");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    // Latitude 4723.1234 is 47 degrees and 23.1234 minutes; 0.1234 × 60 = 7.404 s, shown as 7.4,
    // and 47 + 23.1234/60 = 47.385390. Longitude 00812.5000 gives 30 s and 8.208333. East is shown
    // as O.
    QTest::newRow("north east") << "$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,," << "47° 23' 7.4\" N"
                                << "8° 12' 30\" O" << "8" << 47.385390 << 8.208333;
    // S and W negate the decimal values; the labels keep the hemisphere letter.
    QTest::newRow("south west") << "$GPGGA,1,4723.1234,S,00812.5000,W,1,12,1,1,M,,,," << "47° 23' 7.4\" S"
                                << "8° 12' 30\" W" << "12" << -47.385390 << -8.208333;
    // Quality 0 with empty fields replaces the earlier fix: every label reads keine Daten and both
    // coordinates drop to 0.
    QTest::newRow("no fix") << "$GPGGA,,,,,,0,,,,,,,," << "keine Daten" << "keine Daten" << "keine Daten" << 0.0
                            << 0.0;
    // The satellite field is shown as a number, so 00 and 0 both read 0, as 08 reads 8.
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

    WindowFixture &w = rows.window();
    dispatch_sentence(*w, with_checksum("$GPGGA,1,0100.0000,N,00100.0000,E,1,05,1,1,M,,,,"));  // an earlier fix
    dispatch_sentence(*w, with_checksum(sentence));
    QCOMPARE(form(*w).label_gps1->text(), gps1);
    QCOMPARE(form(*w).label_gps2->text(), gps2);
    QCOMPARE(form(*w).label_sat->text(), sat);
    // The tolerance allows for the expected values being rounded to six decimals.
    QVERIFY(qAbs(probe(*w).decoder().state().gps.latitude - lat) < 1e-6);
    QVERIFY(qAbs(probe(*w).decoder().state().gps.longitude - lon) < 1e-6);
}

void TestGps::gga_record_data()
{
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QStringList>("entries");  // satellites, latitude, longitude, gps_or_dr

    // Coordinates are kept as received text with their hemisphere. Quality 1 is recorded as gps, 2
    // as differential gps, 6 as dead reckoning and 0 as invalid.
    QTest::newRow("gps") << "$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,,"
                         << QStringList{"8", "4723.1234,N", "00812.5000,E", "gps"};
    QTest::newRow("differential") << "$GPGGA,1,4723.1,S,00812.5,W,2,10,1,1,M,,,,"
                                  << QStringList{"10", "4723.1,S", "00812.5,W", "differential gps"};
    // An empty satellite field is recorded as 0.
    QTest::newRow("dead reckoning") << "$GPGGA,1,4723.1,N,00812.5,E,6,,1,1,M,,,,"
                                    << QStringList{"0", "4723.1,N", "00812.5,E", "dead reckoning"};
    QTest::newRow("invalid") << "$GPGGA,,,,,,0,00,,,,,,," << QStringList{"0", "", "", "invalid"};
    // Any other quality leaves gps_or_dr empty, and a non-numeric satellite field is recorded as
    // 0.
    QTest::newRow("other quality") << "$GPGGA,,,,,,4,xx,,,,,,," << QStringList{"0", "", "", ""};
}

void TestGps::gga_record()
{
    QFETCH(QString, sentence);
    QFETCH(QStringList, entries);
    WindowFixture &w = rows.window();
    dispatch_sentence(*w, with_checksum("$GPGGA,1,0100.0000,N,00100.0000,E,1,05,1,1,M,,,,"));  // an earlier fix
    dispatch_sentence(*w, with_checksum(sentence));
    QCOMPARE((QStringList{w.df(DfLine::gps_satellites), w.df(DfLine::latitude), w.df(DfLine::longitude),
                          w.df(DfLine::gps_or_dr)}),
             entries);
}

void TestGps::short_sentences_read_as_empty()
{
    WindowFixture w;
    // Only three fields, so the satellite field lies past the end and reads as empty.
    dispatch_sentence(*w, with_checksum("$GPGGA,1,4723.1234,N"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("keine Daten"));
    // A latitude without a longitude is no position.
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("keine Daten"));
    QCOMPARE(w.df(DfLine::latitude), QString());
    QCOMPARE(w.df(DfLine::longitude), QString());
    // VTG with only the direction: the speed field is missing and its entry stays empty.
    dispatch_sentence(*w, with_checksum("$GPVTG,54.7"));
    QCOMPARE(w.df(DfLine::gps_direction), QStringLiteral("54.7"));
    QCOMPARE(w.df(DfLine::gps_speed), QString());
    // A bare tag with no fields and no checksum still runs without error and leaves gps_or_dr
    // empty.
    dispatch_sentence(*w, QStringLiteral("$GPGGA"));
    QCOMPARE(w.df(DfLine::gps_or_dr), QString());
}

void TestGps::static_position_survives_fixless_gga()
{
    WindowFixture w;
    // GGASTAT gives decimal degrees; the labels show them with N and O appended and statische
    // Position in place of a satellite count.
    dispatch_sentence(*w, with_checksum("$GPTXT,GGASTAT,47.701060,9.194048"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("statische Position"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("47.701060 N"));
    QCOMPARE(form(*w).label_gps2->text(), QStringLiteral("9.194048 O"));

    // Three forms of a fixless GGA: empty, 00 and 0 satellites. None of them clears the static
    // position.
    dispatch_sentence(*w, with_checksum("$GPGGA,,,,,,0,,,,,,,,"));
    dispatch_sentence(*w, with_checksum("$GPGGA,,,,,,0,00,99.99,,,,,,"));
    dispatch_sentence(*w, with_checksum("$GPGGA,,,,,,0,0,99.99,,,,,,"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("statische Position"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("47.701060 N"));
    QCOMPARE(probe(*w).decoder().state().gps.latitude, 47.701060);

    w->findChild<QPushButton *>(QStringLiteral("gps_position"))->click();
    QCOMPARE(w.interaction.urls.size(), 1);
    // The map query keeps six significant digits: 47.701060 becomes 47.7011 and 9.194048 becomes
    // 9.19405.
    QCOMPARE(w.interaction.urls[0].query(), QStringLiteral("q=47.7011+9.19405"));

    // A fix replaces the static position.
    dispatch_sentence(*w, with_checksum("$GPGGA,1,4723.1234,N,00812.5000,E,1,05,1,1,M,,,,"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("5"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("47° 23' 7.4\" N"));
}

void TestGps::fixless_gga_without_static_position()
{
    WindowFixture w;
    dispatch_sentence(*w, with_checksum("$GPGGA,1,4723.1234,N,00812.5000,E,1,05,1,1,M,,,,"));
    // Without a static position, a fixless GGA clears what the earlier fix showed, both on screen
    // and in the state.
    dispatch_sentence(*w, with_checksum("$GPGGA,,,,,,0,,,,,,,,"));
    QCOMPARE(form(*w).label_sat->text(), QStringLiteral("keine Daten"));
    QCOMPARE(form(*w).label_gps1->text(), QStringLiteral("keine Daten"));
    QCOMPARE(form(*w).label_gps2->text(), QStringLiteral("keine Daten"));
    QCOMPARE(probe(*w).decoder().state().gps.latitude, 0.0);
    QCOMPARE(probe(*w).decoder().state().gps.longitude, 0.0);
}

void TestGps::vtg_record()
{
    WindowFixture w;
    // Direction comes from field 1 and speed from field 7, both kept as text with their leading
    // zeros.
    dispatch_sentence(*w, with_checksum("$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    QCOMPARE(w.df(DfLine::gps_direction), QStringLiteral("054.7"));
    QCOMPARE(w.df(DfLine::gps_speed), QStringLiteral("010.2"));
}

void TestGps::map_address()
{
    WindowFixture w;
    // With no position known, the button opens no address and shows one information box.
    w->findChild<QPushButton *>(QStringLiteral("gps_position"))->click();
    QVERIFY(w.interaction.urls.isEmpty());
    QCOMPARE(w.interaction.messages.size(), 1);
    QCOMPARE(w.interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(w.interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(w.interaction.messages[0].text, QStringLiteral("Aktuelle Position ist nicht verfügbar"));

    dispatch_sentence(*w, with_checksum("$GPGGA,1,4723.1234,N,00812.5000,E,1,08,1,1,M,,,,"));
    w->findChild<QPushButton *>(QStringLiteral("gps_position"))->click();
    QCOMPARE(w.interaction.urls.size(), 1);
    const QUrl url = w.interaction.urls[0];
    QCOMPARE(url.scheme(), QStringLiteral("https"));
    QCOMPARE(url.path(), QStringLiteral("/"));
    // The query again keeps six significant digits: 47.385390 becomes 47.3854 and 8.208333 becomes
    // 8.20833.
    QCOMPARE(url.query(), QStringLiteral("q=47.3854+8.20833"));
}

TELVISTA_TEST_MAIN(TestGps)
#include "tst_gps.moc"
