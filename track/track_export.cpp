/*
 * Writes drive recordings (sequences of TrackPoint) as GPX, KML and CSV text, and lists these
 * three with the GeoPackage writer as selectable formats. Each text writer derives from
 * TextWriter, which calls begin lazily with the first point, append for each point and end on
 * finish. It builds the text in out_ and spills it in pieces of 256 KiB to an Output: memory,
 * standard output, or a QSaveFile renamed over its target only when complete. Shared helpers
 * format numbers and UTC times without printf and escape device text for XML or CSV, caching the
 * last escaped value per column. The KML writer groups points through RouteSegments into one
 * placemark per segment, which segment_facts summarises.
 */
#include "track/track_export.h"

#include "files/replace_file.h"
#include "track/track_export_parts.h"
#include "track/track_geopackage.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Whether XML 1.0 allows the character; the rest of the UTF-16 code units
// (lone surrogates) are judged by the caller.
bool xml_char(char32_t c)
{
    // Below space, only tab, line feed and carriage return are XML characters; anything else a
    // single UTF-16 unit holds is allowed except the two noncharacters checked next. Valid
    // surrogate pairs never reach this function, as clean_text copies them itself.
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
        // A high surrogate followed by a low one is a valid pair: both units are copied and the
        // index steps over the second. Any other surrogate is lone and becomes U+FFFD, as does a
        // disallowed character. Example: "a", U+0001, "b" gives "a", U+FFFD, "b".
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
    // Escaping byte by byte works on UTF-8 because every byte of a multi-byte sequence is 0x80 or
    // above and cannot match the ASCII characters handled here. Quotes and apostrophes are escaped
    // too, so the result fits attribute values as well as element text.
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
    // Division truncates toward zero, so a negative remainder is moved up by one second or one day
    // and the quotient down. Example: -1 ms gives millis 999 and seconds -1, then of_day 86399 and
    // days -1, written as 1969-12-31T23:59:59.999Z.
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
    // Counts in 400-year eras of 146097 days, with years starting on 1 March so the leap day falls
    // at their end; that is why January and February add one to the year. Trace for 0 ms: z
    // 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, giving day 1, month 1, year 1970.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const qint64 year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // Years outside 0 to 9999 do not fit the four-digit template, so printf writes them with a
    // sign or more digits instead.
    if (year < 0 || year > 9999) {
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                                         static_cast<long long>(year), month, day, int(of_day / 3600),
                                         int(of_day / 60 % 60), int(of_day % 60), millis);
        out.append(buffer, length);
        return;
    }
    // The template already holds the separators and the final Z; put overwrites digits right to
    // left, so each field comes out zero-padded to its width.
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

} // namespace

QByteArray time_text(qint64 ms)
{
    QByteArray out;
    append_time(out, ms);
    return out;
}

