#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Calls `shown` whenever `widget` becomes visible: with its window, its panel
// or itself. It lives as long as the widget.
class ShowWatch : public QObject
{
public:
    ShowWatch(QWidget *widget, std::function<void()> shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> shown_;
};
