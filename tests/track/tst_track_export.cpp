/*
 * Checks the track exports against the sample drive and against small tracks built point by point.
 * Each test passes TrackPoint vectors and the default thresholds to track_gpx, track_kml,
 * track_csv, summarize or write_track_exports, then reads the output back. read_gpx and read_kml
 * turn the XML into flat records per track point or per placemark, so the tests compare plain
 * strings. Both readers return an empty list for XML that is not well-formed, which makes the size
 * checks fail. point_at gives a bare fix, and each test then sets the signal fields it checks.
 */
#include "sample_track.h"
#include "track/track_export.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// The drive recording's signal classes, shared by the summary and the files,
// and the recording as GPX, KML and CSV: segments at gaps, the classes and
// their colours, the device's text escaped, and the files written in one
// step. That other programs read them is checked by export_readers.py.
class TestTrackExport : public QObject
{
    Q_OBJECT

private slots:
    void gpx_segments_and_extensions();
    void signal_classes_data();
    void signal_classes();
    void summary_by_class();
    void kml_segments_by_class_and_network();
    void device_text_stays_text_data();
    void device_text_stays_text();
    void utc_times_data();
    void utc_times();
    void empty_track();
    void written_in_one_step();
};

namespace {

// Built from a default ConfigValues, so the expected classes below, such as "Stufe 3" at -75 dBm,
// hold only for the default thresholds.
const SignalThresholds kThresholds = signal_thresholds(ConfigValues());

// Sets only time, position and fix quality 1. Everything about signal, network and roaming is left
// to the calling test.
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
    // -1 means the point came before any trkseg.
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
    // A segment is counted only for a trkseg in the GPX 1.1 namespace, while trkpt is matched by
    // name alone. Every later start element is stored on the most recent point. Elements from
    // kTrackGpxNamespace are stored with "tv:" in front, so GPX's own time stays "time" and the
    // extension's signal becomes "tv:signal".
    while (!xml.atEnd()) {
        // End tags are never needed here, because readElementText consumes each leaf element up to
        // its end tag.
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
            // insert replaces an earlier value of the same name, so a repeated child keeps the
            // last value read.
            out.last().values.insert(name, xml.readElementText());
        }
    }
    if (xml.hasError())
        qWarning() << "GPX not well-formed:" << xml.errorString() << "at line" << xml.lineNumber();
    // Returning an empty list on any parse error makes callers' size checks fail instead of
    // checking a partly read document.
    return xml.hasError() ? QList<GpxPoint>() : out;
}

struct KmlPlacemark
{
    QString name, description, style, coordinates, begin, end;
    QHash<QString, QString> data;  // <ExtendedData> by name
    QStringList children;          // element names in document order
    // Set for a LineString placemark. False means a Point placemark, which the tests mark "Punkt".
    bool line = false;
};

struct KmlStyle
{
    QString colour;        // of the line
    QStringList children;  // element names in document order
};