namespace {

void append_int(QByteArray &out, qint64 value)
{
    char buffer[24];
    char *end = buffer + sizeof buffer;
    char *at = end;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest qint64 value, whose magnitude does not fit
    // a signed 64-bit value. The 24 bytes hold the 20 digits of the largest magnitude plus a sign.
    // Digits are written from the end backwards: -305 gives "-305".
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
    // NaN and infinity fail the negated comparison and go to printf, as do magnitudes from 1e9 and
    // decimals outside the table. Below 1e9 with at most 8 decimals the scaled value stays under
    // 1e17, well inside qint64.
    if (decimals < 0 || decimals > 8 || !(std::fabs(value) < 1e9)) {
        char buffer[400];
        const int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        out.append(buffer, length);
        return;
    }
    // The magnitude is rounded once to a whole count of the last decimal, then split into integer
    // part and fraction. Example: 12.3456789012 at 7 decimals gives scaled 123456789 and unit
    // 10000000, so "12" and "3456789", written "12.3456789".
    const qint64 scaled = std::llround(std::fabs(value) * kScale[decimals]);
    const qint64 unit = qint64(kScale[decimals]);
    // The sign is written only when something nonzero remains: -0.00000004 at 7 decimals comes out
    // as 0.0000000, not -0.0000000.
    if (value < 0 && scaled != 0)
        out += '-';
    append_int(out, scaled / unit);
    if (decimals == 0)
        return;
    out += '.';
    char digits[8];
    qint64 fraction = scaled % unit;
    // Fraction digits are filled from the last one back, so leading zeros stay: fraction 50 at 3
    // decimals is written "050".
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
        digits[i] = char('0' + fraction % 10);
    out.append(digits, decimals);
}

// The last text escaped, and its escaped form: a point mostly carries the
// same operator and network as the one before.
class EscapedText
{
public:
    // escape runs only when the text differs from the cached one; valid_ marks that the cache is
    // filled, so the first call always escapes. Each column needs its own instance, or texts
    // alternating between columns would be escaped for every point.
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
} // namespace

const QByteArray &class_text(const TrackPoint &point, const SignalThresholds &thresholds)
{
    // Built on first use and indexed by the SignalClass value, so it relies on the classes being
    // numbered 0 to kSignalClassCount - 1. The returned reference stays valid for the life of the
    // program.
    static const auto texts = [] {
        std::array<QByteArray, kSignalClassCount> out;
        for (int i = 0; i < kSignalClassCount; ++i)
            out[std::size_t(i)] = signal_class_text(SignalClass(i)).toUtf8();
        return out;
    }();
    return texts[std::size_t(signal_class(point, thresholds))];
}

namespace {


} // namespace

// Unknown gives an empty string, which the GPX writer leaves out and the CSV writer writes as an
// empty cell.
QString roaming_text(TrackPoint::Roaming roaming)
{
    switch (roaming) {
    case TrackPoint::Roaming::Home: return QStringLiteral("nein");
    case TrackPoint::Roaming::Roaming: return QStringLiteral("ja");
    case TrackPoint::Roaming::Unknown: break;
    }
    return QString();
}

namespace {

bool known(double value)
{
    return std::isfinite(value);
}

// --- Where a file goes ------------------------------------------------------

class Output
{
public:
    virtual ~Output() = default;
    virtual bool write(const QByteArray &data) = 0;
    virtual bool finish() = 0;
};

class MemoryOutput : public Output
{
public:
    explicit MemoryOutput(QByteArray &target) : target_(target) {}
    bool write(const QByteArray &data) override
    {
        target_ += data;
        return true;
    }
    bool finish() override { return true; }

private:
    QByteArray &target_;
};

class StdoutOutput : public Output
{
public:
    bool write(const QByteArray &data) override
    {
        // Succeeds only when fwrite took every byte; finish then flushes and checks the stream's
        // error flag, so a failure held back in the stdio buffer still shows.
        return std::fwrite(data.constData(), 1, std::size_t(data.size()), stdout) == std::size_t(data.size());
    }
    bool finish() override { return std::fflush(stdout) == 0 && !std::ferror(stdout); }
};

// A file written beside its target and renamed over it when complete.
class FileOutput : public Output
{
public:
    explicit FileOutput(const QString &path) : file_(path) {}
    // Fails when replaceable_file refuses the path or the save file cannot be opened; open_output
    // then returns null.
    bool open() { return replaceable_file(file_.fileName()) && file_.open(QIODevice::WriteOnly); }
    bool write(const QByteArray &data) override { return file_.write(data) == data.size(); }
    bool finish() override
    {
        // Flushed first: a write that fails while commit() flushes would
        // still be renamed over the old file.
        if (!file_.flush()) {
            file_.cancelWriting();
            return false;
        }
        return file_.commit();
    }
    // A writer destroyed before finish discards the temporary file, so an unfinished export leaves
    // any existing target unchanged.
    ~FileOutput() override
    {
        if (file_.isOpen())
            file_.cancelWriting();
    }

private:
    QSaveFile file_;
};

std::unique_ptr<Output> open_output(const QString &path)
{
    // "-" stands for standard output, which has no temporary file and no rename.
    if (path == QLatin1String("-"))
        return std::make_unique<StdoutOutput>();
    auto file = std::make_unique<FileOutput>(path);
    if (!file->open())
        return nullptr;
    return file;
}

// A text format: built in a buffer that goes out in pieces of this size.
class TextWriter : public TrackWriter
{
public:
    TextWriter(std::unique_ptr<Output> output, const SignalThresholds &thresholds)
        : output_(std::move(output)), thresholds_(thresholds)
    {
        // Room for one piece plus slack: add spills only after a point has been appended, so the
        // buffer passes kPiece by up to that point's text before it goes out.
        out_.reserve(kPiece + 4096);
    }
    void add(const TrackPoint &point) override
    {
        // The head is written lazily with the first point, so a format can put that point's time
        // into it; begun_ makes begin run exactly once.
        if (!begun_) {
            begin(point);
            begun_ = true;
        }
        append(point);
        if (out_.size() >= kPiece)
            spill();
    }
    // With no points at all the head is still written, with null, so an empty track gives a
    // complete file. The result is false if any earlier write failed or the output could not
    // finish.
    bool finish() override
    {
        if (!begun_) {
            begin(nullptr);
            begun_ = true;
        }
        end();
        spill();
        return ok_ && output_->finish();
    }

protected:
    static constexpr qsizetype kPiece = 256 * 1024;
    // The head of the file; `first` is its first point (null: there is none).
    virtual void begin(const TrackPoint *first) = 0;
    void begin(const TrackPoint &first) { begin(&first); }
    virtual void append(const TrackPoint &point) = 0;
    virtual void end() = 0;
    void spill()
    {
        // ok_ stays false after one failed write, so nothing more goes out; the buffer is cleared
        // either way, keeping memory bounded.
        if (ok_ && !out_.isEmpty())
            ok_ = output_->write(out_);
        out_.clear();
    }

