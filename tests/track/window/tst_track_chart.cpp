#include "support/test_env.h"
#include "support/paint_checks.h"
#include "track/sample_track.h"
#include "track/track_summary.h"
#include "track/window/track_chart.h"
#include "track/window/track_window.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>

// The chart of "Fahrtaufzeichnung" zoomed and panned along its time axis,
// its marks for levels beyond the level axis, its colours in a light and a
// dark theme, and the line of the window about a zoomed chart.
class TestTrackChart : public QObject
{
    Q_OBJECT

private slots:
    void wheel_zooms_around_the_time_under_the_mouse_data();
    void wheel_zooms_around_the_time_under_the_mouse();
    void drag_pans_and_double_click_shows_all();
    void keys_data();
    void keys();
    void new_points_data();
    void new_points();
    void zoomed_axis_names_its_days_data();
    void zoomed_axis_names_its_days();
    void time_labels_stay_whole_at_the_edges();
    void zoomed_curve_bands_and_hover_show_only_the_range();
    void marks_levels_beyond_the_axis();
    void curve_contrasts_with_every_band_data();
    void curve_contrasts_with_every_band();
    void range_line_data();
    void range_line();
    void window_says_what_is_shown();
    void screenshots();
};

namespace {

// Points a second apart with the same level, from a local time on.
std::vector<TrackPoint> steady_points(const QDateTime &from, int count, int level_dbm = -70)
{
    std::vector<TrackPoint> points;
    for (int i = 0; i < count; ++i) {
        TrackPoint p;
        p.time_ms = from.toMSecsSinceEpoch() + i * 1000;
        p.latitude = 47.0;
        p.longitude = 9.0;
        p.fix_quality = 1;
        p.has_level = true;
        p.level_dbm = level_dbm;
        p.network_mode = QStringLiteral("LTE");
        p.operator_name = QStringLiteral("Telvia");
        p.connection = QStringLiteral("CONNECTED");
        points.push_back(p);
    }
    return points;
}

const QDateTime kMorning(QDate(2026, 3, 1), QTime(9, 0));
constexpr qint64 kMinute = 60000;

// An hour of a point a second from nine in the morning, in a chart of a
// usual size that records what it says about its range.
struct Chart
{
    std::vector<TrackPoint> points;
    TrackChart chart;
    QSignalSpy ranges{&chart, &TrackChart::range_changed};

    explicit Chart(std::vector<TrackPoint> recording = steady_points(kMorning, 3601), QSize size = {720, 360})
        : points(std::move(recording))
    {
        chart.resize(size);
        chart.set_points(&points);
    }
    qint64 start() const { return points.front().time_ms; }
    qint64 span() const { return chart.shown_range().second - chart.shown_range().first; }
    // The time one pixel column stands for.
    qint64 column_ms() const { return span() / (chart.plot_rect().width() - 1) + 1; }
    int x_at(double share) const
    {
        const QRect plot = chart.plot_rect();
        return plot.left() + int(std::lround(share * (plot.width() - 1)));
    }
    // The last range announced, as the signal said it.
    std::tuple<qint64, qint64, bool> last_announced() const
    {
        const QList<QVariant> &args = ranges.constLast();
        return {args.at(0).toLongLong(), args.at(1).toLongLong(), args.at(2).toBool()};
    }
};

void wheel(QWidget *widget, QPoint at, int notches)
{
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

void mouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The dark palette a Fusion style is commonly given.
QPalette fusion_dark()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::ToolTipBase, Qt::white);
    dark.setColor(QPalette::ToolTipText, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, QColor(35, 35, 35));
    return dark;
}

QStringList texts_of(TrackChart &chart)
{
    TextRecorder recorder(chart.size());
    chart.render(&recorder);
    return recorder.texts();
}

} // namespace

void TestTrackChart::wheel_zooms_around_the_time_under_the_mouse_data()
{
    QTest::addColumn<double>("share");  // of the plot's width from its left
    QTest::newRow("left edge") << 0.0;
    QTest::newRow("a quarter in") << 0.25;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("right edge") << 1.0;
}

