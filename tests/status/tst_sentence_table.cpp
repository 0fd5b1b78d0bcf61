/*
 * Tests SentenceTable's dispatch rules on a small table built here, with Recorder handlers that
 * note which row ran and which fields it was handed, and a callback that collects the table's
 * report texts. A row matches on the sentence name, an optional kind in field 1 and detail in
 * field 2, and a field-count rule, and its pick chooses the fields the handler receives. dispatch
 * returns whether the name belongs to any row. Sentences of a known name that match no row are
 * reported once per type and counted, with types past kMaxTrackedTypes sharing one counter.
 */
#include "status/sentence_table.h"

#include <QtTest>

// The dispatcher's rules, on a small table of its own: no window involved.
class TestSentenceTable : public QObject
{
    Q_OBJECT

private slots:
    void first_matching_row_runs_data();
    void first_matching_row_runs();
    void short_and_unknown_are_reported_once_per_type();
    void invented_types_cannot_grow_memory();
    void handed_fields_stay_while_kept_and_inside();
};

namespace {

// ran and args are appended together, so args[i] holds the fields handed to the row named ran[i];
// reports gets every text the table reports.
struct Recorder
{
    QStringList ran;
    QList<QStringList> args;
    QStringList reports;

    // The handler captures this, so the Recorder must outlive any table that holds it.
    SentenceHandler as(const QString &name)
    {
        return [this, name](const QStringList &a) {
            ran.append(name);
            args.append(a);
        };
    }
};

std::unique_ptr<SentenceTable> make_table(Recorder &r)
{
    const QLatin1String txt("$GPTXT"), none;
    // pick(2, 4) hands fields 2 and 4 and drops a missing field 4. "B" has two rows, exactly(3)
    // and at_least(6), so four or five fields match neither. pick(5, 2) hands its fields in that
    // order. "S" also needs the detail "X" in field 2.
    std::vector<SentenceRow> rows = {
        {QLatin1String("$GPGGA"), none, none, at_least(1), r.as("gga"), whole_sentence()},
        {txt, QLatin1String("A"), none, at_least(3), r.as("a"), pick(2, 4)},
        {txt, QLatin1String("B"), none, exactly(3), r.as("b3"), pick(2)},
        {txt, QLatin1String("B"), none, at_least(6), r.as("b6"), pick(5, 2)},
        {txt, QLatin1String("S"), QLatin1String("X"), at_least(4), r.as("sx"), pick(3)},
    };
    return std::make_unique<SentenceTable>(std::move(rows), [&r](const QString &text) { r.reports.append(text); });
}

} // namespace

void TestSentenceTable::first_matching_row_runs_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("family");
    QTest::addColumn<QString>("ran");
    QTest::addColumn<QStringList>("args");

    QTest::newRow("whole sentence") << QStringList{"$GPGGA", "1"} << true << "gga" << QStringList{"$GPGGA", "1"};
    QTest::newRow("optional field missing") << QStringList{"$GPTXT", "A", "v"} << true << "a" << QStringList{"v"};
    QTest::newRow("optional field present")
        << QStringList{"$GPTXT", "A", "v", "x", "w"} << true << "a" << QStringList{"v", "w"};
    QTest::newRow("A too short")
        << QStringList{"$GPTXT", "A"} << true << "" << QStringList{};
    QTest::newRow("exact count") << QStringList{"$GPTXT", "B", "r"} << true << "b3" << QStringList{"r"};
    // Four fields fail both "B" rows, so nothing runs, yet dispatch still returns true because
    // $GPTXT is a known name.
    QTest::newRow("count between the rows") << QStringList{"$GPTXT", "B", "r", "s"} << true << "" << QStringList{};
    QTest::newRow("second row of the same type, picks in row order")
        << QStringList{"$GPTXT", "B", "r", "s", "t", "u"} << true << "b6" << QStringList{"u", "r"};
    QTest::newRow("detail") << QStringList{"$GPTXT", "S", "X", "p"} << true << "sx" << QStringList{"p"};
    QTest::newRow("other detail") << QStringList{"$GPTXT", "S", "Y", "p"} << true << "" << QStringList{};
    QTest::newRow("unknown kind") << QStringList{"$GPTXT", "Z", "p"} << true << "" << QStringList{};
    QTest::newRow("bare family") << QStringList{"$GPTXT"} << true << "" << QStringList{};
    QTest::newRow("other family") << QStringList{"$GPRMC", "A", "v"} << false << "" << QStringList{};
    QTest::newRow("names are case-sensitive") << QStringList{"$GPTXT", "a", "v"} << true << "" << QStringList{};
}

