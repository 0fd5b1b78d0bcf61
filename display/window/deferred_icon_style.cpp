/*
 * Wraps the two extension arrows in a lazy_icon that asks the base style, held by QPointer so a
 * deleted style gives an empty icon; others pass to QProxyStyle.
 */
#include "deferred_icon_style.h"

#include "display/window/lazy_icon.h"

#include <QPointer>

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
        const QPointer<QStyle> base = baseStyle();
        return lazy_icon([base, which] { return base ? base->standardIcon(which) : QIcon(); });
    }
    return QProxyStyle::standardIcon(which, option, widget);
}
