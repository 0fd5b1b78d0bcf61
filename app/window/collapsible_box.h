#pragma once

#include <QGroupBox>
#include <QPixmap>
#include <QStyleOptionGroupBox>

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

    // As QGroupBox's, which measures the title text each time a layout asks,
    // and a layout asks whenever a value inside changes its text.
    QSize minimumSizeHint() const override;

protected:
    // Draws the frame and title once for each look they take and keeps the
    // picture: every label that changes inside repaints the box beneath it,
    // and the style draws the title, the check mark and the frame anew each
    // time, its pictures read from their files included.
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void show_content(bool expanded);

    QWidget *content_ = nullptr;
    QPixmap drawn_;
    QStyleOptionGroupBox drawn_option_;
    QFont drawn_font_;

    // The least size last given, and what it was given for.
    mutable QSize least_;
    mutable QSize least_inside_;
    mutable QString least_title_;
    mutable bool least_checkable_ = false;
};