// A notch in shows four fifths of the span and keeps the time under the
// mouse where it is, down to half a minute; out again, at most the whole
// recording is shown, and then the chart is no longer zoomed.
void TestTrackChart::wheel_zooms_around_the_time_under_the_mouse()
{
    QFETCH(double, share);
    Chart c;
    const qint64 whole = c.span();
    const QPoint at(c.x_at(share), c.chart.plot_rect().center().y());
    const qint64 anchor = c.chart.time_at(at.x());
    QVERIFY(!c.chart.zoomed());

    wheel(&c.chart, at, 1);
    QVERIFY(c.chart.zoomed());
    QCOMPARE(c.span(), qint64(std::llround(whole * 0.8)));
    QVERIFY2(std::abs(c.chart.time_at(at.x()) - anchor) <= c.column_ms(),
             qPrintable(QString::number(c.chart.time_at(at.x()) - anchor)));
    QCOMPARE(c.ranges.size(), 1);
    QCOMPARE(c.last_announced(), std::make_tuple(c.chart.shown_range().first, c.chart.shown_range().second, true));

    for (int i = 0; i < 40; ++i)
        wheel(&c.chart, at, 1);
    QCOMPARE(c.span(), TrackChart::kMinSpanMs);
    QVERIFY(std::abs(c.chart.time_at(at.x()) - anchor) <= c.column_ms());
    const int announced = int(c.ranges.size());
    wheel(&c.chart, at, 3);  // no narrower
    QCOMPARE(c.ranges.size(), announced);

    wheel(&c.chart, at, -3);
    QVERIFY(c.span() > TrackChart::kMinSpanMs);
    QVERIFY(std::abs(c.chart.time_at(at.x()) - anchor) <= c.column_ms());
    for (int i = 0; i < 40; ++i)
        wheel(&c.chart, at, -1);
    QVERIFY(!c.chart.zoomed());
    QCOMPARE(c.chart.shown_range(), qMakePair(c.start(), c.points.back().time_ms));
    QCOMPARE(c.last_announced(), std::make_tuple(c.start(), c.points.back().time_ms, false));
    const int at_whole = int(c.ranges.size());
    wheel(&c.chart, at, -1);  // no wider
    QCOMPARE(c.ranges.size(), at_whole);
}

