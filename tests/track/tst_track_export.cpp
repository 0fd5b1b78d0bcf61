#include "sample_track.h"
#include "track/track_export.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// The drive recording as GPX, KML and CSV: segments at gaps, the signal's
// classes and colours, the device's text escaped, and the files written in
// one step. That other programs read them is checked by export_readers.py.
class TestTrackExport : public QObject
{
    Q_OBJECT

private slots:
    void gpx_segments_and_extensions();
    void kml_lines_by_level_and_network();
    void device_text_stays_text_data();
    void device_text_stays_text();
    void utc_times_data();
    void utc_times();
    void empty_track();
    void written_in_one_step();
};

namespace {

const SignalThresholds kThresholds = signal_thresholds(ConfigValues());

TrackPoint point_at(qint64 time_ms, double latitude = 47.5, double longitude = 9.5)
{
    TrackPoint p;
    p.time_ms = time_ms;
    p.latitude = latitude;
    p.longitude = longitude;
    p.fix_quality = 1;
    return p;
}

struct GpxPoint
{
    int segment = -1;
    QHash<QString, QString> values;  // child and extension elements by name
};

// The track points of a GPX document, read namespace-aware; fails the test
// on a document that is not well-formed.
QList<GpxPoint> read_gpx(const QByteArray &gpx)
{
    QList<GpxPoint> out;
    QXmlStreamReader xml(gpx);
    int segment = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView ns = xml.namespaceUri();
        if (ns == QLatin1String("http://www.topografix.com/GPX/1/1") && xml.name() == QLatin1String("trkseg")) {
            ++segment;
        } else if (xml.name() == QLatin1String("trkpt")) {
            GpxPoint p;
            p.segment = segment;
            p.values.insert(QStringLiteral("lat"), xml.attributes().value(QLatin1String("lat")).toString());
            p.values.insert(QStringLiteral("lon"), xml.attributes().value(QLatin1String("lon")).toString());
            out << p;
        } else if (!out.isEmpty() && xml.name() != QLatin1String("extensions")) {
            const QString prefix = ns == QLatin1String(kTrackGpxNamespace) ? QStringLiteral("tv:") : QString();
            const QString name = prefix + xml.name().toString();
            out.last().values.insert(name, xml.readElementText());
        }
    }
    if (xml.hasError())
        qWarning() << "GPX not well-formed:" << xml.errorString() << "at line" << xml.lineNumber();
    return xml.hasError() ? QList<GpxPoint>() : out;
}

struct KmlPlacemark
{
    QString name, description, style, coordinates;
    bool line = false;
};

QList<KmlPlacemark> read_kml(const QByteArray &kml, QHash<QString, QString> *colours = nullptr)
{
    QList<KmlPlacemark> out;
    QXmlStreamReader xml(kml);
    QString style;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("Style"))
            style = xml.attributes().value(QLatin1String("id")).toString();
        else if (name == QLatin1String("color") && colours && !colours->contains(style))
            colours->insert(style, xml.readElementText());
        else if (name == QLatin1String("Placemark"))
            out << KmlPlacemark();
        else if (name == QLatin1String("LineString"))
            out.last().line = true;
        else if (name == QLatin1String("name") && !out.isEmpty())
            out.last().name = xml.readElementText();
        else if (name == QLatin1String("description"))
            out.last().description = xml.readElementText();
        else if (name == QLatin1String("styleUrl"))
            out.last().style = xml.readElementText();
        else if (name == QLatin1String("coordinates"))
            out.last().coordinates = xml.readElementText();
    }
    if (xml.hasError())
        qWarning() << "KML not well-formed:" << xml.errorString() << "at line" << xml.lineNumber();
    return xml.hasError() ? QList<KmlPlacemark>() : out;
}

} // namespace

