#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Repaints and re-lays out a window at most every kMinIntervalMs, and
// kGatherMs after the first change at the earliest. A device reports in many
// small datagrams that come together; each changes a label or two, and
// without pacing every one of them measures the window's texts anew and
// repaints its panels. Changes that come close together are gathered and
// shown at once, which the eye cannot tell from showing each as it comes.
class PaintPacer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinIntervalMs = 40;
    static constexpr int kGatherMs = 10;

    // Paces `window`, a top-level window; the pacer is its child.
    explicit PaintPacer(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A request is held: the turn comes after the gathering time, or the rest
    // of the interval since the last turn, whichever is later.
    void hold();
    // The held layouts are done, then the repaint, at one wake-up: a layout
    // that moves widgets is painted in the same turn.
    void take_turn();
    void lay_out();

    QWidget *window_;
    QElapsedTimer since_last_;
    QTimer timer_;
    bool paint_held_ = false;
    QList<QPointer<QObject>> held_layouts_;
    bool passing_ = false;
    int passed_layouts_ = 0;  // layout requests let through in this round
    int passed_paints_ = 0;   // repaint requests let through in this turn
};
