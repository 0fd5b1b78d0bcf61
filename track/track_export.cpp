#include "track/track_export.h"

#include "files/replace_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Whether XML 1.0 allows the character; the rest of the UTF-16 code units
// (lone surrogates) are judged by the caller.
bool xml_char(char32_t c)
{
    if (c < 0x20)
        return c == '\t' || c == '\n' || c == '\r';
    return c != 0xfffe && c != 0xffff;
}

// The device's text with what no XML document (and no sensible CSV cell)
// may hold replaced: control characters, lone surrogates, U+FFFE/U+FFFF.
QString clean_text(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || !xml_char(c.unicode())) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

void append_xml(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = clean_text(text).toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\r': out += "&#13;"; break;  // kept, not folded into a line break by the reader
        default: out += c;
        }
    }
}

// "2026-03-01T09:05:07.250Z", from milliseconds since the epoch.
void append_time(QByteArray &out, qint64 ms)
{
    qint64 seconds = ms / 1000;
    int millis = int(ms % 1000);
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    qint64 days = seconds / 86400;
    qint64 of_day = seconds % 86400;
    if (of_day < 0) {
        of_day += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian).
    const qint64 z = days + 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 0 || year > 9999) {
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                                         static_cast<long long>(year), month, day, int(of_day / 3600),
                                         int(of_day / 60 % 60), int(of_day % 60), millis);
        out.append(buffer, length);
        return;
    }
    char text[] = "0000-00-00T00:00:00.000Z";
    const auto put = [&text](int at, int digits, int value) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10)
            text[i] = char('0' + value % 10);
    };
    put(0, 4, int(year));
    put(5, 2, month);
    put(8, 2, day);
    put(11, 2, int(of_day / 3600));
    put(14, 2, int(of_day / 60 % 60));
    put(17, 2, int(of_day % 60));
    put(20, 3, millis);
    out.append(text, sizeof text - 1);
}

QByteArray time_text(qint64 ms)
{
    QByteArray out;
    append_time(out, ms);
    return out;
}

void append_int(QByteArray &out, qint64 value)
{
    char buffer[24];
    char *end = buffer + sizeof buffer;
    char *at = end;
    const bool negative = value < 0;
    quint64 rest = negative ? 0 - quint64(value) : quint64(value);
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest);
    if (negative)
        *--at = '-';
    out.append(at, end - at);
}

// Fixed decimals, as printf("%.*f") writes them but without its cost; the
// last digit may differ from printf's where a value lies exactly halfway.
void append_number(QByteArray &out, double value, int decimals)
{
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals < 0 || decimals > 8 || !(std::fabs(value) < 1e9)) {
        char buffer[400];
        const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        out.append(buffer, length);
        return;
    }
    const qint64 scaled = std::llround(std::fabs(value) * kScale[decimals]);
    const qint64 unit = qint64(kScale[decimals]);
    if (value < 0 && scaled != 0)
        out += '-';
    append_int(out, scaled / unit);
    if (decimals == 0)
        return;
    out += '.';
    char digits[8];
    qint64 fraction = scaled % unit;
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
        digits[i] = char('0' + fraction % 10);
    out.append(digits, decimals);
}

// The last text escaped, and its escaped form: a point mostly carries the
// same operator and network as the one before.
class EscapedText
{
public:
    template <typename Escape>
    void append(QByteArray &out, const QString &text, Escape escape)
    {
        if (!valid_ || text != text_) {
            text_ = text;
            escaped_.clear();
            escape(escaped_, text);
            valid_ = true;
        }
        out += escaped_;
    }

private:
    QString text_;
    QByteArray escaped_;
    bool valid_ = false;
};

// Coordinates to 1e-7 degrees, about a centimetre.
constexpr int kCoordinateDecimals = 7;

// The class of a point as the files write it, made once rather than per point.
const QByteArray &class_text(const TrackPoint &point, const SignalThresholds &thresholds)
{
    static const auto texts = [] {
        std::array<QByteArray, kSignalClassCount> out;
        for (int i = 0; i < kSignalClassCount; ++i)
            out[std::size_t(i)] = signal_class_text(SignalClass(i)).toUtf8();
        return out;
    }();
    return texts[std::size_t(signal_class(point, thresholds))];
}

QString roaming_text(TrackPoint::Roaming roaming)
{
    switch (roaming) {
    case TrackPoint::Roaming::Home: return QStringLiteral("nein");
    case TrackPoint::Roaming::Roaming: return QStringLiteral("ja");
    case TrackPoint::Roaming::Unknown: break;
    }
    return QString();
}

