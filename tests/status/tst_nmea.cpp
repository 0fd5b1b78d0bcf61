#include "status/device_number.h"
#include "status/device_state.h"
#include "status/nmea.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

// The reading of the device's NMEA numbers and positions, without a window.
class TestNmea : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void dms_data();
    void dms();
    void coordinates_on_the_earth_data();
    void coordinates_on_the_earth();
    void decimal_reads_as_qt_does_data();
    void decimal_reads_as_qt_does();
    void corpus_positions_data();
    void corpus_positions();
};

void TestNmea::conversion_data()
{
    QTest::addColumn<QString>("nmea");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("dms");

    QTest::newRow("latitude") << "4723.1234" << 47.385390 << "47° 23' 7.4\" ";
    QTest::newRow("longitude with two leading zeros") << "00812.5000" << 8.208333 << "8° 12' 30\" ";
    QTest::newRow("one leading zero") << "04723.1234" << 47.385390 << "47° 23' 7.4\" ";
    QTest::newRow("three-digit longitude") << "17444.072860" << 174.734548 << "174° 44' 4.4\" ";
    QTest::newRow("degree 0 keeps one digit") << "0000.6000" << 0.01 << "0° 00' 36\" ";
    QTest::newRow("degree 0 with three digits") << "00030.0000" << 0.5 << "0° 30' 0\" ";
}

void TestNmea::conversion()
{
    QFETCH(QString, nmea);
    QFETCH(double, degrees);
    QFETCH(QString, dms);
    const double read = nmea_coordinate(nmea, u"E", Axis::Longitude).value_or(NAN);
    QVERIFY2(qAbs(read - degrees) < 1e-6, qPrintable(QString::number(read, 'f', 9)));
    QCOMPARE(format_dms(nmea), dms);
}

// Only a coordinate that can be on the earth is one; the rest is no position.
void TestNmea::coordinates_on_the_earth_data()
{
    QTest::addColumn<QString>("coordinate");
    QTest::addColumn<QString>("hemisphere");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<double>("degrees");  // NaN: none

    const double none = std::nan("");
    QTest::newRow("north") << "4807.038" << "N" << true << 48.1173;
    QTest::newRow("south") << "4807.038" << "S" << true << -48.1173;
    QTest::newRow("west") << "01131.000" << "W" << false << -11.516667;
    QTest::newRow("east, no fraction") << "01131" << "E" << false << 11.516667;
    QTest::newRow("pole") << "9000.0000" << "N" << true << 90.0;
    QTest::newRow("date line") << "18000.0000" << "W" << false << -180.0;
    QTest::newRow("minutes only") << "07.5" << "N" << true << 0.125;
    QTest::newRow("beyond the pole") << "9000.0001" << "N" << true << none;
    QTest::newRow("beyond the date line") << "18000.0001" << "E" << false << none;
    QTest::newRow("latitude of 99 degrees") << "9999.9999" << "N" << true << none;
    QTest::newRow("minutes of 60") << "4760.0000" << "N" << true << none;
    QTest::newRow("nan") << "nan00.0" << "N" << true << none;
    QTest::newRow("inf") << "inf00.0" << "N" << true << none;
    QTest::newRow("sign") << "-4807.038" << "N" << true << none;
    QTest::newRow("exponent") << "48.07e2" << "N" << true << none;
    QTest::newRow("two points") << "48.07.0" << "N" << true << none;
    QTest::newRow("blank") << "4807.038 " << "N" << true << none;
    QTest::newRow("300 digits") << QString(300, QLatin1Char('1')) + ".0" << "E" << false << none;
    QTest::newRow("nothing") << "" << "N" << true << none;
    QTest::newRow("hemisphere X") << "4807.038" << "X" << true << none;
    QTest::newRow("no hemisphere") << "4807.038" << "" << true << none;
    QTest::newRow("E for a latitude") << "4807.038" << "E" << true << none;
    QTest::newRow("N for a longitude") << "01131.000" << "N" << false << none;
    QTest::newRow("hemisphere of two letters") << "4807.038" << "NN" << true << none;
}

void TestNmea::coordinates_on_the_earth()
{
    QFETCH(QString, coordinate);
    QFETCH(QString, hemisphere);
    QFETCH(bool, latitude);
    QFETCH(double, degrees);
    const std::optional<double> read =
        nmea_coordinate(coordinate, hemisphere, latitude ? Axis::Latitude : Axis::Longitude);
    if (std::isnan(degrees)) {
        QVERIFY2(!read, qPrintable(QString::number(read.value_or(0.0))));
    } else {
        QVERIFY(read);
        QVERIFY2(qAbs(*read - degrees) < 1e-6, qPrintable(QString::number(*read, 'f', 9)));
    }
}