void TestTrackExport::gpx_segments_and_extensions()
{
    const std::vector<TrackPoint> points = sample_track::points();
    const QList<GpxPoint> read = read_gpx(track_gpx(points, kThresholds));
    QCOMPARE(read.size(), qsizetype(points.size()));
    // Twenty seconds without a fix before points 200, 230 and 231.
    QCOMPARE(read[199].segment, 0);
    QCOMPARE(read[200].segment, 1);
    QCOMPARE(read[230].segment, 2);
    QCOMPARE(read[231].segment, 3);
    QCOMPARE(read.last().segment, 3);

    for (size_t i = 0; i < points.size(); ++i) {
        const TrackPoint &p = points[i];
        const QHash<QString, QString> &v = read[qsizetype(i)].values;
        QCOMPARE(v.value(QStringLiteral("time")),
                 QDateTime::fromMSecsSinceEpoch(p.time_ms, Qt::UTC).toString(Qt::ISODateWithMs));
        QCOMPARE(v.contains(QStringLiteral("ele")), !std::isnan(p.altitude));
        QCOMPARE(v.contains(QStringLiteral("hdop")), !std::isnan(p.hdop));
        QCOMPARE(v.value(QStringLiteral("sat"), QStringLiteral("-1")).toInt(), p.satellites);
        QCOMPARE(v.value(QStringLiteral("fix")), p.fix_quality == 2 ? QStringLiteral("dgps") : QString());
        // No report, no level: never one carried over from an earlier point.
        QCOMPARE(v.contains(QStringLiteral("tv:signal")), p.has_level);
        if (p.has_level) {
            QCOMPARE(v.value(QStringLiteral("tv:signal")).toInt(), p.level_dbm);
            QCOMPARE(v.value(QStringLiteral("tv:level")).toInt(), signal_level(p.level_dbm, kThresholds));
        }
        QCOMPARE(v.value(QStringLiteral("tv:mode")), p.network_mode);
        QCOMPARE(v.value(QStringLiteral("tv:operator")), p.operator_name);
        QCOMPARE(v.value(QStringLiteral("tv:connection")), p.connection);
    }
    QCOMPARE(read[60].values.value(QStringLiteral("tv:operator")), sample_track::kAwkwardOperator);
    QCOMPARE(read[260].values.value(QStringLiteral("tv:roaming")), QStringLiteral("ja"));

    // A clock that went back starts a new segment too.
    const std::vector<TrackPoint> back{point_at(10000), point_at(11000), point_at(9000)};
    const QList<GpxPoint> stepped = read_gpx(track_gpx(back, kThresholds));
    QCOMPARE(stepped.size(), 3);
    QCOMPARE(stepped[1].segment, 0);
    QCOMPARE(stepped[2].segment, 1);
}

