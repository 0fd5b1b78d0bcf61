/*
 * A group box whose check mark shows or hides one content widget. The constructor wires toggled to
 * show_content, and set_content applies the current state at once, so content added while the box
 * is collapsed starts hidden.
 */
#include "collapsible_box.h"

#include <QVBoxLayout>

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
    show_content(isChecked());
}

void CollapsibleGroupBox::show_content(bool expanded)
{
    if (content_)
        content_->setVisible(expanded);
}
