/*
 * Tests three placement functions without a window. `side_window_position` puts a side window
 * beside the main window on the given available area. `restored_window_position` moves a saved
 * window back onto the screens that exist now. `fixed_window_position` clamps a configured
 * position to the desktop. Each data row gives rectangles and the expected top-left point. The
 * comments below trace the arithmetic the rows imply.
 */
#include "app/window_placement.h"

#include <QtTest>

// Where the side windows open beside the main window, and where a window
// configured to a fixed position goes, without a window.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void side_window_data();
    void side_window();
    void side_window_as_tall_as_the_main_window_data();
    void side_window_as_tall_as_the_main_window();
    void restored_position_data();
    void restored_position();
    void fix_position_clamps_data();
    void fix_position_clamps();
};

void TestWindowPlacement::side_window_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("side");
    QTest::addColumn<QPoint>("expected");

    // A 1920-wide area with 40 pixels reserved at the bottom.
    const QRect full_hd(0, 0, 1920, 1040);
    // Right of the main window with a 20-pixel gap: 100 + 800 + 20 = 920. That fits, since 920 +
    // 350 = 1270 <= 1920. The main window's y of 50 is kept.
    QTest::newRow("room on the right") << full_hd << QRect(100, 50, 800, 500) << QSize(350, 500) << QPoint(920, 50);
    // The right side would need 1000 + 800 + 20 + 350 = 2170 > 1920, so the window goes left: 1000
    // - 20 - 350 = 630.
    QTest::newRow("right full, room on the left")
        << full_hd << QRect(1000, 50, 800, 500) << QSize(350, 500) << QPoint(630, 50);
    // Every panel shown makes the main window wide: at the left edge there
    // is room on neither side, and the window keeps to the right edge.
    QTest::newRow("wide window at the left edge")
        << full_hd << QRect(0, 0, 1400, 900) << QSize(520, 700) << QPoint(1400, 0);
    // Neither side fits: 800 + 20 + 350 = 1170 > 1024, and 100 - 370 < 0. The window keeps to the
    // right edge: 1024 - 350 = 674.
    QTest::newRow("small screen, near the left edge")
        << QRect(0, 0, 1024, 768) << QRect(100, 100, 700, 500) << QSize(350, 500) << QPoint(674, 100);
    // The area starts at x 60. The left position 400 - 370 = 30 would cross it, and the right one
    // overflows, so the result is 1920 - 350 = 1570.
    QTest::newRow("panel on the left of the screen")
        << QRect(60, 0, 1860, 1040) << QRect(400, 0, 1200, 500) << QSize(350, 500) << QPoint(1570, 0);
    // Positions are taken within the second screen's area: 1930 + 800 + 20 = 2750, which ends at
    // 3100, inside 3200.
    QTest::newRow("second screen, room on the right")
        << QRect(1920, 0, 1280, 1024) << QRect(1930, 0, 800, 500) << QSize(350, 500) << QPoint(2750, 0);
    QTest::newRow("second screen, room on the left only")
        << QRect(1920, 0, 1280, 1024) << QRect(2350, 0, 800, 500) << QSize(350, 500) << QPoint(1980, 0);
    // The height 600 does not fit below y 700 in a 1040-high area, so y is lifted to 1040 - 600 =
    // 440.
    QTest::newRow("taller than the room below")
        << full_hd << QRect(100, 700, 800, 300) << QSize(350, 600) << QPoint(920, 440);
    QTest::newRow("main window above the top")
        << full_hd << QRect(100, -30, 800, 300) << QSize(350, 300) << QPoint(920, 0);
    // A side window larger than the area ends at the area's top-left corner.
    QTest::newRow("larger than the screen")
        << QRect(0, 0, 800, 600) << QRect(0, 0, 700, 500) << QSize(900, 700) << QPoint(0, 0);
}

void TestWindowPlacement::side_window()
{
    QFETCH(QRect, available);
    QFETCH(QRect, main);
    QFETCH(QSize, side);
    QFETCH(QPoint, expected);
    QCOMPARE(side_window_position(available, main, side), expected);
}

