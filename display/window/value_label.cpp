#include "value_label.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

ValueLabel::ValueLabel(QWidget *parent) : QLabel(parent) {}

bool ValueLabel::plain_line() const
{
    return textFormat() == Qt::PlainText && !wordWrap() && !text().isEmpty() && pixmap().isNull()
           && !buddy() && minimumSize().isNull();
}

// A reserved width holds for plain lines of text, an empty one included.
bool ValueLabel::reserving() const
{
    return !widest_.isEmpty() && textFormat() == Qt::PlainText && !wordWrap() && pixmap().isNull() && !buddy();
}

void ValueLabel::reserve_width(const QStringList &texts)
{
    widest_ = texts;
    reserved_width_ = -1;
    updateGeometry();
    update();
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

QSize ValueLabel::line_hint() const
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

// The widest reserved text and what QLabel puts around a text: the frame
// and contents margins, the margin on both sides and the indent (which a
// frame gives when none is set) on the side the text is aligned to.
// Measured once for each font, style, alignment, margin and indent.
int ValueLabel::reserved_width() const
{
    if (reserved_width_ >= 0 && reserved_alignment_ == alignment() && reserved_margin_ == margin()
        && reserved_indent_ == indent())
        return reserved_width_;
    int widest = 0;
    for (const QString &each : widest_)
        widest = std::max(widest, text_size(each).width());
    int around = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    int shift = indent();
    if (shift < 0 && frameWidth())
        shift = fontMetrics().horizontalAdvance(QLatin1Char('x')) - 2 * margin();
    if (shift > 0 && (QStyle::visualAlignment(layoutDirection(), alignment()) & (Qt::AlignLeft | Qt::AlignRight)))
        around += shift;
    reserved_width_ = widest + around;
    reserved_alignment_ = alignment();
    reserved_margin_ = margin();
    reserved_indent_ = indent();
    return reserved_width_;
}

QSize ValueLabel::sizeHint() const
{
    QSize hint = line_hint();
    if (reserving())
        hint.setWidth(reserved_width());
    return hint;
}

void ValueLabel::forget_measures()
{
    around_ = QSize();
    measured_hint_ = QSize();
    reserved_width_ = -1;
}

// Without word wrap QLabel's least size is its hint.
QSize ValueLabel::minimumSizeHint() const
{
    return plain_line() || reserving() ? sizeHint() : QLabel::minimumSizeHint();
}

// Where QLabel draws the text: inside the frame and the margin, and the
// indent on the side the text is aligned to.
QRect ValueLabel::text_area() const
{
    QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int shift = indent();
    if (shift < 0 && frameWidth())
        shift = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    if (shift > 0) {
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        if (align & Qt::AlignLeft)
            area.setLeft(area.left() + shift);
        if (align & Qt::AlignRight)
            area.setRight(area.right() - shift);
    }
    return area;
}

// The text as it fits the label: whole, or cut short with "…".
QString ValueLabel::shown_text() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, text_area().width());
}

bool ValueLabel::cut_short() const
{
    return reserving() && !text().isEmpty() && shown_text() != text();
}

void ValueLabel::paintEvent(QPaintEvent *event)
{
    if (!reserving() || text().isEmpty()) {
        QLabel::paintEvent(event);
        return;
    }
    const QString shown = shown_text();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    QStyleOption option;
    option.initFrom(this);
    const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextSingleLine;
    style()->drawItemText(&painter, text_area(), flags, option.palette, isEnabled(), shown, foregroundRole());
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
    // A text cut short is shown whole in the tool tip, as the plain text it
    // is, unless the label has a tool tip of its own.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && cut_short()) {
        const QString tip = QStringLiteral("<p style='white-space:pre'>") + text().toHtmlEscaped()
                            + QStringLiteral("</p>");
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, this);
        return true;
    }
    return QLabel::event(event);
}