QList<KmlPlacemark> read_kml(const QByteArray &kml, QHash<QString, KmlStyle> *styles = nullptr)
{
    QList<KmlPlacemark> out;
    QXmlStreamReader xml(kml);
    // Holds the id of the Style being read and is empty outside one. It is cleared at the end of a
    // Style or Placemark, so later elements are not attributed to that style.
    QString style;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement
            && (xml.name() == QLatin1String("Style") || xml.name() == QLatin1String("Placemark")))
            style.clear();
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("Style")) {
            style = xml.attributes().value(QLatin1String("id")).toString();
            continue;
        }
        // Inside a Style, elements feed the style entry and never a placemark. A color is taken
        // only while the last sub-style seen is LineStyle. With IconStyle before LineStyle, the
        // IconStyle colour is ignored and the LineStyle colour is kept.
        if (!style.isEmpty() && styles) {
            KmlStyle &entry = (*styles)[style];
            if (name.endsWith(QLatin1String("Style")))
                entry.children << name.toString();
            if (name == QLatin1String("color") && entry.children.value(entry.children.size() - 1) == QLatin1String("LineStyle"))
                entry.colour = xml.readElementText();
            continue;
        }
        if (name == QLatin1String("Placemark")) {
            out << KmlPlacemark();
            continue;
        }
        // Document-level elements before the first Placemark have no record to go into.
        if (out.isEmpty())
            continue;
        KmlPlacemark &mark = out.last();
        // Only these structural elements are listed, so a test can check their order without
        // nested elements getting in the way.
        if (name == QLatin1String("name") || name == QLatin1String("description") || name == QLatin1String("TimeSpan")
            || name == QLatin1String("styleUrl") || name == QLatin1String("ExtendedData")
            || name == QLatin1String("LineString") || name == QLatin1String("Point"))
            mark.children << name.toString();
        // The LineString has no text of its own. Its coordinates child is caught when the loop
        // reaches it.
        if (name == QLatin1String("LineString"))
            mark.line = true;
        else if (name == QLatin1String("name"))
            mark.name = xml.readElementText();
        else if (name == QLatin1String("description"))
            mark.description = xml.readElementText();
        else if (name == QLatin1String("styleUrl"))
            mark.style = xml.readElementText();
        else if (name == QLatin1String("coordinates"))
            mark.coordinates = xml.readElementText();
        else if (name == QLatin1String("begin"))
            mark.begin = xml.readElementText();
        else if (name == QLatin1String("end"))
            mark.end = xml.readElementText();
        else if (name == QLatin1String("Data")) {
            // The key comes from the Data element's name attribute. readNextStartElement walks
            // Data's children until its end tag, takes value, and skips anything else.
            const QString key = xml.attributes().value(QLatin1String("name")).toString();
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("value"))
                    mark.data.insert(key, xml.readElementText());
                else
                    xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError())
        qWarning() << "KML not well-formed:" << xml.errorString() << "at line" << xml.lineNumber();
    return xml.hasError() ? QList<KmlPlacemark>() : out;
}