void TestWindowPlacement::restored_position_data()
{
    QTest::addColumn<QList<QRect>>("available");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");

    // One screen with 1160 usable rows, so a 500-high window can start at most at y 660.
    const QList<QRect> one{QRect(0, 0, 1600, 1160)};  // 1600×1200 with a panel below
    const QList<QRect> two{QRect(0, 0, 1600, 1160), QRect(1600, 0, 1920, 1040)};
    QTest::newRow("on the screen stays") << one << QRect(100, 200, 700, 500) << QPoint(100, 200);
    // Clamped onto the screen: x = 1600 - 700 = 900 and y = 1160 - 500 = 660.
    QTest::newRow("beyond the screen") << one << QRect(3000, 2500, 700, 500) << QPoint(900, 660);
    QTest::newRow("partly beyond the right edge") << one << QRect(1480, 300, 700, 500) << QPoint(900, 300);
    QTest::newRow("above and left of the screen") << one << QRect(-400, -50, 700, 500) << QPoint(0, 0);
    QTest::newRow("into the panel") << one << QRect(100, 900, 700, 500) << QPoint(100, 660);
    QTest::newRow("larger than the screen") << one << QRect(50, 50, 1800, 1300) << QPoint(0, 0);
    QTest::newRow("on the second screen stays") << two << QRect(2000, 100, 700, 500) << QPoint(2000, 100);
    // The window overlaps the second screen most, so it is pulled inside that one: 3520 - 700 =
    // 2820.
    QTest::newRow("mostly on the second screen") << two << QRect(3000, 100, 700, 500) << QPoint(2820, 100);
    // The window spans 1200 to 1900: 400 pixels on the first screen and 300 on the second. The
    // first screen wins, giving x 900.
    QTest::newRow("across both, more on the first") << two << QRect(1200, 100, 700, 500) << QPoint(900, 100);
    // The saved position lies on a screen that no longer exists, so it is clamped into the
    // remaining one.
    QTest::newRow("a screen that is gone") << one << QRect(2000, 100, 700, 500) << QPoint(900, 100);
}

void TestWindowPlacement::restored_position()
{
    QFETCH(QList<QRect>, available);
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);
    QCOMPARE(restored_window_position(available, window), expected);
}

void TestWindowPlacement::fix_position_clamps_data()
{
    QTest::addColumn<QPoint>("configured");
    QTest::addColumn<QPoint>("expected");

    // 1920×1080 desktop, 800×500 window: dx 1120, dy 580.
    QTest::newRow("inside") << QPoint(100, 100) << QPoint(100, 100);
    // x is limited to 1920 - 800 = 1120.
    QTest::newRow("beyond the right edge") << QPoint(5000, 100) << QPoint(1120, 100);
    QTest::newRow("right at the edge stays") << QPoint(1120, 0) << QPoint(1120, 0);
    // y is limited to 540, which is 40 below dy 580. The next row shows 541 being pulled back.
    QTest::newRow("one pixel above the task bar strip") << QPoint(0, 540) << QPoint(0, 540);
    QTest::newRow("in the task bar strip") << QPoint(0, 541) << QPoint(0, 540);
    QTest::newRow("below the desktop") << QPoint(0, 3000) << QPoint(0, 540);
}

void TestWindowPlacement::fix_position_clamps()
{
    QFETCH(QPoint, configured);
    QFETCH(QPoint, expected);
    // The arguments are desktop size, window size, then the configured x and y as separate
    // integers.
    QCOMPARE(fixed_window_position(QSize(1920, 1080), QSize(800, 500), configured.x(), configured.y()), expected);
}

void TestWindowPlacement::side_window_as_tall_as_the_main_window_data()
{
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("expected");

    // Desktop 0..1919; room on the right while x <= 1880 - 350 - 800 = 730.
    QTest::newRow("room on the right") << QRect(100, 50, 800, 500) << QPoint(920, 50);
    // Exactly at the limit: 730 + 800 + 20 = 1550, and the window ends at 1900.
    QTest::newRow("just enough room") << QRect(730, 50, 800, 500) << QPoint(1550, 50);
    // One pixel more sends it to the left: 731 - 20 - 350 = 361.
    QTest::newRow("at the right edge") << QRect(731, 50, 800, 500) << QPoint(361, 50);
}

void TestWindowPlacement::side_window_as_tall_as_the_main_window()
{
    QFETCH(QRect, main);
    QFETCH(QPoint, expected);
    // This overload takes only the side window's width, so its height follows the main window.
    QCOMPARE(side_window_position(QRect(0, 0, 1920, 1080), main, 350), expected);
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
