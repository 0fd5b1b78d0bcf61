#include "sentence_table.h"

namespace {

const QString kFurtherTypes = QStringLiteral("…");

QStringList picked(const QStringList &fields, const FieldPicks &picks)
{
    if (picks.front() == kWholeSentence)
        return fields;
    QStringList args;
    for (const int index : picks) {
        if (index == kUnused)
            break;
        if (index < fields.size())
            args.append(fields.at(index));
    }
    return args;
}

// Compares one name of a row with the sentence. `Short` when the sentence
// ends before that field.
enum class Match { Yes, No, Short };
Match match_name(const QLatin1String &name, const QStringList &fields, qsizetype index)
{
    if (name.isEmpty())
        return Match::Yes;
    if (index >= fields.size())
        return Match::Short;
    return fields.at(index) == name ? Match::Yes : Match::No;
}

QString row_name(const SentenceRow &row)
{
    QString name = row.type;
    for (const QLatin1String &part : {row.kind, row.detail})
        if (!part.isEmpty())
            name += QLatin1Char(',') + part;
    return name;
}

} // namespace

QStringList split_sentence(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(','));
    QString &last = fields.last();
    const qsizetype star = last.indexOf(QLatin1Char('*'));
    if (star >= 0)
        last.truncate(star);
    return fields;
}

SentenceTable::SentenceTable(std::vector<SentenceRow> rows, std::function<void(const QString &)> report)
    : rows_(std::move(rows)), report_(std::move(report))
{
}

bool SentenceTable::dispatch(const QStringList &fields)
{
    const qsizetype count = fields.size();
    bool family = false;
    qsizetype compared = 1;   // fields that named a known row, for the report
    bool too_short = false;
    for (const SentenceRow &row : rows_) {
        if (fields.first() != row.type)
            continue;
        family = true;
        const Match kind = match_name(row.kind, fields, 1);
        if (kind == Match::No)
            continue;
        const Match detail = kind == Match::Yes ? match_name(row.detail, fields, 2) : Match::Short;
        if (kind == Match::Yes && !row.kind.isEmpty())
            compared = std::max<qsizetype>(compared, 2);
        if (detail == Match::No)
            continue;
        if (detail == Match::Short) {
            too_short = true;
            continue;
        }
        compared = std::max<qsizetype>(compared, row.detail.isEmpty() ? compared : 3);
        if (row.count.admits(count)) {
            const QStringList args = picked(fields, row.fields);
            if (trace_)
                trace_(row_name(row), args);
            row.handler(args);
            return true;
        }
        too_short = true;
    }
    if (family) {
        // The names as far as the table knows them, plus the first unknown one.
        const qsizetype shown = too_short ? compared : std::min(count, compared + 1);
        ignore(QStringList(fields.mid(0, shown)).join(QLatin1Char(',')), too_short, count);
    }
    return family;
}

void SentenceTable::ignore(const QString &type_text, bool too_short, qsizetype count)
{
    QString type = type_text.left(kMaxTypeText);
    if (!ignored_.contains(type) && ignored_.size() >= kMaxTrackedTypes)
        type = kFurtherTypes;
    qint64 &seen = ignored_[type];
    if (seen++ > 0 || !report_)
        return;
    if (type == kFurtherTypes)
        report_(QStringLiteral("Weitere unbekannte Satztypen werden ignoriert"));
    else if (too_short)
        report_(QStringLiteral("Satz %1 mit %2 Feldern wird ignoriert: unerwartete Feldzahl "
                               "(weitere werden nur gezählt)").arg(type).arg(count));
    else
        report_(QStringLiteral("Unbekannter Satztyp %1 wird ignoriert (weitere werden nur gezählt)").arg(type));
}
