#pragma once

#include <QString>
#include <QWidget>

// Setting a style sheet restyles the widget even when the sheet is the same,
// which costs more than the rest of a status line. What the receive path
// sets with every report is set only when it changes.
inline void set_style_sheet(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}
