/*
 * Shows the Gpioout panel and adds a checkable always_extended_action to Extras once: the hidden
 * check stops a repeat.
 */
#include "app/telvista.h"

#include "app/collapsible_box.h"
#include "ui_telvista.h"

void telvista::set_extended(bool check)
{
    if (check && panel_box(Panel::Gpioout)->isHidden())
        enter_extended();
}

void telvista::enter_extended()
{
    panel_box(Panel::Gpioout)->show();
    always_extended_action->setCheckable(true);
    ui->menuExtras->addAction(always_extended_action);
}
