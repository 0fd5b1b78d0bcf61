/*
 * Builds a GeoPackage as an SQLite file beside the target and fills it as points arrive. Each
 * point becomes a row of "punkte" at once and also goes to a RouteSegments, whose callback
 * add_segment writes each finished segment as a line into "strecke". Any failing statement clears
 * ok_, after which further points are dropped and finish() returns false. finish() writes the
 * bounding box, commits the one transaction that begin() opened, closes the connection and renames
 * the temporary file over the target; the destructor deletes the temporary file if that rename
 * never happened.
 */
#include "track/track_geopackage.h"

#include "display/signal_levels.h"
#include "files/replace_file.h"
#include "track/track_export_parts.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QVariant>
#include <QtEndian>

#include <cstdio>

namespace {

// The reference-system id written into every geometry header, into gpkg_contents and into
// gpkg_geometry_columns; it must match the WGS 84 row that kSchema inserts into
// gpkg_spatial_ref_sys.
constexpr int kWgs84 = 4326;

// The fields of a point, in the order of the CSV's columns (without the
// position, which is the geometry).
const char kPointFields[] =
    "zeit_utc DATETIME, hoehe_m REAL, fix INTEGER, satelliten INTEGER, hdop REAL, pegel_dbm INTEGER, "
    "pegelstufe INTEGER, netz TEXT, betreiber TEXT, roaming TEXT, verbindung TEXT, bytes_gesendet INTEGER, "
    "bytes_empfangen INTEGER, signalklasse TEXT, geschwindigkeit_kmh REAL, kurs_grad REAL, temperatur_c REAL, "
    "spannung_v REAL";
// Fields of a line in "strecke". add_segment binds its values in this order, after the geometry.
const char kSegmentFields[] =
    "signalklasse TEXT, netz TEXT, betreiber TEXT, roaming TEXT, pegel_min_dbm INTEGER, pegel_max_dbm INTEGER, "
    "beginn DATETIME, ende DATETIME, geschwindigkeit_max_kmh REAL";

// Run in order by begin(). The reference-system and contents tables must exist before layer()
// registers a layer in them.
const char *const kSchema[] = {
    "PRAGMA application_id = 1196444487",  // "GPKG"
    "PRAGMA user_version = 10300",          // version 1.3
    "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT NOT NULL, srs_id INTEGER NOT NULL PRIMARY KEY, "
    "organization TEXT NOT NULL, organization_coordsys_id INTEGER NOT NULL, definition TEXT NOT NULL, "
    "description TEXT)",
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined cartesian SRS', -1, 'NONE', -1, 'undefined', "
    "'undefined cartesian coordinate reference system')",
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('Undefined geographic SRS', 0, 'NONE', 0, 'undefined', "
    "'undefined geographic coordinate reference system')",
    "INSERT INTO gpkg_spatial_ref_sys VALUES ('WGS 84 geodetic', 4326, 'EPSG', 4326, 'GEOGCS[\"WGS 84\","
    "DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563,AUTHORITY[\"EPSG\",\"7030\"]],"
    "AUTHORITY[\"EPSG\",\"6326\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],"
    "UNIT[\"degree\",0.0174532925199433,AUTHORITY[\"EPSG\",\"9122\"]],AXIS[\"Latitude\",NORTH],"
    "AXIS[\"Longitude\",EAST],AUTHORITY[\"EPSG\",\"4326\"]]', "
    "'longitude/latitude coordinates in decimal degrees on the WGS 84 spheroid')",
    "CREATE TABLE gpkg_contents (table_name TEXT NOT NULL PRIMARY KEY, data_type TEXT NOT NULL, "
    "identifier TEXT UNIQUE, description TEXT DEFAULT '', last_change DATETIME NOT NULL DEFAULT "
    "(strftime('%Y-%m-%dT%H:%M:%fZ','now')), min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y DOUBLE, "
    "srs_id INTEGER, CONSTRAINT fk_gc_r_srs_id FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys(srs_id))",
    "CREATE TABLE gpkg_geometry_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, "
    "geometry_type_name TEXT NOT NULL, srs_id INTEGER NOT NULL, z TINYINT NOT NULL, m TINYINT NOT NULL, "
    "CONSTRAINT pk_geom_cols PRIMARY KEY (table_name, column_name), CONSTRAINT uk_gc_table_name UNIQUE "
    "(table_name), CONSTRAINT fk_gc_tn FOREIGN KEY (table_name) REFERENCES gpkg_contents(table_name), "
    "CONSTRAINT fk_gc_srs FOREIGN KEY (srs_id) REFERENCES gpkg_spatial_ref_sys (srs_id))",
};

// The geometry blobs are little endian throughout, as bit 0 of the header flags declares.
void put_le32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// Appends the eight bytes of the double, low byte first, as WKB expects with byte-order mark 1.
void put_double(QByteArray &out, double value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// Header: magic "GP", version 0, flags (bit 0 little endian, bits 1-3 the
// envelope: 0 none, 1 x and y), the reference system.
QByteArray geometry_header(bool envelope)
{
    // The result is eight bytes: two magic bytes, the version, the flags and the four-byte
    // reference-system id.
    QByteArray out("GP", 2);
    out += char(0);
    // Envelope code 1 sits in bits 1-3, so with bit 0 set the flags are 0x03; without an envelope
    // they are 0x01.
    out += char(envelope ? 0x03 : 0x01);
    put_le32(out, kWgs84);
    return out;
}

// An insert of a feature: the id is the table's, then the geometry and the fields.
QString insert_into(const char *table, const char *fields)
{
    // Counts columns by their commas, so no field definition may contain a comma. For
    // kSegmentFields, 8 commas give 9 columns, which gives 10 placeholders with the geometry's.
    // The leading NULL lets SQLite choose the fid.
    const int count = QString::fromLatin1(fields).count(QLatin1Char(',')) + 1;
    QString sql = QStringLiteral("INSERT INTO %1 VALUES (NULL, ?").arg(QLatin1String(table));
    for (int i = 0; i < count; ++i)
        sql += QStringLiteral(", ?");
    return sql + QLatin1Char(')');
}

// A value as recorded: a GIS rounds for display itself.
QVariant number_or_null(double value)
{
    // Unknown measurements are kept as NaN, and they are stored as a typed NULL rather than a
    // number.
    if (!std::isfinite(value))
        return QVariant(QMetaType(QMetaType::Double));
    return value;
}

QVariant text_or_null(const QString &text)
{
    // Empty text means not reported, so it is stored as NULL and not as an empty string.
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

QVariant int_or_null(qint64 value, bool is_known)
{
    // A typed NULL, so an unknown count is not written as zero.
    return is_known ? QVariant(value) : QVariant(QMetaType(QMetaType::LongLong));
}

// Used in the order begin(), add() for each point, then finish(). A failure at any step makes
// every later step do nothing.
class GeoPackageWriter : public TrackWriter
{
public:
    GeoPackageWriter(const QString &path, const SignalThresholds &thresholds)
        : path_(path), thresholds_(thresholds),
          segments_(thresholds, [this](const RouteSegment &segment) { add_segment(segment); })
    {
        // QSqlDatabase keys connections by name process-wide. The atomic counter gives each writer
        // its own name, so writers open at the same time do not share or replace one connection.
        static QAtomicInt counter;
        connection_ = QStringLiteral("telvista-gpkg-%1").arg(counter.fetchAndAddRelaxed(1));
    }

    ~GeoPackageWriter() override
    {
        // The connection is closed first, so SQLite no longer holds the file when it is removed.
        close();
        if (!temp_path_.isEmpty())
            QFile::remove(temp_path_);
    }

    bool begin()
    {
        // A target that is not a replaceable file is refused before anything is written.
        if (!replaceable_file(path_) || !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
            return false;
        // The new file is made beside the target under a name of its own.
        const QFileInfo target(path_);
        // A hidden name in the target's own directory keeps the final rename on one filesystem,
        // where it is a single step.
        QTemporaryFile temp(target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
        // The file must outlive this QTemporaryFile. Its removal is left to the destructor, and it
        // is skipped after a successful rename.
        temp.setAutoRemove(false);
        if (!temp.open())
            return false;
        temp_path_ = temp.fileName();
        temp.close();
        {
            // The handle lives only in this block, so no copy of it remains when close() calls
            // removeDatabase.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
            db.setDatabaseName(temp_path_);
            if (!db.open())
                return fail();
        }
        QSqlQuery query(database());
        for (const char *statement : kSchema) {
            if (!query.exec(QLatin1String(statement)))
                return fail();
        }
        // The file is complete only when renamed into place; a journal
        // would protect nothing.
        if (!query.exec(QStringLiteral("PRAGMA journal_mode = OFF")) || !query.exec(QStringLiteral("PRAGMA synchronous = OFF"))
            || !layer("punkte", "POINT", kPointFields, "Punkte der Fahrt mit allen Werten")
            || !layer("strecke", "LINESTRING", kSegmentFields, "Strecke der Fahrt nach Signalstufe")
            || !database().transaction())
            return fail();
        // Both inserts are prepared once and reused for every row. Every row goes into the single
        // transaction begun above, so a failure before finish() leaves nothing committed.
        points_ = std::make_unique<QSqlQuery>(database());
        points_->prepare(insert_into("punkte", kPointFields));
        segment_query_ = std::make_unique<QSqlQuery>(database());
        segment_query_->prepare(insert_into("strecke", kSegmentFields));
        return ok_;
    }

    void add(const TrackPoint &p) override
    {
        // After a failure, points are ignored; finish() reports the failure.
        if (!ok_)
            return;
        // The layers' bounding box grows with each point, in longitude and latitude.
        extend(p.longitude, p.latitude);
        // A level of 0 stands for no level and is written as NULL in "pegelstufe".
        const int level = p.has_level ? signal_level(p.level_dbm, thresholds_) : 0;
        // The geometry, then one value per column of kPointFields in their order: 1 + 18 = 19
        // values, matching the 19 placeholders of insert_into. A negative satellite count, hdop or
        // byte count stands for unknown.
        const QVariant values[] = {
            geopackage_point(p.longitude, p.latitude),
            QString::fromLatin1(time_text(p.time_ms)),
            number_or_null(p.altitude),
            p.fix_quality,
            int_or_null(p.satellites, p.satellites >= 0),
            number_or_null(p.hdop >= 0 ? p.hdop : NAN),
            int_or_null(p.level_dbm, p.has_level),
            int_or_null(level, level > 0),
            text_or_null(p.network_mode),
            text_or_null(p.operator_name),
            text_or_null(roaming_text(p.roaming)),
            text_or_null(p.connection),
            int_or_null(p.bytes_sent, p.bytes_sent >= 0),
            int_or_null(p.bytes_received, p.bytes_received >= 0),
            QString::fromUtf8(class_text(p, thresholds_)),
            number_or_null(p.speed_kmh),
            number_or_null(p.course_deg),
            number_or_null(p.temperature_c),
            number_or_null(p.supply_v),
        };
        for (int i = 0; i < int(std::size(values)); ++i)
            points_->bindValue(i, values[i]);
        if (!points_->exec())
            ok_ = false;
        // Passed on after the point's own row. This may end the previous segment and call
        // add_segment within this call.
        segments_.add(p);
    }

    bool finish() override
    {
        if (!ok_)
            return false;
        // Emits the last open segment. Its insert can fail, so ok_ is checked again afterwards.
        segments_.finish();
        if (!ok_)
            return false;
        QSqlQuery query(database());
        // Both layers get the box of all points, since each line consists of track points. Without
        // any point the bounds are NULL.
        for (const char *table : {"punkte", "strecke"}) {
            query.prepare(QStringLiteral("UPDATE gpkg_contents SET min_x = ?, min_y = ?, max_x = ?, max_y = ? "
                                         "WHERE table_name = ?"));
            query.addBindValue(any_ ? QVariant(min_x_) : QVariant());
            query.addBindValue(any_ ? QVariant(min_y_) : QVariant());
            query.addBindValue(any_ ? QVariant(max_x_) : QVariant());
            query.addBindValue(any_ ? QVariant(max_y_) : QVariant());
            query.addBindValue(QLatin1String(table));
            if (!query.exec())
                return fail();
        }
        // Releases the statement before the commit and before close() removes the connection.
        query.finish();
        if (!database().commit())
            return fail();
        // The connection is closed before the rename, so the file is complete and no longer held.
        close();
        // Renamed over the target only if that is still a regular file.
        if (!replaceable_file(path_)
            || std::rename(QFile::encodeName(temp_path_).constData(), QFile::encodeName(path_).constData()) != 0)
            return false;
        // Cleared so the destructor does not delete what is now the target.
        temp_path_.clear();
        return true;
    }

private:
    // Looks up the named connection without opening it.
    QSqlDatabase database() const { return QSqlDatabase::database(connection_, false); }

    bool fail()
    {
        ok_ = false;
        return false;
    }

    // The prepared queries belong to the connection, so they are released before it is closed and
    // removed. After a failure, the rollback drops the uncommitted transaction.
    void close()
    {
        points_.reset();
        segment_query_.reset();
        if (QSqlDatabase::contains(connection_)) {
            {
                QSqlDatabase db = database();
                if (db.isOpen()) {
                    db.rollback();  // nothing to undo after a commit
                    db.close();
                }
            }
            // Called only after the handle above has gone out of scope.
            QSqlDatabase::removeDatabase(connection_);
        }
    }

    // Creates the feature table, registers it as a features layer in gpkg_contents and declares
    // its geometry column as 2D without measures (z and m 0). Returns false at the first failing
    // statement; begin() turns that into fail().
    bool layer(const char *table, const char *geometry, const char *fields, const char *description)
    {
        QSqlQuery query(database());
        if (!query.exec(QStringLiteral("CREATE TABLE %1 (fid INTEGER PRIMARY KEY AUTOINCREMENT, geom %2, %3)")
                            .arg(QLatin1String(table), QLatin1String(geometry), QLatin1String(fields))))
            return false;
        query.prepare(QStringLiteral("INSERT INTO gpkg_contents (table_name, data_type, identifier, description, "
                                     "srs_id) VALUES (?, 'features', ?, ?, ?)"));
        query.addBindValue(QLatin1String(table));
        query.addBindValue(QLatin1String(table));
        query.addBindValue(QString::fromUtf8(description));
        query.addBindValue(kWgs84);
        if (!query.exec())
            return false;
        query.prepare(QStringLiteral("INSERT INTO gpkg_geometry_columns VALUES (?, 'geom', ?, ?, 0, 0)"));
        query.addBindValue(QLatin1String(table));
        query.addBindValue(QLatin1String(geometry));
        query.addBindValue(kWgs84);
        return query.exec();
    }

    // The first point sets all four bounds, and each later point only widens them.
    void extend(double x, double y)
    {
        if (!any_) {
            min_x_ = max_x_ = x;
            min_y_ = max_y_ = y;
            any_ = true;
            return;
        }
        min_x_ = std::min(min_x_, x);
        max_x_ = std::max(max_x_, x);
        min_y_ = std::min(min_y_, y);
        max_y_ = std::max(max_y_, y);
    }

    void add_segment(const RouteSegment &segment)
    {
        if (!ok_)
            return;
        // Holds pointers to the points only for this call. segment.points and segment.end live in
        // RouteSegments, which clears them when it starts the next segment.
        std::vector<const TrackPoint *> line;
        line.reserve(segment.points.size() + 1);
        for (const TrackPoint &p : segment.points)
            line.push_back(&p);
        // The next segment's first point makes the lines join. Before a gap, the end is the
        // segment's own last point, which is already in the line.
        if (segment.runs_on)
            line.push_back(&segment.end);
        // A line needs two points: a point alone is a line of no length.
        if (line.size() == 1)
            line.push_back(line.front());
        // The envelope is written as min x, max x, min y, max y. For example, the points (10, 50)
        // and (11, 49) give 10, 11, 49, 50.
        double lo_x = line.front()->longitude, hi_x = lo_x, lo_y = line.front()->latitude, hi_y = lo_y;
        for (const TrackPoint *p : line) {
            lo_x = std::min(lo_x, p->longitude);
            hi_x = std::max(hi_x, p->longitude);
            lo_y = std::min(lo_y, p->latitude);
            hi_y = std::max(hi_y, p->latitude);
        }
        QByteArray blob = geometry_header(true);
        for (const double v : {lo_x, hi_x, lo_y, hi_y})
            put_double(blob, v);
        // The WKB part: byte-order mark 1 (little endian), geometry type 2 (LineString), the point
        // count, then longitude and latitude of each point.
        blob += char(1);
        put_le32(blob, 2);
        put_le32(blob, quint32(line.size()));
        for (const TrackPoint *p : line) {
            put_double(blob, p->longitude);
            put_double(blob, p->latitude);
        }
        // RouteSegments cuts at every change of network mode, so the first point's mode is the
        // mode of the whole segment.
        const SegmentFacts facts = segment_facts(segment);
        // The geometry, then the 9 columns of kSegmentFields in their order.
        const QVariant values[] = {
            blob,
            facts.class_name,
            text_or_null(segment.points.front().network_mode),
            text_or_null(facts.operators.join(QStringLiteral(", "))),
            text_or_null(facts.roaming),
            int_or_null(facts.low, facts.any_level),
            int_or_null(facts.high, facts.any_level),
            QString::fromLatin1(facts.begin),
            QString::fromLatin1(facts.finish),
            number_or_null(facts.top_speed),
        };
        for (int i = 0; i < int(std::size(values)); ++i)
            segment_query_->bindValue(i, values[i]);
        if (!segment_query_->exec())
            ok_ = false;
    }

    QString path_;
    // Empty until begin() creates the file, and again after a successful rename.
    QString temp_path_;
    QString connection_;
    SignalThresholds thresholds_;
    // Its callback captures this and calls add_segment. It is declared after thresholds_, which
    // its constructor also uses.
    RouteSegments segments_;
    std::unique_ptr<QSqlQuery> points_;
    std::unique_ptr<QSqlQuery> segment_query_;
    // Once false, it stays false for the life of the writer.
    bool ok_ = true;
    // Whether the min and max fields below have been set by a point yet.
    bool any_ = false;
    double min_x_ = 0, min_y_ = 0, max_x_ = 0, max_y_ = 0;
};

} // namespace

// A point is written without an envelope, since its envelope would be the point itself. The blob
// is 29 bytes: the 8-byte header, the byte-order mark, type 1 (Point), then longitude and
// latitude.
QByteArray geopackage_point(double longitude, double latitude)
{
    QByteArray out = geometry_header(false);
    out += char(1);  // WKB little endian
    put_le32(out, 1);
    put_double(out, longitude);
    put_double(out, latitude);
    return out;
}

// If begin() fails, the writer is destroyed here, which closes its connection and deletes any
// temporary file.
std::unique_ptr<TrackWriter> open_geopackage(const QString &path, const SignalThresholds &thresholds)
{
    auto writer = std::make_unique<GeoPackageWriter>(path, thresholds);
    if (!writer->begin())
        return nullptr;
    return writer;
}