// Dragging moves the time under the mouse along with it, never past the
// recording; not zoomed, there is nothing to move. A double-click shows
// the whole recording again.
void TestTrackChart::drag_pans_and_double_click_shows_all()
{
    Chart c;
    const int y = c.chart.plot_rect().center().y();
    const QPoint from(c.x_at(0.5), y), to(c.x_at(0.5) - 100, y);
    const auto drag = [&](QPoint a, QPoint b) {
        mouse(&c.chart, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
        mouse(&c.chart, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(&c.chart, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
        mouse(&c.chart, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    };

    drag(from, to);
    QVERIFY(!c.chart.zoomed());
    QCOMPARE(c.ranges.size(), 0);

    c.chart.show_range(c.start() + 20 * kMinute, c.start() + 30 * kMinute);
    c.ranges.clear();
    const qint64 grabbed = c.chart.time_at(from.x());
    drag(from, to);
    QVERIFY(std::abs(c.chart.time_at(to.x()) - grabbed) <= c.column_ms());
    QCOMPARE(c.span(), 10 * kMinute);
    QVERIFY(c.chart.shown_range().first > c.start() + 20 * kMinute);
    QCOMPARE(std::get<2>(c.last_announced()), true);

    // Far to the right: the range stops at the recording's start.
    drag(QPoint(c.x_at(0.0), y), QPoint(c.x_at(1.0), y));
    drag(QPoint(c.x_at(0.0), y), QPoint(c.x_at(1.0), y));
    drag(QPoint(c.x_at(0.0), y), QPoint(c.x_at(1.0), y));
    QCOMPARE(c.chart.shown_range(), qMakePair(c.start(), c.start() + 10 * kMinute));
    QVERIFY(c.chart.zoomed());

    c.ranges.clear();
    QTest::mouseDClick(&c.chart, Qt::LeftButton, {}, from);
    QVERIFY(!c.chart.zoomed());
    QCOMPARE(c.chart.shown_range(), qMakePair(c.start(), c.points.back().time_ms));
    QVERIFY(!c.ranges.isEmpty());
    QCOMPARE(c.last_announced(), std::make_tuple(c.start(), c.points.back().time_ms, false));
}

void TestTrackChart::keys_data()
{
    // Minutes of the hour from nine shown before and after the key; -1:
    // the whole recording.
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("from_before");
    QTest::addColumn<double>("to_before");
    QTest::addColumn<double>("from_after");
    QTest::addColumn<double>("to_after");
    QTest::newRow("+") << int(Qt::Key_Plus) << 20.0 << 30.0 << 22.5 << 27.5;
    QTest::newRow("= as +") << int(Qt::Key_Equal) << 20.0 << 30.0 << 22.5 << 27.5;
    QTest::newRow("+ unzoomed") << int(Qt::Key_Plus) << -1.0 << -1.0 << 15.0 << 45.0;
    QTest::newRow("-") << int(Qt::Key_Minus) << 20.0 << 30.0 << 15.0 << 35.0;
    QTest::newRow("- near the end") << int(Qt::Key_Minus) << 48.0 << 58.0 << 40.0 << 60.0;
    QTest::newRow("- to all") << int(Qt::Key_Minus) << 10.0 << 50.0 << -1.0 << -1.0;
    QTest::newRow("left") << int(Qt::Key_Left) << 20.0 << 30.0 << 19.0 << 29.0;
    QTest::newRow("right") << int(Qt::Key_Right) << 20.0 << 30.0 << 21.0 << 31.0;
    QTest::newRow("left at the start") << int(Qt::Key_Left) << 0.0 << 10.0 << 0.0 << 10.0;
    QTest::newRow("right at the end") << int(Qt::Key_Right) << 50.0 << 60.0 << 50.0 << 60.0;
    QTest::newRow("home") << int(Qt::Key_Home) << 20.0 << 30.0 << -1.0 << -1.0;
    QTest::newRow("0") << int(Qt::Key_0) << 20.0 << 30.0 << -1.0 << -1.0;
}

// With the focus, "+" and "-" zoom around the middle, the arrows move by a
// tenth of the span, Home and "0" show everything; a key that changes
// nothing says nothing.
void TestTrackChart::keys()
{
    QFETCH(int, key);
    QFETCH(double, from_before);
    QFETCH(double, to_before);
    QFETCH(double, from_after);
    QFETCH(double, to_after);
    Chart c;
    QCOMPARE(c.chart.focusPolicy(), Qt::StrongFocus);
    QVERIFY(!c.chart.accessibleName().isEmpty());
    QVERIFY(c.chart.accessibleDescription().contains(QStringLiteral("Doppelklick")));
    const auto minutes = [&](double from, double to) {
        return from < 0 ? qMakePair(c.start(), c.points.back().time_ms)
                        : qMakePair(c.start() + qint64(from * kMinute), c.start() + qint64(to * kMinute));
    };
    if (from_before >= 0)
        c.chart.show_range(minutes(from_before, to_before).first, minutes(from_before, to_before).second);
    QCOMPARE(c.chart.shown_range(), minutes(from_before, to_before));
    c.ranges.clear();

    QTest::keyClick(&c.chart, Qt::Key(key));
    QCOMPARE(c.chart.shown_range(), minutes(from_after, to_after));
    QCOMPARE(c.chart.zoomed(), from_after >= 0);
    const bool changed = from_after != from_before || to_after != to_before;
    QCOMPARE(c.ranges.size(), changed ? 1 : 0);
}

void TestTrackChart::new_points_data()
{
    QTest::addColumn<bool>("zoom");         // to minutes 20 to 30 first
    QTest::addColumn<int>("dropped");       // points taken from the start
    QTest::addColumn<int>("added");         // points added at the end
    QTest::addColumn<qint64>("moved_ms");   // every time moved by: another recording
    QTest::addColumn<double>("from_after"); // minutes of the old start shown after; -1: all
    QTest::addColumn<bool>("announced");
    QTest::newRow("grown, shown whole") << false << 0 << 600 << qint64(0) << -1.0 << false;
    QTest::newRow("grown, zoomed") << true << 0 << 600 << qint64(0) << 20.0 << false;
    QTest::newRow("oldest points dropped") << true << 900 << 0 << qint64(0) << 20.0 << false;
    QTest::newRow("dropped into the range") << true << 1500 << 0 << qint64(0) << 25.0 << true;
    QTest::newRow("another recording") << true << 0 << 0 << qint64(7200000) << -1.0 << true;
    QTest::newRow("another one, shown whole") << false << 0 << 0 << qint64(7200000) << -1.0 << false;
    QTest::newRow("nothing recorded") << true << 3601 << 0 << qint64(0) << -1.0 << true;
}

// The live recording grows at its end and, when full, loses its start: a
// chart shown whole follows it, a zoomed one keeps its range as far as the
// recording still holds it. Another recording is shown whole.
void TestTrackChart::new_points()
{
    QFETCH(bool, zoom);
    QFETCH(int, dropped);
    QFETCH(int, added);
    QFETCH(qint64, moved_ms);
    QFETCH(double, from_after);
    QFETCH(bool, announced);
    Chart c;
    const qint64 start = c.start();
    if (zoom)
        c.chart.show_range(start + 20 * kMinute, start + 30 * kMinute);
    c.ranges.clear();

    // The same vector changed in place, as the recorder does.
    c.points.erase(c.points.begin(), c.points.begin() + dropped);
    const std::vector<TrackPoint> more = steady_points(kMorning.addSecs(3601), added);
    c.points.insert(c.points.end(), more.begin(), more.end());
    for (TrackPoint &point : c.points)
        point.time_ms += moved_ms;
    c.chart.set_points(&c.points);

    QCOMPARE(c.chart.zoomed(), from_after >= 0);
    if (from_after >= 0)
        QCOMPARE(c.chart.shown_range(),
                 qMakePair(start + qint64(from_after * kMinute), start + qint64((from_after + 10) * kMinute)));
    else if (c.points.empty())
        QCOMPARE(c.chart.shown_range(), qMakePair(qint64(0), qint64(0)));
    else
        QCOMPARE(c.chart.shown_range(), qMakePair(c.points.front().time_ms, c.points.back().time_ms));
    QCOMPARE(c.ranges.size(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(std::get<2>(c.last_announced()), from_after >= 0);
}

void TestTrackChart::zoomed_axis_names_its_days_data()
{
    // A recording from 23:30 to 00:30; seconds from midnight shown, or
    // none: all.
    QTest::addColumn<int>("from_s");
    QTest::addColumn<int>("to_s");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("all") << 0 << 0 << QStringList{QStringLiteral("Ortszeit, 01.03.2026 – 02.03.2026"), QStringLiteral("02.03. 00:00")}
                         << QStringList{QStringLiteral("23:59:50")};
    QTest::newRow("across midnight") << -15 << 15
                                     << QStringList{QStringLiteral("Ortszeit, 01.03.2026 – 02.03.2026"),
                                                    QStringLiteral("02.03. 00:00:00"), QStringLiteral("23:59:50")}
                                     << QStringList{QStringLiteral("01.03. 23")};
    QTest::newRow("after midnight") << 600 << 660 << QStringList{QStringLiteral("Ortszeit, 02.03.2026"), QStringLiteral("00:10:30")}
                                    << QStringList{QStringLiteral("01.03."), QStringLiteral("02.03. ")};
    QTest::newRow("before midnight") << -1200 << -600 << QStringList{QStringLiteral("Ortszeit, 01.03.2026"), QStringLiteral("23:44")}
                                     << QStringList{QStringLiteral("02.03.")};
}

// Zoomed, the time axis labels the shown range, in seconds where it is
// short, and the day where one begins in it.
void TestTrackChart::zoomed_axis_names_its_days()
{
    QFETCH(int, from_s);
    QFETCH(int, to_s);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    const QDateTime midnight(QDate(2026, 3, 2), QTime(0, 0));
    Chart c(steady_points(midnight.addSecs(-1800), 3601));
    if (from_s != to_s)
        c.chart.show_range(midnight.addSecs(from_s).toMSecsSinceEpoch(), midnight.addSecs(to_s).toMSecsSinceEpoch());
    const QStringList texts = texts_of(c.chart);
    for (const QString &text : std::as_const(expected))
        QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" not among: ") + texts.join(QStringLiteral(" | "))));
    for (const QString &text : std::as_const(absent))
        QVERIFY2(texts.filter(text).isEmpty(), qPrintable(text + QStringLiteral(" among: ") + texts.join(QStringLiteral(" | "))));
}

// A strong stretch on LTE between two weak ones on UMTS. Zoomed to the
// strong one, neither the curve, nor the class band, nor the network
// legend, nor the hover show anything of the weak ones, not even at the
// edges of the plot.
// A tick at the very end of the axis still has its whole label.
void TestTrackChart::time_labels_stay_whole_at_the_edges()
{
    const std::vector<TrackPoint> points =
        steady_points(QDateTime(QDate(2026, 12, 14), QTime(17, 10, 37)), 4);  // the last tick at the plot's end
    TrackChart chart;
    chart.resize(720, 360);
    chart.set_points(&points);
    TextRecorder recorder(chart.size());
    chart.render(&recorder);
    int labels = 0;
    for (const auto &[box, text] : recorder.placed()) {
        if (!text.contains(QLatin1Char(':')))
            continue;
        ++labels;
        QVERIFY2(box.left() >= 0 && box.right() <= chart.width(), qPrintable(text));
    }
    QVERIFY(labels >= 3);
}

void TestTrackChart::zoomed_curve_bands_and_hover_show_only_the_range()
{
    std::vector<TrackPoint> points = steady_points(kMorning, 3600, -100);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i >= 1200 && i < 2400)
            points[i].level_dbm = -48;
        else
            points[i].network_mode = QStringLiteral("UMTS");
    }
    Chart c(points);
    c.chart.show_range(c.points[1200].time_ms, c.points[2399].time_ms);
    const QImage image = c.chart.grab().toImage();
    const QRect plot = c.chart.plot_rect();
    const QColor base = c.chart.palette().base().color();

    // The lower half, inside the frame: -100 dBm would be drawn there.
    const QRect lower(plot.left() + 1, plot.center().y(), plot.width() - 2, plot.height() / 2 - 2);
    QCOMPARE(pixels_standing_out(image, lower, base), 0);
    QVERIFY(pixels_standing_out(image, lower.translated(0, -plot.height() / 2 + 2), base) > 0);
    const QRgb strong = QColor::fromRgb(signal_class_rgb(signal_class(c.points[1500], signal_thresholds(ConfigValues())))).rgb();
    // The class band is the first row beneath the plot in the strong colour.
    int band_row = plot.bottom() + 1;
    while (band_row < image.height() && image.pixel(plot.center().x(), band_row) != strong)
        ++band_row;
    QVERIFY(band_row < plot.bottom() + 30);
    for (int x = plot.left(); x <= plot.right(); ++x)
        QVERIFY2(image.pixel(x, band_row) == strong, qPrintable(QStringLiteral("column %1").arg(x - plot.left())));
    QVERIFY(!texts_of(c.chart).contains(QStringLiteral("UMTS")));

    QCOMPARE(c.chart.point_at(plot.left()), 1200);
    QCOMPARE(c.chart.point_at(plot.left() - 50), 1200);
    QCOMPARE(c.chart.point_at(plot.right()), 2399);
}

// Reports above or below the axis lie on its edge with a triangle beyond
// it pointing out, and the legend says what it means; the hover says the
// real level.
void TestTrackChart::marks_levels_beyond_the_axis()
{
    std::vector<TrackPoint> points = steady_points(kMorning, 300);
    for (int i = 100; i < 120; ++i)
        points[std::size_t(i)].level_dbm = -30;
    for (int i = 200; i < 220; ++i)
        points[std::size_t(i)].level_dbm = -140;
    Chart c(points);
    const QImage image = c.chart.grab().toImage();
    const QRect plot = c.chart.plot_rect();
    const QColor base = c.chart.palette().base().color();
    const auto column = [&](int index) { return c.x_at(double(index) / 299); };
    // A few rows beyond the frame, in the columns of the points.
    const auto above = [&](int first, int last) {
        return QRect(column(first), plot.top() - 5, column(last) - column(first), 3);
    };
    const auto below = [&](int first, int last) {
        return QRect(column(first), plot.bottom() + 3, column(last) - column(first), 3);
    };
    QVERIFY(pixels_standing_out(image, above(100, 119), base) > 10);
    QVERIFY(pixels_standing_out(image, below(200, 219), base) > 10);
    QCOMPARE(pixels_standing_out(image, above(20, 80), base), 0);
    QCOMPARE(pixels_standing_out(image, below(20, 80), base), 0);
    QCOMPARE(pixels_standing_out(image, above(200, 219), base), 0);
    QCOMPARE(pixels_standing_out(image, below(100, 119), base), 0);

    QVERIFY(texts_of(c.chart).contains(QStringLiteral("außerhalb der Achse")));
    QVERIFY(c.chart.point_text(110).contains(QStringLiteral("Signal: -30 dBm (Stufe 6), außerhalb der Achse\n")));
    QVERIFY(c.chart.point_text(210).contains(QStringLiteral("Signal: -140 dBm (Stufe 1), außerhalb der Achse\n")));
    QVERIFY(!c.chart.point_text(50).contains(QStringLiteral("außerhalb")));

    // Zoomed away from them, nothing is marked.
    c.chart.show_range(c.points[20].time_ms, c.points[80].time_ms);
    QVERIFY(!texts_of(c.chart).contains(QStringLiteral("außerhalb der Achse")));
    Chart within;
    QVERIFY(!texts_of(within.chart).contains(QStringLiteral("außerhalb der Achse")));
}

void TestTrackChart::curve_contrasts_with_every_band_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// A minute in the middle of each level band, then one without network
// (tinted) with a level: in each, the curve stands out from the band
// behind it as text does, in a light theme and in a dark one; so do the
// marks of a last minute above the axis.
void TestTrackChart::curve_contrasts_with_every_band()
{
    QFETCH(bool, dark);
    const SignalThresholds thresholds = signal_thresholds(ConfigValues());
    std::vector<TrackPoint> points;
    for (int stretch = 0; stretch <= kLevelCount; ++stretch) {
        const int level = std::min(stretch + 1, kLevelCount);
        const int middle = (std::max(thresholds[std::size_t(level - 1)], -125) + std::min(thresholds[std::size_t(level)], -45)) / 2;
        std::vector<TrackPoint> minute = steady_points(kMorning.addSecs(60 * stretch), 60, middle);
        if (stretch == kLevelCount) {
            for (TrackPoint &point : minute)
                point.connection = QStringLiteral("DEREGISTERED");
        }
        points.insert(points.end(), minute.begin(), minute.end());
    }
    const std::vector<TrackPoint> above = steady_points(kMorning.addSecs(60 * (kLevelCount + 1)), 60, -30);
    points.insert(points.end(), above.begin(), above.end());
    Chart c(points, QSize(720, 480));
    if (dark)
        c.chart.setPalette(fusion_dark());
    const QImage image = c.chart.grab().toImage();
    const QRect plot = c.chart.plot_rect();
    const QColor base = c.chart.palette().base().color();
    for (int stretch = 0; stretch <= kLevelCount; ++stretch) {
        const int x = c.x_at((stretch * 60 + 30) / double(points.size() - 1));
        // The curve is what stands out most from the base in the column.
        int curve = -1;
        for (int y = plot.top() + 1; y < plot.bottom(); ++y)
            if (curve < 0 || contrast(image.pixelColor(x, y), base) > contrast(image.pixelColor(x, curve), base))
                curve = y;
        const QColor line = image.pixelColor(x, curve);
        for (const int beside : {curve - 6, curve + 6}) {
            const double ratio = contrast(line, image.pixelColor(x, beside));
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("stretch %1: %2 on %3 is %4:1")
                                                  .arg(stretch)
                                                  .arg(line.name(), image.pixelColor(x, beside).name())
                                                  .arg(ratio, 0, 'f', 1)));
        }
    }
    // A mark is what stands out most a few rows above the top edge.
    const int marks_from = c.x_at((kLevelCount + 1) * 60 / double(points.size() - 1)) + 2;
    int mark = marks_from;
    for (int x = marks_from; x < plot.right() - 2; ++x)
        if (contrast(image.pixelColor(x, plot.top() - 3), base) > contrast(image.pixelColor(mark, plot.top() - 3), base))
            mark = x;
    const double ratio = contrast(image.pixelColor(mark, plot.top() - 3), base);
    QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("mark: %1:1").arg(ratio, 0, 'f', 1)));
}