// Seconds that round to 60 carry into the minutes and the degrees; a fraction
// that is no fraction of a minute counts as 0 seconds.
void TestNmea::dms_data()
{
    QTest::addColumn<QString>("nmea");
    QTest::addColumn<QString>("dms");

    QTest::newRow("rounds to the next minute") << "4723.9999" << "47° 24' 0\" ";
    QTest::newRow("just below the carry") << "4723.9991" << "47° 23' 59.9\" ";
    QTest::newRow("carries into the degree") << "5959.9999" << "60° 00' 0\" ";
    QTest::newRow("carries into a three-digit degree") << "17959.99999" << "180° 00' 0\" ";
    QTest::newRow("degree 0 carries") << "00059.9999" << "1° 00' 0\" ";
    QTest::newRow("minute 09 carries to 10") << "00809.99995" << "8° 10' 0\" ";
    QTest::newRow("infinite fraction") << "4723.1e999" << "47° 23' 0\" ";
    QTest::newRow("fraction beyond int") << "4723.5e9" << "47° 23' 0\" ";
    QTest::newRow("nan") << "4723.nan" << "47° 23' 0\" ";
}

void TestNmea::dms()
{
    QFETCH(QString, nmea);
    QFETCH(QString, dms);
    QCOMPARE(format_dms(nmea), dms);
}

// The quick reading of the device's numbers gives what QString::toDouble
// gives, for plain numbers and for everything else.
void TestNmea::decimal_reads_as_qt_does_data()
{
    QTest::addColumn<QString>("text");
    for (const char *text : {"4807.038211", "01131.000392", "-71", "0", "00012", "1.", ".5", "-.5", ".038211",
                             "0.1", "12345678901234567890.123", "9007199254740993", "2.2250738585072011e-308", "",
                             "-", ".", "1.2.3", "--1", "1-", " 5", "5 ", "+5", "1e3", "0x1A", "nan", "inf",
                             "-inf", "4723.5e9", "12,5", "١٢", "1234567890123456789012345678901234567890.5"})
        QTest::newRow(text[0] ? text : "empty") << QString::fromUtf8(text);
}

void TestNmea::decimal_reads_as_qt_does()
{
    QFETCH(QString, text);
    bool expected_ok = false;
    const double expected = text.toDouble(&expected_ok);
    bool ok = !expected_ok;
    const double value = decimal_value(text, &ok);
    QCOMPARE(ok, expected_ok);
    if (std::isnan(expected))
        QVERIFY(std::isnan(value));
    else
        QVERIFY2(value == expected, qPrintable(QString::number(value, 'g', 17)));  // the same double, not merely close
}

void TestNmea::corpus_positions_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(NMEA_CORPUS_DIR));
    const QStringList expected = corpus.entryList({QStringLiteral("*.log.chk")}, QDir::Files, QDir::Name);
    // Without the corpus the test must fail, not pass without having looked
    // at anything: its one row names a file that cannot be opened.
    if (expected.isEmpty())
        QTest::newRow("NMEA sample corpus missing") << corpus.filePath(QStringLiteral("*.log"));
    for (const QString &file : expected)
        QTest::newRow(qPrintable(file)) << corpus.filePath(file);
}

// The receivers' own decoder printed the decimal positions of these logs.
// Every GGA fix goes through the program's GGA decoder and must come out as
// one of them to the printed precision. In two cycles the reference printed
// the position of another source only (the binary protocol, or the cycle
// before); those fixes are named here, each by its log and UTC time.
void TestNmea::corpus_positions()
{
    static const QSet<QString> reported_elsewhere{
        QStringLiteral("bt451.log.chk 152508.50"),
        QStringLiteral("ublox-zed-f9t-ubx_nmea_l5.log.chk 193334.00"),
    };
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString log = QFileInfo(path).fileName();
    QList<QPair<double, double>> reported;
    struct Fix
    {
        QString cycle;
        double latitude;
        double longitude;
    };
    QList<Fix> ours;
    GpsState gps;
    static const QRegularExpression gga(QStringLiteral("^\\$..GGA,"));
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(QLatin1Char('{'))) {
            const QJsonObject report = QJsonDocument::fromJson(raw).object();
            if (report.value(QStringLiteral("class")).toString() == QLatin1String("TPV") && report.contains("lat"))
                reported.append({report.value("lat").toDouble(), report.value("lon").toDouble()});
            continue;
        }
        const QStringList fields = line.section(QLatin1Char('*'), 0, 0).split(QLatin1Char(','));
        // Without a fix (quality 0) the reference prints no position.
        if (!gga.match(line).hasMatch() || fields.value(2).isEmpty() || fields.value(6) == QLatin1String("0"))
            continue;
        const GgaUpdate shown = take_gga(gps, fields);
        QVERIFY2(shown.position == GgaUpdate::Position::Fix, qPrintable(line));
        ours.append({log + QLatin1Char(' ') + fields.value(1), gps.latitude, gps.longitude});
    }
    // Every log of the corpus has fixes; none found means none was read.
    QVERIFY2(!ours.isEmpty(), "no GGA fix read");
    QStringList missing;
    for (const Fix &fix : std::as_const(ours)) {
        const bool found = std::any_of(reported.cbegin(), reported.cend(), [&fix](const QPair<double, double> &r) {
            return qAbs(fix.latitude - r.first) < 1e-9 && qAbs(fix.longitude - r.second) < 1e-9;
        });
        if (found == reported_elsewhere.contains(fix.cycle))
            missing << QStringLiteral("%1: %2 %3%4")
                           .arg(fix.cycle)
                           .arg(fix.latitude, 0, 'f', 9)
                           .arg(fix.longitude, 0, 'f', 9)
                           .arg(found ? QStringLiteral(" is reported after all") : QString());
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

QTEST_APPLESS_MAIN(TestNmea)
#include "tst_nmea.moc"
