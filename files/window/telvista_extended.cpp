/*
 * Handles extended mode on the main window. Entering it shows the Gpioout panel and adds "Passwort
 * ändern" and the always-extended entry to the Extras menu, and leaving it hides and removes them
 * again. Ticking "Erweitert" opens the password dialog; if no value is stored yet, the default
 * password's value is first made with password::in_background. The password value is written to
 * the settings as soon as it changes.
 */
#include "app/window/telvista.h"

#include "app/window/collapsible_box.h"
#include "app/window/interaction.h"
#include "display/window/panels_controller.h"
#include "files/password.h"
#include "files/window/password_dialogs.h"
#include "ui_telvista.h"

#include <QSettings>

void telvista::set_extended(bool check)
{
    // Entering twice would add a second change-password action and lose the pointer to the first
    // one.
    if (check && !extended)
        enter_extended();
}

void telvista::enter_extended()
{
    extended = true;
    panels->panel_box(PanelsController::Panel::Gpioout)->show();
    // This action is made on each entry and deleted in leave_extended.
    change_password_action = new QAction(tr("Passwort ändern"), this);
    connect(change_password_action, &QAction::triggered, this, &telvista::change_password);
    ui->menuExtras->addAction(change_password_action);
    // Connected to set_extended once, when the window is built.
    always_extended_action->setCheckable(true);
    ui->menuExtras->addAction(always_extended_action);
}

void telvista::leave_extended()
{
    extended = false;
    panels->panel_box(PanelsController::Panel::Gpioout)->hide();
    ui->menuExtras->removeAction(always_extended_action);
    // The pointer is null if extended mode was never entered.
    if (change_password_action) {
        ui->menuExtras->removeAction(change_password_action);
        delete change_password_action;
        change_password_action = nullptr;
    }
    // So that the next start is in normal mode again.
    always_extended_action->setChecked(false);
}

void telvista::open_passworddialog(bool check)
{
    if (!check) {
        leave_extended();
        return;
    }
    // Asked already: an earlier tick's dialog is open.
    if (findChild<Passworddialog *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    if (password_hash.isEmpty()) {
        // The default password's stored value is made off the GUI thread and
        // stored before the dialog asks; reception goes on meanwhile.
        password::in_background(
            this, [] { return password::make_hash(QString::fromLatin1(password::kDefault)); },
            [this](const QString &made) {
                // When two hashing jobs overlap, the first one to finish stores its value and the
                // later one keeps it.
                if (password_hash.isEmpty()) {
                    password_hash = made;
                    store_password_hash();
                }
                // Unless extended mode was switched off (or entered) meanwhile.
                if (ui->actionErweitert->isChecked() && !extended)
                    open_passworddialog(true);
            });
        return;
    }
    for (;;) {
        Passworddialog dialog(this);
        dialog.set_stored_hash(password_hash);
        // Wrong is 0, like QDialog::Rejected, so the loop below also checks wrong_password().
        // Example: 0 with wrong_password() true asks again, while -1 stops.
        const int result = interaction->run_modal(dialog);
        if (result == Passworddialog::Right) {
            if (!dialog.upgraded_hash().isEmpty()) {
                password_hash = dialog.upgraded_hash();
                store_password_hash();
            }
            enter_extended();
            return;
        }
        // Only a password found wrong asks again; everything else cancels.
        if (result != Passworddialog::Wrong || !dialog.wrong_password())
            break;
    }
    // setChecked does not emit triggered, so leave_extended is not called.
    ui->actionErweitert->setChecked(false);
}

void telvista::change_password()
{
    for (;;) {
        changepwdialog dialog(this);
        // The new value arrives through this signal before Changed is returned, so the store below
        // writes it.
        connect(&dialog, &changepwdialog::request_change_hash, this, &telvista::change_hash);
        dialog.set_stored_hash(password_hash);
        switch (interaction->run_modal(dialog)) {
        case changepwdialog::Changed:
            store_password_hash();
            interaction->message(QMessageBox::Information, tr("Passwort ändern"),
                                 tr("Passwort wurde erfolgreich geändert"), this);
            return;
        case changepwdialog::Mismatch:
            interaction->message(QMessageBox::Critical, tr("Fehler"),
                                 tr("Passwortwiederholung stimmt nicht überein"), this);
            continue;
        case changepwdialog::WrongOld:
            interaction->message(QMessageBox::Critical, tr("Fehler"), tr("Passwort falsch"), this);
            // After an error a new dialog opens with empty entries.
            continue;
        default:
            interaction->message(QMessageBox::Information, tr("Passwort ändern"),
                                 tr("Passwort ändern abgebrochen"), this);
            return;
        }
    }
}

void telvista::change_hash(QString &new_hash)
{
    // This only changes the value in memory; change_password writes it to the settings.
    password_hash = new_hash;
}

void telvista::store_password_hash()
{
    QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).setValue(QStringLiteral("pw"), password_hash);
}