void TestTrackChart::range_line_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QString>("expected");
    const QDateTime ten(QDate(2026, 3, 1), QTime(10, 2));
    QTest::newRow("half a minute") << ten << ten.addSecs(30)
                                   << QStringLiteral("Ausschnitt: 10:02:00 – 10:02:30 (30 s), Doppelklick zeigt alles");
    QTest::newRow("minutes") << ten << ten.addSecs(15 * 60 + 30)
                             << QStringLiteral("Ausschnitt: 10:02:00 – 10:17:30 (15 min), Doppelklick zeigt alles");
    QTest::newRow("hours") << ten << ten.addSecs(2 * 3600 + 5 * 60)
                           << QStringLiteral("Ausschnitt: 10:02:00 – 12:07:00 (2 h 5 min), Doppelklick zeigt alles");
    const QDateTime late(QDate(2026, 3, 1), QTime(23, 55));
    QTest::newRow("over midnight")
        << late << late.addSecs(600)
        << QStringLiteral("Ausschnitt: 01.03. 23:55:00 – 02.03. 00:05:00 (10 min), Doppelklick zeigt alles");
}

void TestTrackChart::range_line()
{
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(QString, expected);
    QCOMPARE(TrackChart::range_text(from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch()), expected);
}

// Under the summary, which stays that of the whole drive, a line says what
// a zoomed chart shows; shown whole, or another drive, and it is gone.
void TestTrackChart::window_says_what_is_shown()
{
    const std::vector<TrackPoint> drive = sample_track::points();
    const std::vector<TrackPoint> other = steady_points(kMorning, 600);
    TrackWindow window;
    window.show_log(&drive, QStringLiteral("beispiel.txt"), QString());
    window.resize(1000, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *line = window.findChild<QLabel *>(QStringLiteral("track_range"));
    QVERIFY(line);
    QVERIFY(!line->isVisible());
    const QString summary = window.findChild<QLabel *>(QStringLiteral("track_summary"))->text();

    const qint64 from = sample_track::kStart + 60000;
    window.chart()->show_range(from, from + 120000);
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), QStringLiteral("Ausschnitt: %1 – %2 (2 min), Doppelklick zeigt alles")
                               .arg(QDateTime::fromMSecsSinceEpoch(from).toString(QStringLiteral("hh:mm:ss")),
                                    QDateTime::fromMSecsSinceEpoch(from + 120000).toString(QStringLiteral("hh:mm:ss"))));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("track_summary"))->text(), summary);

    QTest::mouseDClick(window.chart(), Qt::LeftButton, {}, window.chart()->plot_rect().center());
    QVERIFY(!line->isVisible());

    window.chart()->show_range(from, from + 120000);
    QVERIFY(line->isVisible());
    window.show_log(&other, QStringLiteral("andere.txt"), QString());
    QVERIFY(!line->isVisible());
}

// The window with a drive that reaches above the axis, shown whole and
// zoomed, light and dark, for a person to look at.
void TestTrackChart::screenshots()
{
    const QString artifacts = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (artifacts.isEmpty())
        QSKIP("TELVISTA_ARTIFACTS is not set");
    std::vector<TrackPoint> drive = sample_track::points();
    for (std::size_t i = 30; i < 42; ++i)
        drive[i].level_dbm = -38;
    for (std::size_t i = 260; i < 266; ++i)
        drive[i].level_dbm = -131;
    TrackWindow window;
    window.show_log(&drive, QStringLiteral("beispiel.txt"), QString());
    window.resize(1040, 460);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const bool dark : {false, true}) {
        if (dark)
            window.setPalette(fusion_dark());
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        window.chart()->show_all();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(window.grab().save(artifacts + QStringLiteral("/track_chart_%1.png").arg(theme)));
        window.chart()->show_range(sample_track::kStart + 20000, sample_track::kStart + 110000);
        window.chart()->setFocus();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QVERIFY(window.grab().save(artifacts + QStringLiteral("/track_chart_%1_zoomed.png").arg(theme)));
    }
}

TELVISTA_TEST_MAIN(TestTrackChart)
#include "tst_track_chart.moc"