// --- KML --------------------------------------------------------------------

// Style of a class: a level's is named by the lamp colour of its bars.
const char *style_id(SignalClass signal)
{
    switch (signal) {
    case SignalClass::NoLevel: return "pegel_keiner";
    case SignalClass::NoNetwork: return "kein_netz";
    default: break;
    }
    switch (level_lamp(class_level(signal))) {
    case Lamp::Red: return "pegel_rot";
    case Lamp::Amber: return "pegel_gelb";
    default: return "pegel_gruen";
    }
}

// One class of each style, for its colour.
constexpr SignalClass kStyleClasses[] = {SignalClass::Level1, SignalClass::Level3, SignalClass::Level6,
                                         SignalClass::NoLevel, SignalClass::NoNetwork};

// KML colours are "aabbggrr".
QByteArray kml_colour(quint32 rgb)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "ff%02x%02x%02x", unsigned(rgb & 0xff), unsigned((rgb >> 8) & 0xff),
                  unsigned((rgb >> 16) & 0xff));
    return buffer;
}

// A map viewer shows a description as HTML: the device's text goes in as
// text, our own line breaks as markup.
QString html_lines(const QStringList &lines)
{
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return escaped.join(QStringLiteral("<br>"));
}

constexpr qsizetype kMaxOperatorsNamed = 4;

void append_kml_data(QByteArray &out, const char *name, const QString &value)
{
    out += "    <Data name=\"";
    out += name;
    out += "\"><value>";
    append_xml(out, value);
    out += "</value></Data>\n";
}

// The segment's own points are `first` to `last`, all of class `signal`;
// its line runs on to `end` (the next segment's first point, or `last`
// before a gap).
void append_kml_segment(QByteArray &out, const std::vector<TrackPoint> &points, size_t first, size_t last,
                        size_t end, SignalClass signal)
{
    const TrackPoint &start = points[first];
    const QString mode = start.network_mode.isEmpty() ? QStringLiteral("unbekannt") : start.network_mode;
    const QString class_name = signal_class_text(signal);
    // Where there is no network, its mode says nothing more.
    const QString name = signal == SignalClass::NoNetwork ? class_name : mode + QStringLiteral(", ") + class_name;

    QStringList operators;
    int low = 0, high = 0;
    bool any_level = false;
    for (size_t i = first; i <= last; ++i) {
        const TrackPoint &p = points[i];
        // A few names at most, whatever the device sent.
        if (!p.operator_name.isEmpty() && operators.size() <= kMaxOperatorsNamed
            && !operators.contains(p.operator_name))
            operators << p.operator_name;
        if (p.has_level) {
            low = any_level ? std::min(low, p.level_dbm) : p.level_dbm;
            high = any_level ? std::max(high, p.level_dbm) : p.level_dbm;
            any_level = true;
        }
    }
    if (operators.size() > kMaxOperatorsNamed) {
        operators.resize(kMaxOperatorsNamed);
        operators << QStringLiteral("…");
    }
    const QString roaming = roaming_text(start.roaming);
    const QString begin = QString::fromLatin1(time_text(start.time_ms));
    const QString finish = QString::fromLatin1(time_text(points[end].time_ms));

    QStringList lines;
    lines << QStringLiteral("Signalklasse: ") + class_name << QStringLiteral("Netz: ") + mode;
    if (!operators.isEmpty())
        lines << QStringLiteral("Betreiber: ") + operators.join(QStringLiteral(", "));
    if (!roaming.isEmpty())
        lines << QStringLiteral("Roaming: ") + roaming;
    if (any_level) {
        lines << (low == high ? QStringLiteral("Pegel: %1 dBm").arg(low)
                              : QStringLiteral("Pegel: %1 bis %2 dBm").arg(low).arg(high));
    } else {
        lines << QStringLiteral("Pegel: keine Meldung");
    }
    lines << QStringLiteral("Von ") + begin << QStringLiteral("Bis ") + finish;

    // Children in the order of the KML 2.2 schema: name, description, time,
    // style, data, geometry.
    out += "  <Placemark>\n   <name>";
    append_xml(out, name);
    out += "</name>\n   <description>";
    append_xml(out, html_lines(lines));
    out += "</description>\n   <TimeSpan><begin>";
    out += begin.toLatin1();
    out += "</begin><end>";
    out += finish.toLatin1();
    out += "</end></TimeSpan>\n   <styleUrl>#";
    out += style_id(signal);
    out += "</styleUrl>\n   <ExtendedData>\n";
    append_kml_data(out, "signalklasse", class_name);
    append_kml_data(out, "pegel_min_dbm", any_level ? QString::number(low) : QString());
    append_kml_data(out, "pegel_max_dbm", any_level ? QString::number(high) : QString());
    append_kml_data(out, "netz", start.network_mode);
    append_kml_data(out, "betreiber", operators.join(QStringLiteral(", ")));
    append_kml_data(out, "roaming", roaming);
    append_kml_data(out, "beginn", begin);
    append_kml_data(out, "ende", finish);
    out += "   </ExtendedData>\n";
    if (first == end) {
        out += "   <Point><coordinates>";
    } else {
        out += "   <LineString><tessellate>1</tessellate><coordinates>";
    }
    for (size_t i = first; i <= end; ++i) {
        if (i > first)
            out += ' ';
        append_number(out, points[i].longitude, kCoordinateDecimals);
        out += ',';
        append_number(out, points[i].latitude, kCoordinateDecimals);
    }
    out += first == end ? "</coordinates></Point>\n" : "</coordinates></LineString>\n";
    out += "  </Placemark>\n";
}

