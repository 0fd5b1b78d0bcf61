#pragma once

#include <QLabel>
#include <QStringList>

// A label that shows a changing value: a line of plain text that the device
// sends anew every second. A QLabel measures such a text three times over
// for its size hints whenever it changes (for the hint, the least width and
// the least height), and the panels have dozens of them. This one measures
// the text once and adds what the label puts around it, which it takes from
// QLabel's own measure of the first text: the hints come out the same.
// Pictures, word wrap, rich text, an empty text and a set least size are
// left to QLabel.
//
// A label may reserve its width for the widest texts it is expected to show
// (`reserve_width`): then its width hint stays that, whatever it shows, and
// the window around it keeps its width while the values change. A longer
// text is shown cut short with "…" when the label has no room for it, and
// whole in the tool tip; text() keeps it whole.
class ValueLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ValueLabel(QWidget *parent = nullptr);

    // The label is as wide as the widest of `texts` needs (in its font at
    // the time); an empty list gives the width back to the text shown.
    void reserve_width(const QStringList &texts);
    // Whether the text shown is cut short for want of room.
    bool cut_short() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool plain_line() const;
    bool reserving() const;
    QSize line_hint() const;
    int reserved_width() const;
    QRect text_area() const;
    QString shown_text() const;
    QSize text_size(const QString &text) const;
    void forget_measures();

    // QLabel's margins, indent and frame around the text; invalid until
    // taken from the first plain line, and again after a change of font,
    // style, margins or alignment.
    mutable QSize around_;
    mutable Qt::Alignment around_alignment_;
    mutable int around_margin_ = 0;
    mutable int around_indent_ = 0;
    // The hint of the text last measured.
    mutable QString measured_text_;
    mutable QSize measured_hint_;
    // The texts the width is kept for, and that width once measured (with
    // the alignment, margin and indent it was measured with).
    QStringList widest_;
    mutable int reserved_width_ = -1;
    mutable Qt::Alignment reserved_alignment_;
    mutable int reserved_margin_ = 0;
    mutable int reserved_indent_ = 0;
};
