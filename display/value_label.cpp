#include "value_label.h"

#include <QEvent>
#include <QStyle>

ValueLabel::ValueLabel(QWidget *parent) : QLabel(parent) {}

bool ValueLabel::plain_line() const
{
    return textFormat() == Qt::PlainText && !wordWrap() && !text().isEmpty() && pixmap().isNull()
           && !buddy() && minimumSize().isNull();
}

// The text's extent as QLabel measures it: the alignment without centring
// (so that no half pixel is lost), tabs expanded, on a width far beyond any
// line; the lines never wrap.
QSize ValueLabel::text_size(const QString &shown) const
{
    const Qt::LayoutDirection direction = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int flags = (QStyle::visualAlignment(direction, alignment()) & ~(Qt::AlignVCenter | Qt::AlignHCenter))
                      | Qt::TextExpandTabs;
    return fontMetrics().boundingRect(0, 0, 2000, 2000, flags, shown).size();
}

QSize ValueLabel::sizeHint() const
{
    if (!plain_line()) {
        around_ = QSize();
        return QLabel::sizeHint();
    }
    const QString shown = text();
    const bool around_known = around_.isValid() && around_alignment_ == alignment() && around_margin_ == margin()
                              && around_indent_ == indent();
    if (around_known && measured_hint_.isValid() && shown == measured_text_)
        return measured_hint_;
    if (!around_known) {
        measured_hint_ = QLabel::sizeHint();
        around_ = measured_hint_ - text_size(shown);
        around_alignment_ = alignment();
        around_margin_ = margin();
        around_indent_ = indent();
    } else {
        measured_hint_ = text_size(shown) + around_;
    }
    measured_text_ = shown;
    return measured_hint_;
}

void ValueLabel::forget_measures()
{
    around_ = QSize();
    measured_hint_ = QSize();
}

// Without word wrap QLabel's least size is its hint.
QSize ValueLabel::minimumSizeHint() const
{
    return plain_line() ? sizeHint() : QLabel::minimumSizeHint();
}

void ValueLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ContentsRectChange:
        forget_measures();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

bool ValueLabel::event(QEvent *event)
{
    // The style sheet's font and margins arrive with the polish.
    if (event->type() == QEvent::Polish)
        forget_measures();
    return QLabel::event(event);
}
