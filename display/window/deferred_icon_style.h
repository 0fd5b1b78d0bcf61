#pragma once

#include <QProxyStyle>

// The application's style, with the arrow icons of tool and menu bar
// extensions read only when one is first drawn. Every menu bar asks for one
// as it is built, and reading it starts Qt's image plug-ins; the main window
// leaves its menu bar room for all titles, so the arrow is hardly ever seen.
class DeferredIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