    QByteArray out_;
    std::unique_ptr<Output> output_;
    SignalThresholds thresholds_;
    bool begun_ = false;
    bool ok_ = true;
};

// --- GPX --------------------------------------------------------------------

class GpxWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

private:
    void begin(const TrackPoint *first) override
    {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<gpx version=\"1.1\" creator=\"Telvista " TELVISTA_VERSION "\"\n"
                "     xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
                "     xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
                "     xmlns:tv=\"";
        out_ += kTrackGpxNamespace;
        out_ += "\"\n"
                "     xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
                "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
        // Without a first point the metadata element is left out and the track is named plain
        // "Fahrt".
        if (first) {
            out_ += " <metadata><time>";
            append_time(out_, first->time_ms);
            out_ += "</time></metadata>\n";
        }
        out_ += " <trk>\n  <name>Fahrt";
        if (first) {
            out_ += ' ';
            append_time(out_, first->time_ms);
        }
        out_ += "</name>\n";
    }

    void value(const char *tag, double v, int decimals)
    {
        if (!known(v))
            return;
        out_ += "<tv:";
        out_ += tag;
        out_ += '>';
        append_number(out_, v, decimals);
        out_ += "</tv:";
        out_ += tag;
        out_ += '>';
    }

    void append(const TrackPoint &p) override
    {
        // A new trkseg opens before the first point and whenever track_gap reports a gap between
        // the previous point and this one, closing the open segment first; previous_ is updated
        // only after the test.
        if (!any_ || track_gap(previous_, p)) {
            if (any_)
                out_ += "  </trkseg>\n";
            out_ += "  <trkseg>\n";
        }
        any_ = true;
        previous_ = p;
        out_ += "   <trkpt lat=\"";
        append_number(out_, p.latitude, kCoordinateDecimals);
        out_ += "\" lon=\"";
        append_number(out_, p.longitude, kCoordinateDecimals);
        out_ += "\">";
        // Elements inside trkpt follow the order GPX 1.1 prescribes (ele, time, fix, sat, hdop,
        // extensions); optional ones are left out when unknown.
        if (known(p.altitude)) {
            out_ += "<ele>";
            append_number(out_, p.altitude, 1);
            out_ += "</ele>";
        }
        out_ += "<time>";
        append_time(out_, p.time_ms);
        out_ += "</time>";
        // Only quality 2 maps to a GPX fix value; the raw quality always goes into tv:fix below.
        if (p.fix_quality == 2)
            out_ += "<fix>dgps</fix>";
        if (p.satellites >= 0) {
            out_ += "<sat>";
            append_int(out_, p.satellites);
            out_ += "</sat>";
        }
        // A negative HDOP, like a non-finite one, counts as not reported.
        if (known(p.hdop) && p.hdop >= 0) {
            out_ += "<hdop>";
            append_number(out_, p.hdop, 2);
            out_ += "</hdop>";
        }
        out_ += "<extensions>";
        if (p.has_level) {
            out_ += "<tv:signal>";
            append_int(out_, p.level_dbm);
            out_ += "</tv:signal>";
            // The level of the value, as the bars showed it, even where the
            // class says there was no network.
            const int level = signal_level(p.level_dbm, thresholds_);
            if (level > 0) {
                out_ += "<tv:level>";
                append_int(out_, level);
                out_ += "</tv:level>";
            }
        }
        out_ += "<tv:class>";
        out_ += class_text(p, thresholds_);
        out_ += "</tv:class>";
        // An empty value writes no element at all; each field passes its own cache, so a value
        // repeated from point to point is escaped once.
        const auto text = [this](const char *tag, const QString &value, EscapedText &cache) {
            if (value.isEmpty())
                return;
            out_ += "<tv:";
            out_ += tag;
            out_ += '>';
            cache.append(out_, value, append_xml);
            out_ += "</tv:";
            out_ += tag;
            out_ += '>';
        };
        text("mode", p.network_mode, mode_text_);
        text("operator", p.operator_name, operator_text_);
        text("roaming", roaming_text(p.roaming), roaming_cache_);
        text("connection", p.connection, connection_text_);
        out_ += "<tv:fix>";
        append_int(out_, p.fix_quality);
        out_ += "</tv:fix>";
        value("speed_kmh", p.speed_kmh, 1);
        value("course", p.course_deg, 1);
        value("temp_c", p.temperature_c, 0);
        value("supply_v", p.supply_v, 1);
        out_ += "</extensions></trkpt>\n";
    }

