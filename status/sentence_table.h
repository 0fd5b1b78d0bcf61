#pragma once

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

// How many fields a sentence needs for its row to apply.
struct FieldCount
{
    enum class Rule { AtLeast, Exactly };
    Rule rule;
    qsizetype n;

    bool admits(qsizetype count) const { return rule == Rule::AtLeast ? count >= n : count == n; }
};
constexpr FieldCount at_least(qsizetype n) { return {FieldCount::Rule::AtLeast, n}; }
constexpr FieldCount exactly(qsizetype n) { return {FieldCount::Rule::Exactly, n}; }

// The field numbers a row hands to its handler; kUnused ends the list,
// kWholeSentence alone hands over every field, and kToTheEnd followed by a
// field number every field from that one on.
constexpr int kUnused = -1;
constexpr int kWholeSentence = -2;
constexpr int kToTheEnd = -3;
using FieldPicks = std::array<int, 4>;
constexpr FieldPicks whole_sentence() { return {kWholeSentence, kUnused, kUnused, kUnused}; }
constexpr FieldPicks from_field(int first) { return {kToTheEnd, first, kUnused, kUnused}; }
constexpr FieldPicks pick(int a, int b = kUnused, int c = kUnused, int d = kUnused) { return {a, b, c, d}; }

// A handler gets the picked fields in the order of the row; a picked field
// beyond the end of the sentence is left out, so optional trailing fields
// show as a shorter list.
using SentenceHandler = std::function<void(const QStringList &args)>;

// One sentence the program knows. Field 0 is `type` ("$GPGGA"); for the
// proprietary "$GPTXT" sentences field 1 is `kind` ("MGSTA") and, for shell
// replies, field 2 is `detail` ("WLAN"). Empty names are not compared.
struct SentenceRow
{
    QLatin1String type;
    QLatin1String kind;
    QLatin1String detail;
    FieldCount count;
    SentenceHandler handler;
    FieldPicks fields;
};

// Splits an accepted line at "," (empty fields kept) and cuts the checksum
// off the last field.
QStringList split_sentence(const QString &line);
// The same into a list that is used again for every sentence: fields that
// nobody kept from the sentence before take the new text in their buffers,
// and the strings a shorter sentence leaves over wait in `spare` for the
// next longer one.
void split_sentence(const QString &line, QStringList &fields, QStringList &spare);

// The whole dispatcher: rows are tried in order and the first row whose
// names match and whose field count fits runs. Several rows may share the
// same names with different counts (a reply whose meaning depends on its
// length). A sentence whose names match but whose count fits no row is
// "short"; one whose names match no row is "unknown". Both are counted and
// reported once per type through `report`, never once per line.
class SentenceTable
{
public:
    // Types kept apart in the counts; beyond that all further ones share one
    // entry, so a peer inventing new types cannot grow the memory.
    static constexpr int kMaxTrackedTypes = 64;
    // Longest type text named in a report.
    static constexpr int kMaxTypeText = 24;

    explicit SentenceTable(std::vector<SentenceRow> rows,
                           std::function<void(const QString &text)> report = {});

    // Runs the handler of the matching row. True when field 0 names a
    // sentence family of the table (whether or not a row ran), false for any
    // other line.
    bool dispatch(const QStringList &fields);

    // How often lines of this type were ignored as short or unknown; the type
    // is field 0, then field 1 and field 2 as far as they were compared,
    // joined by ",".
    qint64 ignored_count(const QString &type) const { return ignored_.value(type); }

    // Every row's names joined by ",", "$GPTXT,MGSTA", in table order.
    QStringList row_names() const;

    // Sees every row that runs: its names joined by "," and the handler's
    // arguments. For tests and diagnostics.
    void set_trace(std::function<void(const QString &row, const QStringList &args)> trace)
    {
        trace_ = std::move(trace);
    }

    // The names a row is known by, in field order: the type, then the kind
    // and the detail where the row has them.
    struct RowNames
    {
        std::array<QLatin1String, 3> names;
        qsizetype size = 0;
        int type = 0;  // which of the table's distinct types
    };

private:
    void ignore(const QString &type, bool too_short, qsizetype count);
    const QStringList &picked(const QStringList &fields, const FieldPicks &picks, QStringList &own);

    std::vector<SentenceRow> rows_;
    std::vector<RowNames> names_;       // one for each row
    std::vector<QLatin1String> types_;  // the distinct types, each compared once per sentence
    QStringList args_;                  // the picked fields, used again for every sentence
    int depth_ = 0;                     // a handler that dispatches a sentence itself
    std::function<void(const QString &)> report_;
    QHash<QString, qint64> ignored_;
    std::function<void(const QString &, const QStringList &)> trace_;
};