void TestTrackExport::kml_lines_by_level_and_network()
{
    // LTE at levels 2, 2, 5, then no report, then UMTS at level 5, a signal
    // below the lowest threshold, a gap, and one point alone at the end.
    std::vector<TrackPoint> points;
    const int levels[] = {-85, -88, -55, 0, -55, -55, -160, -160, -70};
    for (int i = 0; i < 9; ++i) {
        TrackPoint p = point_at(1000 * i + (i == 8 ? 60000 : 0), 47.0 + i * 0.001, 9.0 + i * 0.001);
        p.has_level = levels[i] != 0;
        p.level_dbm = levels[i];
        p.network_mode = i < 4 ? QStringLiteral("LTE") : QStringLiteral("UMTS");
        p.operator_name = QStringLiteral("Telvia");
        points.push_back(p);
    }
    QHash<QString, QString> colours;
    const QList<KmlPlacemark> marks = read_kml(track_kml(points, kThresholds), &colours);
    QCOMPARE(colours.value(QStringLiteral("pegel_rot")), QStringLiteral("ff0000ff"));
    QCOMPARE(colours.value(QStringLiteral("pegel_gelb")), QStringLiteral("ff00ccff"));
    QCOMPARE(colours.value(QStringLiteral("pegel_gruen")), QStringLiteral("ff00ff55"));
    QCOMPARE(colours.value(QStringLiteral("pegel_keiner")), QStringLiteral("ff808080"));

    QStringList summary;
    for (const KmlPlacemark &m : marks)
        summary << m.name + QLatin1Char('|') + m.style + QLatin1Char('|')
                       + QString::number(m.coordinates.split(QLatin1Char(' ')).size())
                       + (m.line ? QString() : QStringLiteral("|Punkt"));
    QCOMPARE(summary, QStringList({QStringLiteral("LTE, Stufe 2|#pegel_rot|2"),
                                   QStringLiteral("LTE, Stufe 5|#pegel_gruen|2"),
                                   QStringLiteral("LTE, kein Pegel|#pegel_keiner|2"),
                                   QStringLiteral("UMTS, Stufe 5|#pegel_gruen|3"),
                                   QStringLiteral("UMTS, kein Pegel|#pegel_keiner|3"),
                                   QStringLiteral("UMTS, Stufe 3|#pegel_gelb|1|Punkt")}));
    // Each line starts where the one before it ended, unless a gap lies between.
    QCOMPARE(marks[1].coordinates.section(QLatin1Char(' '), 0, 0),
             marks[0].coordinates.section(QLatin1Char(' '), -1));
    QCOMPARE(marks[5].coordinates, QStringLiteral("9.0080000,47.0080000"));
    QVERIFY(marks[0].description.contains(QStringLiteral("Netz: LTE")));
    QVERIFY(marks[0].description.contains(QStringLiteral("Pegel: -88 bis -85 dBm")));
    QVERIFY(marks[3].description.contains(QStringLiteral("Netz: UMTS")));
}

void TestTrackExport::device_text_stays_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("in_xml");  // as an XML reader gives it back
    QTest::addColumn<QString>("in_csv");  // as a CSV cell holds it

    const QString bad = QString(QChar(QChar::ReplacementCharacter));
    QTest::newRow("markup") << QStringLiteral("<b>Net</b> & 'Co'") << QStringLiteral("<b>Net</b> & 'Co'")
                            << QStringLiteral("<b>Net</b> & 'Co'");
    QTest::newRow("control characters") << QStringLiteral("A\x01" "B\x1b" "C\tD") << QStringLiteral("A") + bad + "B" + bad + "C\tD"
                                        << QStringLiteral("A") + bad + "B" + bad + "C\tD";
    QTest::newRow("lone surrogate and U+FFFF") << QString(QChar(0xd800)) + QChar(0xffff) + QStringLiteral("x")
                                               << bad + bad + QStringLiteral("x") << bad + bad + QStringLiteral("x");
    QTest::newRow("carriage return kept") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb")
                                          << QStringLiteral("a\r\nb");
    QTest::newRow("emoji") << QStringLiteral("Netz \U0001F4F6") << QStringLiteral("Netz \U0001F4F6")
                           << QStringLiteral("Netz \U0001F4F6");
    QTest::newRow("formula") << QStringLiteral("=HYPERLINK(\"x\")") << QStringLiteral("=HYPERLINK(\"x\")")
                             << QStringLiteral("'=HYPERLINK(\"x\")");
    QTest::newRow("minus") << QStringLiteral("-1+1") << QStringLiteral("-1+1") << QStringLiteral("'-1+1");
    QTest::newRow("at") << QStringLiteral("@SUM") << QStringLiteral("@SUM") << QStringLiteral("'@SUM");
}