    // The segment is closed only if one was opened, that is, if some point was appended.
    void end() override
    {
        if (any_)
            out_ += "  </trkseg>\n";
        out_ += " </trk>\n</gpx>\n";
    }

    EscapedText mode_text_, operator_text_, roaming_cache_, connection_text_;
    TrackPoint previous_;
    bool any_ = false;
};

constexpr qsizetype kMaxOperatorsNamed = 4;

} // namespace

SegmentFacts segment_facts(const RouteSegment &segment)
{
    SegmentFacts facts;
    // The segment must hold at least one point; mode, roaming and begin come from its first point.
    const TrackPoint &start = segment.points.front();
    facts.mode = start.network_mode.isEmpty() ? QStringLiteral("unbekannt") : start.network_mode;
    facts.class_name = signal_class_text(segment.signal);
    // Where there is no network, its mode says nothing more.
    facts.name = segment.signal == SignalClass::NoNetwork ? facts.class_name
                                                          : facts.mode + QStringLiteral(", ") + facts.class_name;
    for (const TrackPoint &p : segment.points) {
        // A few names at most, whatever the device sent.
        if (!p.operator_name.isEmpty() && facts.operators.size() <= kMaxOperatorsNamed
            && !facts.operators.contains(p.operator_name))
            facts.operators << p.operator_name;
        if (p.has_level) {
            // The first level sets both bounds and later ones widen them: levels -90, -75, -82
            // give low -90 and high -75.
            facts.low = facts.any_level ? std::min(facts.low, p.level_dbm) : p.level_dbm;
            facts.high = facts.any_level ? std::max(facts.high, p.level_dbm) : p.level_dbm;
            facts.any_level = true;
        }
        // The negated comparison also takes a speed when top_speed is not a number, not only when
        // the new speed is greater.
        if (known(p.speed_kmh) && !(p.speed_kmh <= facts.top_speed))
            facts.top_speed = p.speed_kmh;
    }
    if (facts.operators.size() > kMaxOperatorsNamed) {
        facts.operators.resize(kMaxOperatorsNamed);
        facts.operators << QStringLiteral("…");
    }
    facts.roaming = roaming_text(start.roaming);
    facts.begin = time_text(start.time_ms);
    facts.finish = time_text(segment.end.time_ms);
    return facts;
}

namespace {

// --- KML --------------------------------------------------------------------

// Style of a class: a level's is named by the lamp colour of its bars.
const char *style_id(SignalClass signal)
{
    // The two classes without a level have their own styles; each level class takes the style of
    // its lamp colour, so levels sharing a colour share a style.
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
    // rgb is read as 0xRRGGBB and written fully opaque in KML's reversed order: 0xff8000 gives
    // "ff0080ff".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "ff%02x%02x%02x", unsigned(rgb & 0xff), unsigned((rgb >> 8) & 0xff),
                  unsigned((rgb >> 16) & 0xff));
    return buffer;
}

