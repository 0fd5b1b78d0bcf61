/*
 * Splits status sentences into fields and runs the handler of the first table row whose names and
 * field count fit. The constructor works out each row's names once, along with the index of its
 * distinct type. Dispatch can then compare field 0 once per distinct type and afterwards only the
 * kind and detail of rows whose type matched. Picked fields go into one reused list, except during
 * a nested dispatch, where depth_ gives the inner call a list of its own. Lines whose names match
 * only partly, or whose field count fits no row, are counted per type in ignored_ and reported
 * once.
 */
#include "sentence_table.h"

#include <QScopedValueRollback>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// Key shared by every type beyond kMaxTrackedTypes; it also selects its own report text.
const QString kFurtherTypes = QStringLiteral("…");

SentenceTable::RowNames names_of(const SentenceRow &row)
{
    // The type is always name 0. Kind and detail follow only when non-empty, so
    // "$GPTXT","SHELL","WLAN" gives size 3 and "$GPGGA" size 1.
    SentenceTable::RowNames known{{row.type}, 1};
    for (const QLatin1String &name : {row.kind, row.detail})
        if (!name.isEmpty())
            known.names[known.size++] = name;
    return known;
}

QString row_name(const SentenceTable::RowNames &known)
{
    QString name = known.names[0];
    for (qsizetype i = 1; i < known.size; ++i)
        name += QLatin1Char(',') + known.names[i];
    return name;
}

} // namespace

// Uses a throwaway spare list, so nothing is kept between calls.
QStringList split_sentence(const QString &line)
{
    QStringList fields;
    QStringList spare;
    split_sentence(line, fields, spare);
    return fields;
}

void split_sentence(const QString &line, QStringList &fields, QStringList &spare)
{
    const QChar *text = line.constData();
    const qsizetype size = line.size();
    qsizetype count = 0;
    qsizetype start = 0;
    // at runs up to size inclusive so the text after the last comma also becomes a field: "a,,b"
    // gives "a", "" and "b", and an empty line gives one empty field, which keeps fields.last()
    // valid below.
    for (qsizetype at = 0; at <= size; ++at) {
        if (at < size && text[at] != QLatin1Char(','))
            continue;
        const qsizetype length = at - start;
        // The list grows only when this sentence has more fields than any kept so far, taking a
        // string from spare before making a new one.
        if (count == fields.size())
            fields.append(spare.isEmpty() ? QString() : spare.takeLast());
        fields[count].setUnicode(text + start, length);
        ++count;
        start = at + 1;
    }
    // Strings left over from a longer earlier sentence move to spare rather than being dropped.
    while (fields.size() > count)
        spare.append(fields.takeLast());
    QString &last = fields.last();
    // Only the text after the last '*' is cut: "1*2*3A" keeps "1*2".
    const qsizetype star = last.lastIndexOf(QLatin1Char('*'));
    if (star >= 0)
        last.truncate(star);
}

SentenceTable::SentenceTable(std::vector<SentenceRow> rows, std::function<void(const QString &)> report)
    : rows_(std::move(rows)), report_(std::move(report))
{
    for (const SentenceRow &row : rows_) {
        RowNames known = names_of(row);
        const auto type = std::find(types_.begin(), types_.end(), row.type);
        // Index into types_ of this row's type; when the type is new it equals the size before the
        // push, i.e. the index it gets.
        known.type = int(type - types_.begin());
        if (type == types_.end())
            types_.push_back(row.type);
        names_.push_back(known);
    }
}

// The fields a row hands over. The list is used again from sentence to
// sentence; a handler that dispatches a sentence itself gets `own` for it.
const QStringList &SentenceTable::picked(const QStringList &fields, const FieldPicks &picks, QStringList &own)
{
    if (picks.front() == kWholeSentence)
        return fields;
    // depth_ has already been raised by dispatch, so 1 is the outer call and anything above it is
    // a handler dispatching a sentence of its own.
    QStringList &args = depth_ > 1 ? own : args_;
    args.clear();
    if (picks.front() == kToTheEnd) {
        // from_field(3) on a sentence of 5 fields hands over fields 3 and 4; on 3 fields it hands
        // over nothing.
        for (qsizetype index = picks[1]; index < fields.size(); ++index)
            args.append(fields.at(index));
        return args;
    }
    for (const int index : picks) {
        if (index == kUnused)
            break;
        // pick(2, 5) on a 4-field sentence hands over one argument, which handlers read as the
        // optional field missing.
        if (index < fields.size())
            args.append(fields.at(index));
    }
    return args;
}

bool SentenceTable::dispatch(const QStringList &fields)
{
    const qsizetype count = fields.size();
    qsizetype known = 0;      // leading fields that name some row, for the report
    bool too_short = false;   // a row's names matched, or the sentence ended before them
    if (count == 0)
        return false;
    // Most rows share a type: each distinct one is compared once.
    QVarLengthArray<bool, 8> type_matches;
    for (const QLatin1String &type : types_)
        type_matches.append(fields.at(0) == type);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const SentenceRow &row = rows_[r];
        const RowNames &names = names_[r];
        if (!type_matches[names.type])
            continue;
        qsizetype matched = 1;
        // Names are compared from index 1, since the type was already checked through
        // type_matches; the loop also stops at the end of the sentence.
        while (matched < names.size && matched < count && fields.at(matched) == names.names[matched])
            ++matched;
        known = std::max(known, matched);
        if (matched < names.size) {
            too_short = too_short || matched == count;
            continue;
        }
        // Names matched but the count did not fit: the next rows with the same names get their
        // turn, as the two MXCTL rows (exactly 3, at least 7) need.
        if (row.count.admits(count)) {
            // Restores depth_ when the handler returns, also if it throws.
            const QScopedValueRollback<int> inside(depth_, depth_ + 1);
            QStringList own;
            const QStringList &args = picked(fields, row.fields, own);
            if (trace_)
                trace_(row_name(names), args);
            row.handler(args);
            // The fields go back to the sentence list alone, which uses their
            // buffers again for the next sentence.
            if (&args == &args_)
                args_.clear();
            return true;
        }
        too_short = true;
    }
    // No row's type matched field 0, so the line belongs to no family of the table.
    if (known == 0)
        return false;
    // The names as far as the table knows them, plus the first unknown one.
    const qsizetype shown = too_short ? known : std::min(count, known + 1);
    ignore(QStringList(fields.mid(0, shown)).join(QLatin1Char(',')), too_short, count);
    return true;
}

QStringList SentenceTable::row_names() const
{
    QStringList names;
    for (const RowNames &known : names_)
        names << row_name(known);
    return names;
}

void SentenceTable::ignore(const QString &type_text, bool too_short, qsizetype count)
{
    QString type = type_text.left(kMaxTypeText);
    // Once kMaxTrackedTypes keys exist, a new type is counted under kFurtherTypes.
    if (!ignored_.contains(type) && ignored_.size() >= kMaxTrackedTypes)
        type = kFurtherTypes;
    qint64 &seen = ignored_[type];
    // Only the first ignored line of each key is reported; counting goes on even without a report
    // callback.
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