// --- CSV --------------------------------------------------------------------

void append_csv_text(QByteArray &out, const QString &text)
{
    QString cell = clean_text(text);
    if (!cell.isEmpty()) {
        const QChar lead = cell.front();
        if (lead == QLatin1Char('=') || lead == QLatin1Char('+') || lead == QLatin1Char('-')
            || lead == QLatin1Char('@') || lead == QLatin1Char('\t') || lead == QLatin1Char('\r'))
            cell.prepend(QLatin1Char('\''));
    }
    const QByteArray utf8 = cell.toUtf8();
    if (utf8.contains(',') || utf8.contains('"') || utf8.contains('\n') || utf8.contains('\r')) {
        out += '"';
        for (const char c : utf8) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    } else {
        out += utf8;
    }
}

} // namespace

QByteArray track_gpx(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds)
{
    QByteArray out;
    out.reserve(qsizetype(points.size()) * 420 + 1024);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"Telvista " TELVISTA_VERSION "\"\n"
           "     xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
           "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
           "     xmlns:tv=\"";
    out += kTrackGpxNamespace;
    out += "\"\n"
           "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
           "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
    if (!points.empty()) {
        out += " <metadata><time>";
        append_time(out, points.front().time_ms);
        out += "</time></metadata>\n";
    }
    out += " <trk>\n  <name>Fahrt";
    if (!points.empty()) {
        out += ' ';
        append_time(out, points.front().time_ms);
    }
    out += "</name>\n";
    EscapedText mode_text, operator_text, roaming_cache, connection_text;
    for (size_t i = 0; i < points.size(); ++i) {
        const TrackPoint &p = points[i];
        if (i == 0 || track_gap(points[i - 1], p)) {
            if (i > 0)
                out += "  </trkseg>\n";
            out += "  <trkseg>\n";
        }
        out += "   <trkpt lat=\"";
        append_number(out, p.latitude, kCoordinateDecimals);
        out += "\" lon=\"";
        append_number(out, p.longitude, kCoordinateDecimals);
        out += "\">";
        if (std::isfinite(p.altitude)) {
            out += "<ele>";
            append_number(out, p.altitude, 1);
            out += "</ele>";
        }
        out += "<time>";
        append_time(out, p.time_ms);
        out += "</time>";
        if (p.fix_quality == 2)
            out += "<fix>dgps</fix>";
        if (p.satellites >= 0) {
            out += "<sat>";
            append_int(out, p.satellites);
            out += "</sat>";
        }
        if (std::isfinite(p.hdop) && p.hdop >= 0) {
            out += "<hdop>";
            append_number(out, p.hdop, 2);
            out += "</hdop>";
        }
        out += "<extensions>";
        if (p.has_level) {
            out += "<tv:signal>";
            append_int(out, p.level_dbm);
            out += "</tv:signal>";
            // The level of the value, as the bars showed it, even where the
            // class says there was no network.
            const int level = signal_level(p.level_dbm, thresholds);
            if (level > 0) {
                out += "<tv:level>";
                append_int(out, level);
                out += "</tv:level>";
            }
        }
        out += "<tv:class>";
        out += class_text(p, thresholds);
        out += "</tv:class>";
        const auto text = [&out](const char *tag, const QString &value, EscapedText &cache) {
            if (value.isEmpty())
                return;
            out += "<tv:";
            out += tag;
            out += '>';
            cache.append(out, value, append_xml);
            out += "</tv:";
            out += tag;
            out += '>';
        };
        text("mode", p.network_mode, mode_text);
        text("operator", p.operator_name, operator_text);
        text("roaming", roaming_text(p.roaming), roaming_cache);
        text("connection", p.connection, connection_text);
        out += "<tv:fix>";
        append_int(out, p.fix_quality);
        out += "</tv:fix></extensions></trkpt>\n";
    }
    if (!points.empty())
        out += "  </trkseg>\n";
    out += " </trk>\n</gpx>\n";
    return out;
}