// A map viewer shows a description as HTML: the device's text goes in as
// text, our own line breaks as markup.
QString html_lines(const QStringList &lines)
{
    // Together with append_xml the text is escaped twice, so a viewer that unpacks the XML gets
    // HTML in which the device's text shows literally. Example: "A&B" becomes "A&amp;B" here and
    // "A&amp;amp;B" in the file.
    QStringList escaped;
    for (const QString &line : lines)
        escaped << line.toHtmlEscaped();
    return escaped.join(QStringLiteral("<br>"));
}

void append_kml_data(QByteArray &out, const char *name, const QString &value)
{
    out += "    <Data name=\"";
    out += name;
    out += "\"><value>";
    append_xml(out, value);
    out += "</value></Data>\n";
}

void append_kml_segment(QByteArray &out, const RouteSegment &segment)
{
    const SegmentFacts facts = segment_facts(segment);
    const QString begin = QString::fromLatin1(facts.begin);
    const QString finish = QString::fromLatin1(facts.finish);
    QStringList lines;
    lines << QStringLiteral("Signalklasse: ") + facts.class_name << QStringLiteral("Netz: ") + facts.mode;
    if (!facts.operators.isEmpty())
        lines << QStringLiteral("Betreiber: ") + facts.operators.join(QStringLiteral(", "));
    if (!facts.roaming.isEmpty())
        lines << QStringLiteral("Roaming: ") + facts.roaming;
    // One dBm value when all levels of the segment agree, a range otherwise, and "keine Meldung"
    // when no point reported a level.
    if (facts.any_level) {
        lines << (facts.low == facts.high ? QStringLiteral("Pegel: %1 dBm").arg(facts.low)
                                          : QStringLiteral("Pegel: %1 bis %2 dBm").arg(facts.low).arg(facts.high));
    } else {
        lines << QStringLiteral("Pegel: keine Meldung");
    }
    lines << QStringLiteral("Von ") + begin << QStringLiteral("Bis ") + finish;

    // Children in the order of the KML 2.2 schema: name, description, time,
    // style, data, geometry.
    out += "  <Placemark>\n   <name>";
    append_xml(out, facts.name);
    out += "</name>\n   <description>";
    append_xml(out, html_lines(lines));
    out += "</description>\n   <TimeSpan><begin>";
    out += facts.begin;
    out += "</begin><end>";
    out += facts.finish;
    out += "</end></TimeSpan>\n   <styleUrl>#";
    out += style_id(segment.signal);
    out += "</styleUrl>\n   <ExtendedData>\n";
    // Every Data field is written even when its value is empty, so all placemarks carry the same
    // set of fields.
    append_kml_data(out, "signalklasse", facts.class_name);
    append_kml_data(out, "pegel_min_dbm", facts.any_level ? QString::number(facts.low) : QString());
    append_kml_data(out, "pegel_max_dbm", facts.any_level ? QString::number(facts.high) : QString());
    append_kml_data(out, "netz", segment.points.front().network_mode);
    append_kml_data(out, "betreiber", facts.operators.join(QStringLiteral(", ")));
    append_kml_data(out, "roaming", facts.roaming);
    append_kml_data(out, "beginn", begin);
    append_kml_data(out, "ende", finish);
    append_kml_data(out, "geschwindigkeit_max_kmh",
                    known(facts.top_speed) ? QString::number(facts.top_speed, 'f', 1) : QString());
    out += "   </ExtendedData>\n";
    // A single point that does not run on becomes a Point; anything else becomes a LineString,
    // even a single point that runs on to the segment's end.
    const bool alone = segment.points.size() == 1 && !segment.runs_on;
    out += alone ? "   <Point><coordinates>" : "   <LineString><tessellate>1</tessellate><coordinates>";
    // KML writes longitude before latitude, the reverse of GPX attributes and CSV columns.
    const auto coordinates = [&out](const TrackPoint &p) {
        append_number(out, p.longitude, kCoordinateDecimals);
        out += ',';
        append_number(out, p.latitude, kCoordinateDecimals);
    };
    for (std::size_t i = 0; i < segment.points.size(); ++i) {
        if (i > 0)
            out += ' ';
        coordinates(segment.points[i]);
    }
    // A segment that runs on gets its end point as the last coordinate, so the line continues to
    // it.
    if (segment.runs_on) {
        out += ' ';
        coordinates(segment.end);
    }
    out += alone ? "</coordinates></Point>\n" : "</coordinates></LineString>\n";
    out += "  </Placemark>\n";
}

