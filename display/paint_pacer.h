#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Repaints and re-lays out a window at most every kMinIntervalMs. A device
// reports in many small datagrams; each changes a label or two, and without
// pacing every one of them measures the window's texts anew and repaints its
// panels. Changes that come sooner are gathered and shown together once the
// interval is over, which the eye cannot tell from showing each at once.
class PaintPacer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMinIntervalMs = 40;

    // Paces `window`, a top-level window; the pacer is its child.
    explicit PaintPacer(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool hold_repaint();
    bool hold_layout(QObject *widget);
    void paint_now();
    void lay_out_now();

    QWidget *window_;
    QElapsedTimer since_paint_;
    QTimer paint_timer_;
    QElapsedTimer since_layout_;
    QTimer layout_timer_;
    QList<QPointer<QObject>> held_layouts_;
    bool passing_ = false;
};