QByteArray track_kml(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds)
{
    QByteArray out;
    out.reserve(qsizetype(points.size()) * 30 + 4096);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
           " <Document>\n  <name>Fahrt";
    if (!points.empty()) {
        out += ' ';
        append_time(out, points.front().time_ms);
    }
    out += "</name>\n";
    for (const SignalClass signal : kStyleClasses) {
        // IconStyle before LineStyle, as the schema orders them.
        const QByteArray colour = kml_colour(signal_class_rgb(signal));
        out += "  <Style id=\"";
        out += style_id(signal);
        out += "\"><IconStyle><color>";
        out += colour;
        out += "</color></IconStyle><LineStyle><color>";
        out += colour;
        out += "</color><width>4</width></LineStyle></Style>\n";
    }

    // A segment owns the points from `first` until the next change or gap.
    size_t first = 0;
    SignalClass signal = points.empty() ? SignalClass::NoLevel : signal_class(points[0], thresholds);
    for (size_t i = 1; i <= points.size(); ++i) {
        const bool end = i == points.size();
        const bool gap = !end && track_gap(points[i - 1], points[i]);
        const SignalClass next = end ? signal : signal_class(points[i], thresholds);
        const bool change = !end && !gap
            && (next != signal || points[i].network_mode != points[i - 1].network_mode
                || points[i].roaming != points[i - 1].roaming);
        if (!end && !gap && !change)
            continue;
        append_kml_segment(out, points, first, i - 1, change ? i : i - 1, signal);
        first = i;
        signal = next;
    }
    out += " </Document>\n</kml>\n";
    return out;
}

QByteArray track_csv(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds)
{
    QByteArray out;
    out.reserve(qsizetype(points.size()) * 160 + 256);
    out += "zeit_utc,breite,laenge,hoehe_m,fix,satelliten,hdop,pegel_dbm,pegelstufe,netz,betreiber,roaming,"
           "verbindung,bytes_gesendet,bytes_empfangen,signalklasse\r\n";
    EscapedText mode_text, operator_text, roaming_cache, connection_text;
    for (const TrackPoint &p : points) {
        append_time(out, p.time_ms);
        out += ',';
        append_number(out, p.latitude, kCoordinateDecimals);
        out += ',';
        append_number(out, p.longitude, kCoordinateDecimals);
        out += ',';
        if (std::isfinite(p.altitude))
            append_number(out, p.altitude, 1);
        out += ',';
        append_int(out, p.fix_quality);
        out += ',';
        if (p.satellites >= 0)
            append_int(out, p.satellites);
        out += ',';
        if (std::isfinite(p.hdop) && p.hdop >= 0)
            append_number(out, p.hdop, 2);
        out += ',';
        if (p.has_level) {
            append_int(out, p.level_dbm);
            const int level = signal_level(p.level_dbm, thresholds);
            out += ',';
            if (level > 0)
                append_int(out, level);
        } else {
            out += ',';
        }
        out += ',';
        mode_text.append(out, p.network_mode, append_csv_text);
        out += ',';
        operator_text.append(out, p.operator_name, append_csv_text);
        out += ',';
        roaming_cache.append(out, roaming_text(p.roaming), append_csv_text);
        out += ',';
        connection_text.append(out, p.connection, append_csv_text);
        out += ',';
        if (p.bytes_sent >= 0)
            append_int(out, p.bytes_sent);
        out += ',';
        if (p.bytes_received >= 0)
            append_int(out, p.bytes_received);
        out += ',';
        out += class_text(p, thresholds);
        out += "\r\n";
    }
    return out;
}

QStringList write_track_exports(const QString &base_path, const std::vector<TrackPoint> &points,
                                const SignalThresholds &thresholds)
{
    QStringList failed;
    const auto write = [&](const char *suffix, const QByteArray &content) {
        const QString path = base_path + QLatin1String(suffix);
        if (!replace_file(path, content))
            failed << path;
    };
    write(".gpx", track_gpx(points, thresholds));
    write(".kml", track_kml(points, thresholds));
    write(".csv", track_csv(points, thresholds));
    return failed;
}