void TestTrackExport::device_text_stays_text()
{
    QFETCH(QString, text);
    QFETCH(QString, in_xml);
    QFETCH(QString, in_csv);

    TrackPoint p = point_at(1000);
    p.operator_name = text;
    p.network_mode = text;
    p.connection = text;
    p.has_level = true;
    p.level_dbm = -75;
    std::vector<TrackPoint> points{p, p, p};
    points[1].time_ms = 2000;
    points[2].time_ms = 3000;

    const QList<GpxPoint> gpx = read_gpx(track_gpx(points, kThresholds));
    QCOMPARE(gpx.size(), 3);
    QCOMPARE(gpx[0].values.value(QStringLiteral("tv:operator")), in_xml);
    QCOMPARE(gpx[0].values.value(QStringLiteral("tv:mode")), in_xml);

    // A map viewer shows the description as HTML: the device's text arrives
    // there escaped, so no markup of its own takes effect.
    const QList<KmlPlacemark> kml = read_kml(track_kml(points, kThresholds));
    QVERIFY(!kml.isEmpty());
    QVERIFY2(kml[0].description.contains(QStringLiteral("Betreiber: ") + in_xml.toHtmlEscaped()),
             qPrintable(kml[0].description));
    QCOMPARE(kml[0].name, in_xml + QStringLiteral(", Stufe 3"));

    // The cell in RFC 4180 quoting, as far as it needs any.
    const QString row = QString::fromUtf8(track_csv(points, kThresholds)).section(QStringLiteral("\r\n"), 1);
    QString quoted = in_csv;
    if (quoted.contains(QRegularExpression(QStringLiteral("[,\"\r\n]"))))
        quoted = QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    QVERIFY2(row.contains(QLatin1Char(',') + quoted + QLatin1Char(',') + quoted + QLatin1Char(',')), qPrintable(row));
}

void TestTrackExport::utc_times_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::newRow("epoch") << qint64(0);
    QTest::newRow("before the epoch") << qint64(-500);
    QTest::newRow("leap day, last millisecond") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("new year") << QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("after 2038") << QDateTime(QDate(2040, 3, 1), QTime(12, 0, 0, 7), Qt::UTC).toMSecsSinceEpoch();
    QTest::newRow("2100, no leap year") << QDateTime(QDate(2100, 3, 1), QTime(0, 0, 1), Qt::UTC).toMSecsSinceEpoch();
}

void TestTrackExport::utc_times()
{
    QFETCH(qint64, ms);
    const QString expected = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
    QVERIFY(expected.endsWith(QLatin1Char('Z')));
    const std::vector<TrackPoint> points{point_at(ms)};
    const QByteArray csv = track_csv(points, kThresholds);
    QCOMPARE(QString::fromLatin1(csv.split('\n').value(1).split(',').value(0)), expected);
    QCOMPARE(read_gpx(track_gpx(points, kThresholds)).value(0).values.value(QStringLiteral("time")), expected);
}

void TestTrackExport::empty_track()
{
    const std::vector<TrackPoint> none;
    QXmlStreamReader gpx(track_gpx(none, kThresholds));
    while (!gpx.atEnd())
        gpx.readNext();
    QVERIFY2(!gpx.hasError(), qPrintable(gpx.errorString()));
    QXmlStreamReader kml(track_kml(none, kThresholds));
    while (!kml.atEnd())
        kml.readNext();
    QVERIFY2(!kml.hasError(), qPrintable(kml.errorString()));
    QCOMPARE(track_csv(none, kThresholds).count("\r\n"), 1);  // the header alone
}

void TestTrackExport::written_in_one_step()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::vector<TrackPoint> points = sample_track::points();
    const QString base = dir.filePath(QStringLiteral("fahrt"));
    QFile old(base + QStringLiteral(".csv"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("alt");
    old.close();

    QCOMPARE(write_track_exports(base, points, kThresholds), QStringList());
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(names, QStringList({QStringLiteral("fahrt.csv"), QStringLiteral("fahrt.gpx"), QStringLiteral("fahrt.kml")}));
    QFile csv(base + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), track_csv(points, kThresholds));

    // A folder that is not there: every file named, nothing left anywhere.
    const QString missing = dir.filePath(QStringLiteral("weg/fahrt"));
    QCOMPARE(write_track_exports(missing, points, kThresholds),
             QStringList({missing + QStringLiteral(".gpx"), missing + QStringLiteral(".kml"),
                          missing + QStringLiteral(".csv")}));
    names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(names.size(), 3);
}

QTEST_GUILESS_MAIN(TestTrackExport)
#include "tst_track_export.moc"