void TestSentenceTable::first_matching_row_runs()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, family);
    QFETCH(QString, ran);
    QFETCH(QStringList, args);
    Recorder r;
    auto table = make_table(r);
    QCOMPARE(table->dispatch(fields), family);
    // At most one handler runs per sentence: the first row whose rules all hold.
    QCOMPARE(r.ran, ran.isEmpty() ? QStringList() : QStringList{ran});
    if (!ran.isEmpty())
        QCOMPARE(r.args.first(), args);
}

void TestSentenceTable::short_and_unknown_are_reported_once_per_type()
{
    Recorder r;
    auto table = make_table(r);
    for (int i = 0; i < 100; ++i) {
        table->dispatch({"$GPTXT", "A"});
        table->dispatch({"$GPTXT", "Z", "1"});
        table->dispatch({"$GPTXT", "S", "Y", "1"});
        table->dispatch({"$GPTXT", "B", "r", "s"});
        table->dispatch({"$GPRMC", "1"});  // not ours at all: silent
    }
    // 400 ignored sentences give only four reports, one per type. $GPRMC belongs to no row, so it
    // is neither reported nor counted.
    QCOMPARE(r.reports.size(), 4);
    QVERIFY(r.reports[0].contains(QLatin1String("$GPTXT,A mit 2 Feldern wird ignoriert")));
    QVERIFY(r.reports[1].contains(QLatin1String("Unbekannter Satztyp $GPTXT,Z ")));
    // The type name includes the detail when a row for that kind has a detail rule, as in
    // "$GPTXT,S,Y".
    QVERIFY(r.reports[2].contains(QLatin1String("Unbekannter Satztyp $GPTXT,S,Y ")));
    QVERIFY(r.reports[3].contains(QLatin1String("$GPTXT,B mit 4 Feldern wird ignoriert")));
    QCOMPARE(table->ignored_count(QStringLiteral("$GPTXT,A")), 100);
    QCOMPARE(table->ignored_count(QStringLiteral("$GPTXT,Z")), 100);
    QCOMPARE(table->ignored_count(QStringLiteral("$GPRMC")), 0);
    QVERIFY(r.ran.isEmpty());
}

void TestSentenceTable::invented_types_cannot_grow_memory()
{
    Recorder r;
    auto table = make_table(r);
    const QString long_kind(5000, QLatin1Char('K'));
    // Each of the 10000 kinds is distinct and 5000 characters long.
    for (int i = 0; i < 10000; ++i)
        table->dispatch({"$GPTXT", QString::number(i) + long_kind});
    // One report per tracked type and one for all further ones, each short.
    QCOMPARE(r.reports.size(), SentenceTable::kMaxTrackedTypes + 1);
    for (const QString &report : r.reports)
        QVERIFY(report.size() < 200);
    // Ignored sentences of untracked types are counted under "…": 10000 minus the tracked ones.
    QCOMPARE(table->ignored_count(QStringLiteral("…")), 10000 - SentenceTable::kMaxTrackedTypes);
}

QTEST_APPLESS_MAIN(TestSentenceTable)
#include "tst_sentence_table.moc"

// The handed list is used again from sentence to sentence. What a handler
// kept must stay as it was handed, and a handler that dispatches a sentence
// itself still holds its own fields afterwards.
void TestSentenceTable::handed_fields_stay_while_kept_and_inside()
{
    const QLatin1String txt("$GPTXT"), none;
    QList<QStringList> kept;
    QStringList seen_after_inner;
    // The pointer is set only after the table exists, so the OUTER handler can dispatch into the
    // same table.
    SentenceTable *table_ptr = nullptr;
    std::vector<SentenceRow> rows = {
        {txt, QLatin1String("OUTER"), none, at_least(3),
         [&](const QStringList &a) {
             kept.append(a);
             // This inner dispatch runs while the outer handler still holds a.
             table_ptr->dispatch({"$GPTXT", "INNER", "inner value", "x"});
             // Reading a after the inner call shows whether the inner sentence disturbed the outer
             // fields.
             seen_after_inner = a;
         },
         pick(2, 3)},
        {txt, QLatin1String("INNER"), none, at_least(3), [&](const QStringList &a) { kept.append(a); }, pick(2)},
    };
    SentenceTable table(std::move(rows));
    table_ptr = &table;

    QVERIFY(table.dispatch({"$GPTXT", "OUTER", "first", "second"}));
    QCOMPARE(seen_after_inner, (QStringList{"first", "second"}));
    // Only three fields are given, so pick(2, 3) hands just {"third"}.
    QVERIFY(table.dispatch({"$GPTXT", "OUTER", "third"}));
    QCOMPARE(seen_after_inner, QStringList{"third"});
    // The outer handler keeps its fields before dispatching the inner sentence, so each outer
    // entry comes before its inner one.
    QCOMPARE(kept, (QList<QStringList>{{"first", "second"}, {"inner value"}, {"third"}, {"inner value"}}));
}
