#include "app/window_placement.h"

#include <QtTest>

// Where the side windows open beside the main window, without a window.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void side_window_data();
    void side_window();
};

void TestWindowPlacement::side_window_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QSize>("side");
    QTest::addColumn<QPoint>("expected");

    const QRect full_hd(0, 0, 1920, 1040);
    QTest::newRow("room on the right") << full_hd << QRect(100, 50, 800, 500) << QSize(350, 500) << QPoint(920, 50);
    QTest::newRow("right full, room on the left")
        << full_hd << QRect(1000, 50, 800, 500) << QSize(350, 500) << QPoint(630, 50);
    // Every panel shown makes the main window wide: at the left edge there
    // is room on neither side, and the window keeps to the right edge.
    QTest::newRow("wide window at the left edge")
        << full_hd << QRect(0, 0, 1400, 900) << QSize(520, 700) << QPoint(1400, 0);
    QTest::newRow("small screen, near the left edge")
        << QRect(0, 0, 1024, 768) << QRect(100, 100, 700, 500) << QSize(350, 500) << QPoint(674, 100);
    QTest::newRow("panel on the left of the screen")
        << QRect(60, 0, 1860, 1040) << QRect(400, 0, 1200, 500) << QSize(350, 500) << QPoint(1570, 0);
    QTest::newRow("second screen, room on the right")
        << QRect(1920, 0, 1280, 1024) << QRect(1930, 0, 800, 500) << QSize(350, 500) << QPoint(2750, 0);
    QTest::newRow("second screen, room on the left only")
        << QRect(1920, 0, 1280, 1024) << QRect(2350, 0, 800, 500) << QSize(350, 500) << QPoint(1980, 0);
    QTest::newRow("taller than the room below")
        << full_hd << QRect(100, 700, 800, 300) << QSize(350, 600) << QPoint(920, 440);
    QTest::newRow("main window above the top")
        << full_hd << QRect(100, -30, 800, 300) << QSize(350, 300) << QPoint(920, 0);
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

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
