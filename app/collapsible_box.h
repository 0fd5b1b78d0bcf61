#pragma once

#include <QGroupBox>

// A checkable group box whose check mark expands and collapses it: unchecked,
// its content is hidden and the box shrinks to its title.
class CollapsibleGroupBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit CollapsibleGroupBox(const QString &title, QWidget *parent = nullptr);

    // Moves the widget into the box; the box owns it from now on.
    void set_content(QWidget *content);
    QWidget *content() const { return content_; }

private:
    void show_content(bool expanded);

    QWidget *content_ = nullptr;
};