QString utc(qint64 ms)
{
    // Gives ISO 8601 with milliseconds and a trailing Z, the form every export is expected to use
    // for times.
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

void TestTrackExport::gpx_segments_and_extensions()
{
    const std::vector<TrackPoint> points = sample_track::points();
    const QList<GpxPoint> read = read_gpx(track_gpx(points, kThresholds));
    // One trkpt for each input point: none dropped, none merged.
    QCOMPARE(read.size(), qsizetype(points.size()));
    // Twenty seconds without a fix before points 200, 230 and 231.
    QCOMPARE(read[199].segment, 0);
    // The sample adds 20 s without a fix before points 200, 230 and 231. Point 230 therefore forms
    // segment 2 on its own, and 231 starts segment 3, which runs to the end.
    QCOMPARE(read[200].segment, 1);
    QCOMPARE(read[230].segment, 2);
    QCOMPARE(read[231].segment, 3);
    QCOMPARE(read.last().segment, 3);

    for (size_t i = 0; i < points.size(); ++i) {
        const TrackPoint &p = points[i];
        const QHash<QString, QString> &v = read[qsizetype(i)].values;
        QCOMPARE(v.value(QStringLiteral("time")),
                 QDateTime::fromMSecsSinceEpoch(p.time_ms, Qt::UTC).toString(Qt::ISODateWithMs));
        // A NaN altitude or hdop means the element is left out, not written as a number.
        QCOMPARE(v.contains(QStringLiteral("ele")), !std::isnan(p.altitude));
        QCOMPARE(v.contains(QStringLiteral("hdop")), !std::isnan(p.hdop));
        // The default of "-1" lets a point with satellites -1 pass whether sat is absent or
        // written as -1.
        QCOMPARE(v.value(QStringLiteral("sat"), QStringLiteral("-1")).toInt(), p.satellites);
        // Only quality 2 gives "dgps". Points with quality 1 or 6 carry no fix text.
        QCOMPARE(v.value(QStringLiteral("fix")), p.fix_quality == 2 ? QStringLiteral("dgps") : QString());
        // No report, no level: never one carried over from an earlier point.
        QCOMPARE(v.contains(QStringLiteral("tv:signal")), p.has_level);
        if (p.has_level) {
            QCOMPARE(v.value(QStringLiteral("tv:signal")).toInt(), p.level_dbm);
            QCOMPARE(v.value(QStringLiteral("tv:level")).toInt(), signal_level(p.level_dbm, kThresholds));
        }
        // An empty network_mode, as in the dead zone, matches an absent element because value()
        // returns an empty string.
        QCOMPARE(v.value(QStringLiteral("tv:mode")), p.network_mode);
        QCOMPARE(v.value(QStringLiteral("tv:operator")), p.operator_name);
        QCOMPARE(v.value(QStringLiteral("tv:connection")), p.connection);
    }
    // Point 60 lies in the 50–79 stretch whose operator text holds a comma, quotes, markup
    // characters and a newline. It must come back unchanged.
    QCOMPARE(read[60].values.value(QStringLiteral("tv:operator")), sample_track::kAwkwardOperator);
    // Points from 250 on are roaming in the sample, written as "ja".
    QCOMPARE(read[260].values.value(QStringLiteral("tv:roaming")), QStringLiteral("ja"));

    // A clock that went back starts a new segment too.
    const std::vector<TrackPoint> back{point_at(10000), point_at(11000), point_at(9000)};
    const QList<GpxPoint> stepped = read_gpx(track_gpx(back, kThresholds));
    QCOMPARE(stepped.size(), 3);
    // The third point, at 9000, is earlier than the second, at 11000. No gap is involved, yet it
    // opens segment 1.
    QCOMPARE(stepped[1].segment, 0);
    QCOMPARE(stepped[2].segment, 1);
}

void TestTrackExport::signal_classes_data()
{
    // A dbm of 0 stands for has_level false in the rows below.
    QTest::addColumn<int>("dbm");  // 0: no report
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("operator_name");
    QTest::addColumn<QString>("signal_class");
    QTest::addColumn<bool>("network");  // has_network: counts for the longest stretch without one

    const QString no_connection = QStringLiteral("keine Verbindung");  // limited service, or deregistered
    // Class and network are judged separately. -160 dBm lies outside the thresholds, so its class
    // is "kein Pegel", yet the point still has a network. A level with no connection or operator
    // gives "Stufe 5" but no network. "keine Verbindung" as operator gives "kein Netz" even while
    // REGISTERED. The connection word is matched in any case, as the lowercase "deregistered" row
    // shows.
    QTest::newRow("level") << -75 << "CONNECTED" << "Telvia" << "Stufe 3" << true;
    QTest::newRow("level, the state words on the edge") << -90 << "REGISTERED" << "Telvia" << "Stufe 1" << true;
    QTest::newRow("level, nothing else reported") << -55 << "" << "" << "Stufe 5" << false;
    QTest::newRow("no report") << 0 << "" << "" << "kein Pegel" << false;
    QTest::newRow("registered, no report") << 0 << "CONNECTED" << "Telvia" << "kein Pegel" << false;
    QTest::newRow("value beyond the thresholds") << -160 << "CONNECTED" << "Telvia" << "kein Pegel" << true;
    QTest::newRow("deregistered with a level") << -82 << "DEREGISTERED" << no_connection << "kein Netz" << false;
    QTest::newRow("deregistered, operator still shown") << -82 << "deregistered" << "Telvia" << "kein Netz" << false;
    QTest::newRow("limited service while registered") << -95 << "REGISTERED" << no_connection << "kein Netz" << false;
    QTest::newRow("searching, no report") << 0 << "Searching" << "Telvia" << "kein Netz" << false;
    QTest::newRow("not registered") << -101 << "NOT REGISTERED" << "" << "kein Netz" << false;
}

// One class per point, the same in every file: a modem that says it is on
// no network is "kein Netz" whatever level it measures, no report is
// "kein Pegel".
void TestTrackExport::signal_classes()
{
    QFETCH(int, dbm);
    QFETCH(QString, connection);
    QFETCH(QString, operator_name);
    QFETCH(QString, signal_class);
    QFETCH(bool, network);

    TrackPoint p = point_at(1000);
    p.has_level = dbm != 0;
    p.level_dbm = dbm;
    p.connection = connection;
    p.operator_name = operator_name;
    p.network_mode = QStringLiteral("LTE");
    // The global signal_class is named explicitly because the fetched QString signal_class hides
    // it.
    QCOMPARE(signal_class_text(::signal_class(p, kThresholds)), signal_class);
    QCOMPARE(has_network(p), network);

    const std::vector<TrackPoint> points{p};
    // CSV rows end in CRLF. Row 0 is the header.
    const QStringList csv = QString::fromUtf8(track_csv(points, kThresholds)).split(QStringLiteral("\r\n"));
    const int column = int(csv[0].split(QLatin1Char(',')).indexOf(QStringLiteral("signalklasse")));
    // signalklasse must stay the sixteenth column. Splitting on commas is enough here because no
    // cell in these rows holds a comma.
    QCOMPARE(column, 15);
    QCOMPARE(csv[1].section(QLatin1Char(','), column, column), signal_class);
    // value(0) returns an empty GpxPoint on an empty list, so a parse failure shows as a mismatch
    // rather than a crash.
    QCOMPARE(read_gpx(track_gpx(points, kThresholds)).value(0).values.value(QStringLiteral("tv:class")), signal_class);
    const QList<KmlPlacemark> kml = read_kml(track_kml(points, kThresholds));
    QCOMPARE(kml.size(), 1);
    QCOMPARE(kml[0].data.value(QStringLiteral("signalklasse")), signal_class);
    QVERIFY(kml[0].description.contains(QStringLiteral("Signalklasse: ") + signal_class));
}

// Time per class in the summary, "kein Netz" among them; each point stands
// for the time to the next, and a gap (track_gap) for none.
void TestTrackExport::summary_by_class()
{
    std::vector<TrackPoint> points;
    const auto add = [&points](qint64 second, int dbm, const char *connection) {
        TrackPoint p = point_at(second * 1000);
        p.has_level = dbm != 0;
        p.level_dbm = dbm;
        p.connection = QLatin1String(connection);
        p.operator_name = QStringLiteral("Telvia");
        p.network_mode = QStringLiteral("LTE");
        points.push_back(p);
    };
    for (int second = 0; second < 4; ++second)
        add(second, -55, "CONNECTED");
    for (int second = 4; second < 8; ++second)
        add(second, -108, "DEREGISTERED");
    add(8, 0, "CONNECTED");
    // The step is one second more than kTrackGapMs, so the time from point 8 is not counted.
    add(8 + kTrackGapMs / 1000 + 1, -55, "CONNECTED");  // a gap, however short
    add(9 + kTrackGapMs / 1000 + 1, -55, "CONNECTED");

    // Trace of the total. Points 0–3 count 1 s each towards level 5 (4000 ms), and points 4–7
    // count 4000 ms as no network. Point 8 is followed by a gap, so it counts nothing. The first
    // point after the gap counts 1000 ms, and the last point counts nothing. That gives level 5
    // 5000 ms, no network 4000 ms and no level 0 ms, of 9000 ms in total. 5000/9000 = 55.6 % and
    // 4000/9000 = 44.4 %, with all 9000 ms on LTE.
    const TrackSummary summary = summarize(points, ConfigValues());
    QCOMPARE(summary.class_ms[std::size_t(SignalClass::Level5)], 5000);
    QCOMPARE(summary.class_ms[std::size_t(SignalClass::NoNetwork)], 4000);
    QCOMPARE(summary.class_ms[std::size_t(SignalClass::NoLevel)], 0);
    QCOMPARE(summary.mode_ms.value(0).second, 9000);
    const QString text = summary_text(summary);
    QVERIFY2(text.contains(QStringLiteral("  Stufe 5: 55.6 %\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("  kein Pegel: 0.0 %\n  kein Netz: 44.4 %\n")));
}

// Segments at every change of class, network or roaming and at gaps; each
// point stands for the way to the next one, so every segment, the first
// included, has the colour of its own points.
void TestTrackExport::kml_segments_by_class_and_network()
{
    struct
    {
        int dbm;  // 0: no report
        const char *connection;
        const char *mode;
        qint64 pause_ms;  // before the point
    } const fixture[] = {
        {-95, "CONNECTED", "LTE", 0},       // 0: level 1, alone before a change
        {-85, "CONNECTED", "LTE", 1000},    // 1, 2: level 2
        {-88, "CONNECTED", "LTE", 1000},
        {-108, "DEREGISTERED", "LTE", 1000},  // 3, 4: no network, though a level
        {-112, "DEREGISTERED", "LTE", 1000},
        {-55, "CONNECTED", "UMTS", 1000},   // 5: level 5 on another network
        {0, "CONNECTED", "UMTS", 1000},     // 6: no report, the last point before a gap
        {-55, "CONNECTED", "UMTS", 60000},  // 7: level 5
        {-160, "CONNECTED", "UMTS", 1000},  // 8: outside the thresholds, before a gap
        {-70, "CONNECTED", "UMTS", 60000},  // 9: level 3, alone at the end
    };
    std::vector<TrackPoint> points;
    // The clock starts at 1,000,000 ms and each point adds its pause first. Position steps 0.001°
    // per index, so a coordinate names its point: point 6 lies at 9.006,47.006.
    qint64 time = 1000000;
    for (const auto &f : fixture) {
        time += f.pause_ms;
        TrackPoint p = point_at(time, 47.0 + int(points.size()) * 0.001, 9.0 + int(points.size()) * 0.001);
        p.has_level = f.dbm != 0;
        p.level_dbm = f.dbm;
        p.connection = QLatin1String(f.connection);
        p.network_mode = QLatin1String(f.mode);
        p.operator_name = QStringLiteral("Telvia");
        p.roaming = TrackPoint::Roaming::Home;
        points.push_back(p);
    }
    QHash<QString, KmlStyle> styles;
    const QList<KmlPlacemark> marks = read_kml(track_kml(points, kThresholds), &styles);
    // KML colours are aabbggrr, so ff0000ff is opaque red.
    QCOMPARE(styles.value(QStringLiteral("pegel_rot")).colour, QStringLiteral("ff0000ff"));
    QCOMPARE(styles.value(QStringLiteral("pegel_gelb")).colour, QStringLiteral("ff00ccff"));
    QCOMPARE(styles.value(QStringLiteral("pegel_gruen")).colour, QStringLiteral("ff00ff55"));
    QCOMPARE(styles.value(QStringLiteral("pegel_keiner")).colour, QStringLiteral("ff808080"));
    QCOMPARE(styles.value(QStringLiteral("kein_netz")).colour, QStringLiteral("ffc000a0"));
    // Every style has exactly an IconStyle followed by a LineStyle.
    for (const KmlStyle &style : std::as_const(styles))
        QCOMPARE(style.children, QStringList({QStringLiteral("IconStyle"), QStringLiteral("LineStyle")}));

    QStringList summary;
    for (const KmlPlacemark &m : marks)
        summary << m.name + QLatin1Char('|') + m.style + QLatin1Char('|')
                       + QString::number(m.coordinates.split(QLatin1Char(' ')).size())
                       + (m.line ? QString() : QStringLiteral("|Punkt"));
    // The first two segments share style pegel_rot but differ in class, so they are separate. The
    // coordinate counts include the next segment's first point. Segment 1 holds points 1 and 2
    // plus point 3, which makes 3. Point 6 lies before a gap, so it becomes a Punkt with one
    // coordinate. Point 8 is likewise a Punkt, and point 9 is a Punkt because it is last. The
    // no-network segment is named without its mode.
    QCOMPARE(summary, QStringList({QStringLiteral("LTE, Stufe 1|#pegel_rot|2"),
                                   QStringLiteral("LTE, Stufe 2|#pegel_rot|3"),
                                   QStringLiteral("kein Netz|#kein_netz|3"),
                                   QStringLiteral("UMTS, Stufe 5|#pegel_gruen|2"),
                                   QStringLiteral("UMTS, kein Pegel|#pegel_keiner|1|Punkt"),
                                   QStringLiteral("UMTS, Stufe 5|#pegel_gruen|2"),
                                   QStringLiteral("UMTS, kein Pegel|#pegel_keiner|1|Punkt"),
                                   QStringLiteral("UMTS, Stufe 3|#pegel_gelb|1|Punkt")}));
    // The line starts at its own first point and runs on to where the next
    // one starts, unless a gap lies between.
    QCOMPARE(marks[0].coordinates.section(QLatin1Char(' '), 0, 0), QStringLiteral("9.0000000,47.0000000"));
    // marks[4] is the Punkt for point 6, whose only coordinate is also the last one of marks[3].
    for (int i : {1, 2, 3, 4})
        QCOMPARE(marks[i].coordinates.section(QLatin1Char(' '), 0, 0),
                 marks[i - 1].coordinates.section(QLatin1Char(' '), -1));
    // Coordinates are written with seven decimals, longitude first.
    QCOMPARE(marks[4].coordinates, QStringLiteral("9.0060000,47.0060000"));
    QCOMPARE(marks[7].coordinates, QStringLiteral("9.0090000,47.0090000"));

    // The way without a network as the map shows it and as fields for GIS
    // tools, its time from its first point to the next segment's; a point
    // of its own is a moment.
    const KmlPlacemark &dead = marks[2];
    // The test fixes the order of these children as well as their presence.
    QCOMPARE(dead.children, QStringList({QStringLiteral("name"), QStringLiteral("description"), QStringLiteral("TimeSpan"),
                                         QStringLiteral("styleUrl"), QStringLiteral("ExtendedData"),
                                         QStringLiteral("LineString")}));
    QVERIFY2(dead.description.contains(QStringLiteral("Signalklasse: kein Netz")), qPrintable(dead.description));
    QVERIFY(dead.description.contains(QStringLiteral("Pegel: -112 bis -108 dBm")));
    QCOMPARE(dead.begin, utc(points[3].time_ms));
    // The span ends at point 5, the next segment's first point, not at point 4.
    QCOMPARE(dead.end, utc(points[5].time_ms));
    const QHash<QString, QString> expected{
        {QStringLiteral("signalklasse"), QStringLiteral("kein Netz")},
        {QStringLiteral("pegel_min_dbm"), QStringLiteral("-112")},
        {QStringLiteral("pegel_max_dbm"), QStringLiteral("-108")},
        {QStringLiteral("netz"), QStringLiteral("LTE")},
        {QStringLiteral("betreiber"), QStringLiteral("Telvia")},
        {QStringLiteral("roaming"), QStringLiteral("nein")},
        {QStringLiteral("beginn"), utc(points[3].time_ms)},
        {QStringLiteral("ende"), utc(points[5].time_ms)},
        {QStringLiteral("geschwindigkeit_max_kmh"), QString()},
    };
    // The QHash comparison is exact, so every key must be present, including the maximum speed
    // field, which is expected empty.
    QCOMPARE(dead.data, expected);
    QVERIFY(marks[1].description.contains(QStringLiteral("Pegel: -88 bis -85 dBm")));
    // A point with no report has no minimum level. As a lone Punkt, its TimeSpan begins and ends
    // at its own time.
    QCOMPARE(marks[4].data.value(QStringLiteral("pegel_min_dbm")), QString());
    QCOMPARE(marks[4].begin, marks[4].end);
    QCOMPARE(marks[4].begin, utc(points[6].time_ms));

    // Roaming starting on the way is a segment of its own, at the same level.
    points.resize(3);
    // Points 1 and 2 are both level 2, yet roaming starting at point 2 splits them, which gives
    // three placemarks.
    points[2].roaming = TrackPoint::Roaming::Roaming;
    const QList<KmlPlacemark> roaming = read_kml(track_kml(points, kThresholds));
    QCOMPARE(roaming.size(), 3);
    QCOMPARE(roaming[2].data.value(QStringLiteral("roaming")), QStringLiteral("ja"));
    QVERIFY(roaming[2].description.contains(QStringLiteral("Roaming: ja")));
}

void TestTrackExport::device_text_stays_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("in_xml");  // as an XML reader gives it back
    QTest::addColumn<QString>("in_csv");  // as a CSV cell holds it

    // Characters XML cannot carry, such as controls other than tab, CR and LF, a lone surrogate or
    // U+FFFF, are expected as U+FFFD in XML and CSV alike.
    const QString bad = QString(QChar(QChar::ReplacementCharacter));
    QTest::newRow("markup") << QStringLiteral("<b>Net</b> & 'Co'") << QStringLiteral("<b>Net</b> & 'Co'")
                            << QStringLiteral("<b>Net</b> & 'Co'");
    QTest::newRow("control characters") << QStringLiteral("A\x01" "B\x1b" "C\tD") << QStringLiteral("A") + bad + "B" + bad + "C\tD"
                                        << QStringLiteral("A") + bad + "B" + bad + "C\tD";
    QTest::newRow("lone surrogate and U+FFFF") << QString(QChar(0xd800)) + QChar(0xffff) + QStringLiteral("x")
                                               << bad + bad + QStringLiteral("x") << bad + bad + QStringLiteral("x");
    // An XML reader turns a literal CR LF into LF. Getting "a\r\nb" back therefore needs the
    // export to write the CR as a character reference.
    QTest::newRow("carriage return kept") << QStringLiteral("a\r\nb") << QStringLiteral("a\r\nb")
                                          << QStringLiteral("a\r\nb");
    QTest::newRow("emoji") << QStringLiteral("Netz \U0001F4F6") << QStringLiteral("Netz \U0001F4F6")
                           << QStringLiteral("Netz \U0001F4F6");
    // CSV cells starting with =, - or @ get a leading apostrophe so spreadsheets keep them as
    // text. XML keeps them as they are.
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

    // Three points a second apart carry the same text as operator, mode and connection.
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
    // The description's HTML is itself XML text. After the reader removes one level of escaping,
    // the device text must still be HTML-escaped.
    QVERIFY2(kml[0].description.contains(QStringLiteral("Betreiber: ") + in_xml.toHtmlEscaped()),
             qPrintable(kml[0].description));
    // The name is the mode followed by the class: -75 dBm is "Stufe 3" under the default
    // thresholds.
    QCOMPARE(kml[0].name, in_xml + QStringLiteral(", Stufe 3"));

    // The cell in RFC 4180 quoting, as far as it needs any.
    const QString row = QString::fromUtf8(track_csv(points, kThresholds)).section(QStringLiteral("\r\n"), 1);
    QString quoted = in_csv;
    // Quoting applies only when the cell holds a comma, quote, CR or LF, and inner quotes are
    // doubled. The formula case becomes "'=HYPERLINK(""x"")" including its outer quotes.
    if (quoted.contains(QRegularExpression(QStringLiteral("[,\"\r\n]"))))
        quoted = QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // The same text must appear in two neighbouring cells, each bounded by commas.
    QVERIFY2(row.contains(QLatin1Char(',') + quoted + QLatin1Char(',') + quoted + QLatin1Char(',')), qPrintable(row));
}

void TestTrackExport::utc_times_data()
{
    QTest::addColumn<qint64>("ms");
    // The rows cover negative milliseconds, a leap day's last millisecond, a time past the 32-bit
    // seconds limit of 2038, and 2100, which is no leap year.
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
    // Splitting on LF leaves CR only at the line end, not in the first cell, which holds the time.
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
    // With no points, both XML files must still be well-formed and the CSV holds only its header
    // line.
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
    // An old fahrt.csv must be replaced, not kept or left beside the new one.
    old.write("alt");
    old.close();

    QCOMPARE(write_track_exports(base, points, kThresholds), QStringList());
    // Listing hidden files too means no temporary file is left beside the four. The list is sorted
    // by name.
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(names, QStringList({QStringLiteral("fahrt.csv"), QStringLiteral("fahrt.gpkg"), QStringLiteral("fahrt.gpx"),
                                 QStringLiteral("fahrt.kml")}));
    QFile csv(base + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(), track_csv(points, kThresholds));

    // A folder that is not there: every file named, nothing left anywhere.
    const QString missing = dir.filePath(QStringLiteral("weg/fahrt"));
    // Every format that failed is named, in this order.
    QCOMPARE(write_track_exports(missing, points, kThresholds),
             QStringList({missing + QStringLiteral(".gpx"), missing + QStringLiteral(".kml"),
                          missing + QStringLiteral(".csv"), missing + QStringLiteral(".gpkg")}));
    // Still only the four files: the missing folder is not created and nothing is left behind.
    names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(names.size(), 4);

    // A GeoPackage that cannot be completed leaves the old file and nothing beside it.
    std::unique_ptr<TrackWriter> writer =
        open_track_writer(kTrackFormats[3], base + QStringLiteral(".gpkg"), kThresholds);
    QVERIFY(writer);
    writer->add(points[0]);
    // While the GeoPackage is being written, a second file exists beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 5);  // the new one beside the old
    // Destroying the writer without completing it must remove that file. The names with a dot are
    // the four earlier files, so the old fahrt.gpkg stays.
    writer.reset();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), names.filter(QStringLiteral(".")));
}

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestTrackExport)
#include "tst_track_export.moc"
