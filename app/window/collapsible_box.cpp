/*
 * The check mark drives show_content, which shows or hides the single widget handed to
 * set_content. Two caches cut repeated work. minimumSizeHint keeps the last QGroupBox answer,
 * keyed on the inner hint, the title and checkability, and changeEvent clears it. paintEvent keeps
 * a picture of the frame and title and redraws it only when the style option, the font or the
 * pixel ratio changes.
 */
#include "collapsible_box.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Everything of the option that the style draws from.
bool same_look(const QStyleOptionGroupBox &a, const QStyleOptionGroupBox &b)
{
    // The palette is compared by its cache key. The state includes the check mark and the rect
    // includes the size, so toggling or resizing the box forces a redraw.
    return a.rect == b.rect && a.state == b.state && a.direction == b.direction && a.text == b.text
           && a.textAlignment == b.textAlignment && a.textColor == b.textColor && a.features == b.features
           && a.lineWidth == b.lineWidth && a.midLineWidth == b.midLineWidth && a.subControls == b.subControls
           && a.activeSubControls == b.activeSubControls && a.palette.cacheKey() == b.palette.cacheKey();
}

} // namespace

CollapsibleGroupBox::CollapsibleGroupBox(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
{
    setCheckable(true);
    setChecked(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    connect(this, &QGroupBox::toggled, this, &CollapsibleGroupBox::show_content);
}

void CollapsibleGroupBox::set_content(QWidget *content)
{
    content_ = content;
    content->setParent(this);
    layout()->addWidget(content);
    // Applies the current check state at once, so content set into an unchecked box starts hidden.
    show_content(isChecked());
}

void CollapsibleGroupBox::show_content(bool expanded)
{
    // Shown or hidden only when that changes: showing a content that shows
    // with its box anyway would polish and lay it out now, hidden or not.
    if (content_ && content_->isVisibleTo(this) != expanded)
        content_->setVisible(expanded);
}

QSize CollapsibleGroupBox::minimumSizeHint() const
{
    const QSize inside = QWidget::minimumSizeHint();
    // The stored size is recomputed only when the inner hint, the title or checkability has
    // changed, or when changeEvent has cleared it.
    if (!least_.isValid() || inside != least_inside_ || title() != least_title_
        || isCheckable() != least_checkable_) {
        least_ = QGroupBox::minimumSizeHint();
        least_inside_ = inside;
        least_title_ = title();
        least_checkable_ = isCheckable();
    }
    return least_;
}

void CollapsibleGroupBox::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        // These events change how the title measures without changing any compared input, so an
        // invalid size forces the next request to measure again.
        least_ = QSize();
        break;
    default:
        break;
    }
    QGroupBox::changeEvent(event);
}

void CollapsibleGroupBox::paintEvent(QPaintEvent *)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const qreal ratio = devicePixelRatioF();
    if (drawn_.isNull() || drawn_.devicePixelRatioF() != ratio || !same_look(option, drawn_option_)
        || font() != drawn_font_) {
        // The picture is sized in device pixels. A 200x30 box at ratio 2 gives a 400x60 picture,
        // which is drawn back at 200x30.
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        painter.setFont(font());
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        drawn_option_ = option;
        drawn_font_ = font();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, drawn_);
}
