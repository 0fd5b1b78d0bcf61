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

// The names a row is known by, in field order: the type, then the kind and
// the detail where the row has them. Built for every row of every sentence,
// so it allocates nothing.
struct RowNames
{
    std::array<QLatin1String, 3> names;
    qsizetype size = 0;

    explicit RowNames(const SentenceRow &row) : names{row.type}, size(1)
    {
        for (const QLatin1String &name : {row.kind, row.detail})
            if (!name.isEmpty())
                names[size++] = name;
    }
};

QString row_name(const SentenceRow &row)
{
    const RowNames known(row);
    QString name = known.names[0];
    for (qsizetype i = 1; i < known.size; ++i)
        name += QLatin1Char(',') + known.names[i];
    return name;
}

} // namespace

QStringList split_sentence(const QString &line)
{
    QStringList fields;
    split_sentence(line, fields);
    return fields;
}

void split_sentence(const QString &line, QStringList &fields)
{
    const QChar *text = line.constData();
    const qsizetype size = line.size();
    qsizetype count = 0;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= size; ++at) {
        if (at < size && text[at] != QLatin1Char(','))
            continue;
        const qsizetype length = at - start;
        if (count == fields.size())
            fields.append(QString(text + start, length));
        else
            fields[count].setUnicode(text + start, length);
        ++count;
        start = at + 1;
    }
    fields.resize(count);
    QString &last = fields.last();
    const qsizetype star = last.indexOf(QLatin1Char('*'));
    if (star >= 0)
        last.truncate(star);
}

SentenceTable::SentenceTable(std::vector<SentenceRow> rows, std::function<void(const QString &)> report)
    : rows_(std::move(rows)), report_(std::move(report))
{
}

bool SentenceTable::dispatch(const QStringList &fields)
{
    const qsizetype count = fields.size();
    qsizetype known = 0;      // leading fields that name some row, for the report
    bool too_short = false;   // a row's names matched, or the sentence ended before them
    for (const SentenceRow &row : rows_) {
        const RowNames names(row);
        qsizetype matched = 0;
        while (matched < names.size && matched < count && fields.at(matched) == names.names[matched])
            ++matched;
        if (matched == 0)
            continue;
        known = std::max(known, matched);
        if (matched < names.size) {
            too_short = too_short || matched == count;
            continue;
        }
        if (row.count.admits(count)) {
            const QStringList args = picked(fields, row.fields);
            if (trace_)
                trace_(row_name(row), args);
            row.handler(args);
            return true;
        }
        too_short = true;
    }
    if (known == 0)
        return false;
    // The names as far as the table knows them, plus the first unknown one.
    const qsizetype shown = too_short ? known : std::min(count, known + 1);
    ignore(QStringList(fields.mid(0, shown)).join(QLatin1Char(',')), too_short, count);
    return true;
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
