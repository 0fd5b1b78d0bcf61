/*
 * Checks how a signal value maps to a level and to lamp colours, with no window involved. The data
 * rows run the default thresholds through `signal_level`. `levels` then checks the lamp for that
 * level and the lamp of each bar. A last test changes one threshold in `ConfigValues` and checks
 * that `signal_thresholds` returns the changed array.
 */
#include "display/signal_levels.h"

#include <QtTest>

// The level of a signal report and the lamps it lights, without a window.
class TestSignalLevels : public QObject
{
    Q_OBJECT

private slots:
    void levels_data();
    void levels();
    void thresholds_come_from_the_configuration();
};

// Registering `Lamp` as a metatype lets it serve as a data column and be read back with `QFETCH`.
Q_DECLARE_METATYPE(Lamp)

void TestSignalLevels::levels_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("level");
    QTest::addColumn<Lamp>("lamp");

    // The default thresholds: -150, -90, -80, -70, -60, -50, -10.
    QTest::newRow("-90 level 1") << -90.0 << 1 << Lamp::Red;
    // A level covers the values above the threshold below it, up to and including its own
    // threshold. So -90 is still level 1 and -89 is level 2.
    QTest::newRow("-89 level 2") << -89.0 << 2 << Lamp::Red;
    QTest::newRow("-80 level 2") << -80.0 << 2 << Lamp::Red;
    QTest::newRow("-79.5 level 3") << -79.5 << 3 << Lamp::Amber;
    QTest::newRow("-70 level 3") << -70.0 << 3 << Lamp::Amber;
    QTest::newRow("-65 level 4") << -65.0 << 4 << Lamp::Green;
    QTest::newRow("-50 level 5") << -50.0 << 5 << Lamp::Green;
    QTest::newRow("-49 level 6") << -49.0 << 6 << Lamp::Green;
    QTest::newRow("-10 level 6") << -10.0 << 6 << Lamp::Green;
    QTest::newRow("-9 none") << -9.0 << 0 << Lamp::Clear;
    QTest::newRow("-149 level 1") << -149.0 << 1 << Lamp::Red;
    // A value at or below the lowest threshold, above the highest threshold, or NaN gives level 0
    // and lights nothing.
    QTest::newRow("-150 none") << -150.0 << 0 << Lamp::Clear;
    QTest::newRow("-160 none") << -160.0 << 0 << Lamp::Clear;
    QTest::newRow("nan none") << std::nan("") << 0 << Lamp::Clear;
}

// The level of a value and the bars it lights: those up to the level, in
// the level's colour.
void TestSignalLevels::levels()
{
    QFETCH(double, value);
    QFETCH(int, level);
    QFETCH(Lamp, lamp);
    const int found = signal_level(value, signal_thresholds(ConfigValues()));
    QCOMPARE(found, level);
    // Level 0 has no lamp of its own, so for those rows the lamp is checked only through the clear
    // bars.
    if (level > 0)
        QCOMPARE(level_lamp(found), lamp);
    QList<Lamp> bars;
    QList<Lamp> expected;
    for (int bar = 1; bar <= kLevelCount; ++bar) {
        bars << bar_lamp(found, bar);
        // For example, level 3 gives three Amber bars followed by three Clear bars.
        expected << (bar <= level ? lamp : Lamp::Clear);
    }
    QCOMPARE(bars, expected);
}

void TestSignalLevels::thresholds_come_from_the_configuration()
{
    ConfigValues config;
    // Only index 3 of the threshold array changes. Every other threshold keeps its default.
    config.bar_3_4 = -75;
    const auto thresholds = signal_thresholds(config);
    QCOMPARE(thresholds, (std::array<int, kLevelCount + 1>{-150, -90, -80, -75, -60, -50, -10}));
    // -74 is now above -75, so it moves up to level 4. -75 stays at level 3 because the upper
    // bound is inclusive.
    QCOMPARE(signal_level(-74, thresholds), 4);
    QCOMPARE(signal_level(-75, thresholds), 3);
}

QTEST_APPLESS_MAIN(TestSignalLevels)
#include "tst_signal_levels.moc"
