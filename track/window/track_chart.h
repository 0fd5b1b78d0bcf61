#pragma once

#include "track/track_export.h"
#include "track/track_point.h"

#include <QColor>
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
// date where a day begins. Curve and text take the palette's colours, so
// they stay readable in a dark theme. Hovering shows the values of the
// nearest point.
class TrackChart : public QWidget
{
    Q_OBJECT

public:
    explicit TrackChart(QWidget *parent = nullptr);

    // The points stay the caller's and must outlive the chart or the next
    // call; null or empty: nothing recorded.
    void set_points(const std::vector<TrackPoint> *points);
    void set_thresholds(const SignalThresholds &thresholds);

    // The point nearest to the time at x (widget coordinates), -1 if none.
    int point_at(int x) const;
    // The values of a point as the tooltip shows them, plain text.
    QString point_text(int index) const;
    // The text of the last tooltip shown (empty when none is).
    const QString &hover_text() const { return hover_text_; }

    // The colour of a network mode in the band and its legend.
    static QColor mode_colour(const QString &mode);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Layout;
    Layout layout_of() const;

    const std::vector<TrackPoint> *points_ = nullptr;
    SignalThresholds thresholds_{};
    QString hover_text_;
};
