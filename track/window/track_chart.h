#pragma once

#include "track/track_export.h"
#include "track/track_point.h"

#include <QColor>
#include <QPair>
#include <QString>
#include <QWidget>

#include <vector>

// The signal level of a drive over time: one column of pixels stands for
// the points in its time span (their lowest and highest level), so a day's
// recording paints as fast as a minute's. No line crosses a gap (track_gap)
// or a point without a signal report. Where the device was on no network
// the plot is tinted. Beneath it one band shows the signal class and one
// the network mode, each point standing for the time to the next one as in
// the summary, with their legends; the time axis shows local time, with the
// date where a day begins. Levels beyond the axis are drawn at its edge,
// with a triangle outside the frame pointing the way out. Curve and text take the
// palette's colours, so they stay readable in a dark theme. Hovering shows
// the values of the nearest point.
//
// A technician looks for the minute a dead zone began within hours of
// driving, so the time axis zooms: the wheel around the time under the
// mouse, dragging pans, a double-click shows everything again; with the
// focus "+", "-", the arrows and Home or "0" do the same.
class TrackChart : public QWidget
{
    Q_OBJECT

public:
    // The narrowest span shown: a few fixes still make a curve.
    static constexpr qint64 kMinSpanMs = 30000;

    explicit TrackChart(QWidget *parent = nullptr);

    // The points stay the caller's and must outlive the chart or the next
    // call; null or empty: nothing recorded. The same recording grown or
    // cut at its start (the live one) keeps a zoomed range; another one
    // is shown whole.
    void set_points(const std::vector<TrackPoint> *points);
    void set_thresholds(const SignalThresholds &thresholds);

    // The times shown, UTC ms: the whole recording unless zoomed; 0, 0
    // without points.
    QPair<qint64, qint64> shown_range() const;
    // Zooms to the range, widened to kMinSpanMs and kept within the
    // recording; the whole recording or more is the same as show_all().
    void show_range(qint64 from_ms, qint64 to_ms);
    void show_all();
    bool zoomed() const { return zoomed_; }

    // The line under the summary about a zoomed range.
    static QString range_text(qint64 from_ms, qint64 to_ms);

    // The area of the level curve, widget coordinates.
    QRect plot_rect() const;
    // The time at x, within the shown range; 0 without points.
    qint64 time_at(int x) const;
    // The shown point nearest to the time at x (widget coordinates), -1 if
    // none.
    int point_at(int x) const;
    // The values of a point as the tooltip shows them, plain text.
    QString point_text(int index) const;
    // The text of the last tooltip shown (empty when none is).
    const QString &hover_text() const { return hover_text_; }

    // The colour of a network mode in the band and its legend.
    static QColor mode_colour(const QString &mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The shown range changed by the mouse, the keys, show_range() or
    // show_all(), or because the points no longer hold it (another
    // recording, or the start of this one dropped); not while a recording
    // shown whole grows.
    void range_changed(qint64 from_ms, qint64 to_ms, bool zoomed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Layout;
    Layout layout_of() const;
    QPair<qint64, qint64> whole_range() const;
    void set_range(qint64 from_ms, qint64 to_ms);
    // Zooms by the factor (below 1: in) keeping the time `anchor_ms` where
    // it is on the axis.
    void zoom_by(double factor, qint64 anchor_ms);
    void pan_by(qint64 ms);
    void update_hover(const QPoint &at, const QPoint &global);

    const std::vector<TrackPoint> *points_ = nullptr;
    SignalThresholds thresholds_{};
    QString hover_text_;
    // The zoomed range; meaningless unless zoomed_.
    bool zoomed_ = false;
    qint64 from_ms_ = 0;
    qint64 to_ms_ = 0;
    // The first and last time of the points as last set, to tell the same
    // recording grown from another one.
    bool had_points_ = false;
    qint64 first_ms_ = 0;
    qint64 last_ms_ = 0;
    // A drag pans from the range and the x it began at.
    bool dragging_ = false;
    int drag_x_ = 0;
    QPair<qint64, qint64> drag_range_;
};