class KmlWriter : public TextWriter
{
public:
    // The callback appends each finished segment into out_, owned by the base class; the base is
    // constructed first, so out_ already exists when segments_ is built.
    KmlWriter(std::unique_ptr<Output> output, const SignalThresholds &thresholds)
        : TextWriter(std::move(output), thresholds),
          segments_(thresholds, [this](const RouteSegment &segment) { append_kml_segment(out_, segment); })
    {
    }

private:
    void begin(const TrackPoint *first) override
    {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                " <Document>\n  <name>Fahrt";
        if (first) {
            out_ += ' ';
            append_time(out_, first->time_ms);
        }
        out_ += "</name>\n";
        for (const SignalClass signal : kStyleClasses) {
            // IconStyle before LineStyle, as the schema orders them.
            const QByteArray colour = kml_colour(signal_class_rgb(signal));
            out_ += "  <Style id=\"";
            out_ += style_id(signal);
            out_ += "\"><IconStyle><color>";
            out_ += colour;
            out_ += "</color></IconStyle><LineStyle><color>";
            out_ += colour;
            out_ += "</color><width>4</width></LineStyle></Style>\n";
        }
    }
    // Placemarks reach out_ only when a segment completes; the base class's add then spills
    // whatever has grown past kPiece.
    void append(const TrackPoint &point) override { segments_.add(point); }
    void end() override
    {
        // finish hands out the last open segment, so it must run before the Document is closed.
        segments_.finish();
        out_ += " </Document>\n</kml>\n";
    }

    RouteSegments segments_;
};

// --- CSV --------------------------------------------------------------------

void append_csv_text(QByteArray &out, const QString &text)
{
    // clean_text keeps tab and carriage return, hence their place in the lead check. A cell
    // starting with =, +, -, @, tab or CR gets an apostrophe so spreadsheet programs show it as
    // text instead of reading it as a formula: "-5" is written "'-5".
    QString cell = clean_text(text);
    if (!cell.isEmpty()) {
        const QChar lead = cell.front();
        if (lead == QLatin1Char('=') || lead == QLatin1Char('+') || lead == QLatin1Char('-')
            || lead == QLatin1Char('@') || lead == QLatin1Char('\t') || lead == QLatin1Char('\r'))
            cell.prepend(QLatin1Char('\''));
    }
    const QByteArray utf8 = cell.toUtf8();
    // Cells with a comma, quote or line break are quoted, inner quotes doubled: Say "hi", ok
    // becomes "Say ""hi"", ok".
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

class CsvWriter : public TextWriter
{
public:
    using TextWriter::TextWriter;

private:
    void begin(const TrackPoint *) override
    {
        // Twenty columns; each row below writes exactly 19 commas, so an empty cell keeps every
        // later value in its column. Lines end in CR LF.
        out_ += "zeit_utc,breite,laenge,hoehe_m,fix,satelliten,hdop,pegel_dbm,pegelstufe,netz,betreiber,roaming,"
                "verbindung,bytes_gesendet,bytes_empfangen,signalklasse,geschwindigkeit_kmh,kurs_grad,"
                "temperatur_c,spannung_v\r\n";
    }
    void number(double value, int decimals)
    {
        out_ += ',';
        if (known(value))
            append_number(out_, value, decimals);
    }
    void append(const TrackPoint &p) override
    {
        append_time(out_, p.time_ms);
        out_ += ',';
        append_number(out_, p.latitude, kCoordinateDecimals);
        out_ += ',';
        append_number(out_, p.longitude, kCoordinateDecimals);
        number(p.altitude, 1);
        out_ += ',';
        append_int(out_, p.fix_quality);
        out_ += ',';
        if (p.satellites >= 0)
            append_int(out_, p.satellites);
        // NaN gives an empty cell, so a negative HDOP is written like an unknown one.
        number(p.hdop >= 0 ? p.hdop : NAN, 2);
        out_ += ',';
        // With a level, the level cell and then the step cell follow; without one only the comma
        // between the two empty cells is written.
        if (p.has_level) {
            append_int(out_, p.level_dbm);
            const int level = signal_level(p.level_dbm, thresholds_);
            out_ += ',';
            if (level > 0)
                append_int(out_, level);
        } else {
            out_ += ',';
        }
        out_ += ',';
        mode_text_.append(out_, p.network_mode, append_csv_text);
        out_ += ',';
        operator_text_.append(out_, p.operator_name, append_csv_text);
        out_ += ',';
        roaming_cache_.append(out_, roaming_text(p.roaming), append_csv_text);
        out_ += ',';
        connection_text_.append(out_, p.connection, append_csv_text);
        out_ += ',';
        if (p.bytes_sent >= 0)
            append_int(out_, p.bytes_sent);
        out_ += ',';
        if (p.bytes_received >= 0)
            append_int(out_, p.bytes_received);
        out_ += ',';
        out_ += class_text(p, thresholds_);
        number(p.speed_kmh, 1);
        number(p.course_deg, 1);
        number(p.temperature_c, 0);
        number(p.supply_v, 1);
        out_ += "\r\n";
    }
    void end() override {}

    EscapedText mode_text_, operator_text_, roaming_cache_, connection_text_;
};

template <typename Writer>
std::unique_ptr<TrackWriter> open_text(const QString &path, const SignalThresholds &thresholds)
{
    // Null when the destination cannot be opened.
    std::unique_ptr<Output> output = open_output(path);
    if (!output)
        return nullptr;
    return std::make_unique<Writer>(std::move(output), thresholds);
}

template <typename Writer>
QByteArray whole(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds)
{
    QByteArray out;
    // MemoryOutput never fails a write, so after finish the buffer holds the whole file.
    Writer writer(std::make_unique<MemoryOutput>(out), thresholds);
    for (const TrackPoint &point : points)
        writer.add(point);
    writer.finish();
    return out;
}

} // namespace

