#pragma once

#include <QLabel>

// A label that shows a changing value: a line of plain text that the device
// sends anew every second. A QLabel measures such a text three times over
// for its size hints whenever it changes (for the hint, the least width and
// the least height), and the panels have dozens of them. This one measures
// the text once and adds what the label puts around it, which it takes from
// QLabel's own measure of the first text: the hints come out the same.
// Pictures, word wrap, rich text, an empty text and a set least size are
// left to QLabel.
class ValueLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ValueLabel(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool plain_line() const;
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
};