// The flag after the description tells whether the format can go to standard output; GeoPackage
// cannot and is written only to a file.
const std::array<TrackFormat, 4> kTrackFormats = {{
    {"gpx", "GPX", "GPX 1.1 für GPS-Programme, ein Punkt je Position", true, &open_text<GpxWriter>},
    {"kml", "KML", "KML für Kartenprogramme, die Strecke gefärbt nach Signalstufe", true, &open_text<KmlWriter>},
    {"csv", "CSV", "CSV für Tabellenkalkulationen, eine Zeile je Punkt", true, &open_text<CsvWriter>},
    {"gpkg", "GeoPackage", "GeoPackage für GIS-Programme: Punkte mit allen Werten und die Strecke nach Signalstufe",
     false, &open_geopackage},
}};

const TrackFormat *track_format_of(const QString &path)
{
    for (const TrackFormat &format : kTrackFormats) {
        // The suffix matches case-insensitively after a dot: "Fahrt.GPX" gives GPX, and a path
        // with none of the suffixes gives null.
        if (path.endsWith(QLatin1Char('.') + QLatin1String(format.suffix), Qt::CaseInsensitive))
            return &format;
    }
    return nullptr;
}

std::unique_ptr<TrackWriter> open_track_writer(const TrackFormat &format, const QString &path,
                                               const SignalThresholds &thresholds)
{
    // "-" with a format that does not stream gives null, just as a writer that could not open.
    if (path == QLatin1String("-") && !format.streams)
        return nullptr;
    return format.open(path, thresholds);
}

QByteArray track_gpx(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds)
{
    return whole<GpxWriter>(points, thresholds);
}

QByteArray track_kml(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds)
{
    return whole<KmlWriter>(points, thresholds);
}

QByteArray track_csv(const std::vector<TrackPoint> &points, const SignalThresholds &thresholds)
{
    return whole<CsvWriter>(points, thresholds);
}

QStringList write_track_exports(const QString &base_path, const std::vector<TrackPoint> &points,
                                const SignalThresholds &thresholds)
{
    QStringList failed;
    // Every format is tried even after a failure; a path counts as failed when its writer did not
    // open or its finish reported an error. An empty result means all four files were written.
    for (const TrackFormat &format : kTrackFormats) {
        const QString path = base_path + QLatin1Char('.') + QLatin1String(format.suffix);
        std::unique_ptr<TrackWriter> writer = open_track_writer(format, path, thresholds);
        if (writer) {
            for (const TrackPoint &point : points)
                writer->add(point);
        }
        if (!writer || !writer->finish())
            failed << path;
    }
    return failed;
}
