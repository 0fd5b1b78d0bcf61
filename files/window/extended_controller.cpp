/*
 * Gates extended mode behind the service password and keeps its menu entries in step.
 * open_passworddialog is the slot of the "Erweitert" action: ticking it leads through a password
 * check to enter_extended, and unticking it leads to leave_extended. enter_extended and
 * leave_extended add and remove the menu entries and emit extended_changed. The stored password
 * value is read in load_settings and written by store_password_hash as soon as it changes, while
 * save_settings writes only the "extend" flag. If no value is stored yet, one for the default
 * password is made in the background before the dialog is shown.
 */
#include "files/window/extended_controller.h"

#include "app/background.h"
#include "app/window/interaction.h"
#include "files/password.h"
#include "files/window/password_dialogs.h"
#include "ui_telvista.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

// always_extended_action is made once, parented to the window, and only removed from the menu when
// extended mode ends. Its triggered signal carries the checked state into set_extended.
ExtendedController::ExtendedController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("extended"));
    always_extended_action = new QAction(tr("Immer im erweiterten Modus öffnen"), &parts_.window);
    connect(always_extended_action, &QAction::triggered, this, &ExtendedController::set_extended);
    connect(parts_.ui.actionErweitert, &QAction::triggered, this, &ExtendedController::open_passworddialog);
}

void ExtendedController::load_settings(const QSettings &settings)
{
    const bool extend = settings.value(QStringLiteral("extend"), false).toBool();
    // setChecked emits toggled, not triggered, so no password dialog opens here, and a stored
    // "extend" enters extended mode directly.
    parts_.ui.actionErweitert->setChecked(extend);
    set_extended(extend);
    // This must follow set_extended: enter_extended makes the action checkable, and setChecked on
    // an action that is not checkable has no effect.
    always_extended_action->setChecked(extend);
    // An empty value makes open_passworddialog first store the default password's value.
    password_hash = settings.value(QStringLiteral("pw"), QString()).toString();
}

void ExtendedController::save_settings(QSettings &settings) const
{
    // "pw" is missing here because store_password_hash writes it whenever it changes.
    settings.setValue(QStringLiteral("extend"), always_extended_action->isChecked());
}

void ExtendedController::set_extended(bool check)
{
    // The guard stops a second entry, which would add a second "Passwort ändern" action and lose
    // the pointer to the first one.
    if (check && !extended)
        enter_extended();
}

void ExtendedController::enter_extended()
{
    extended = true;
    emit extended_changed(true);
    // A fresh action is made on each entry and deleted again in leave_extended.
    change_password_action = new QAction(tr("Passwort ändern"), &parts_.window);
    connect(change_password_action, &QAction::triggered, this, &ExtendedController::change_password);
    parts_.ui.menuExtras->addAction(change_password_action);
    // Connected to set_extended once, when the controller is made.
    always_extended_action->setCheckable(true);
    parts_.ui.menuExtras->addAction(always_extended_action);
}

void ExtendedController::leave_extended()
{
    extended = false;
    emit extended_changed(false);
    parts_.ui.menuExtras->removeAction(always_extended_action);
    // The pointer is null if extended mode was never entered.
    if (change_password_action) {
        parts_.ui.menuExtras->removeAction(change_password_action);
        delete change_password_action;
        change_password_action = nullptr;
    }
    // So that the next start is in normal mode again.
    always_extended_action->setChecked(false);
}

void ExtendedController::open_passworddialog(bool check)
{
    if (!check) {
        leave_extended();
        return;
    }
    // Asked already: an earlier tick's dialog is open.
    if (parts_.window.findChild<Passworddialog *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    if (password_hash.isEmpty()) {
        // The default password's stored value is made off the GUI thread and
        // stored before the dialog asks; reception goes on meanwhile.
        run_in_background(
            this, [] { return password::make_hash(QString::fromLatin1(password::kDefault)); },
            [this](const QString &made) {
                // Unticking and re-ticking while hashing starts two jobs. The first one to finish
                // stores its value, and the second sees a value already there and keeps it.
                if (password_hash.isEmpty()) {
                    password_hash = made;
                    store_password_hash();
                }
                // Unless extended mode was switched off (or entered) meanwhile.
                if (parts_.ui.actionErweitert->isChecked() && !extended)
                    open_passworddialog(true);
            });
        return;
    }
    // Wrong has the value 0, which is also what QDialog::Rejected gives. wrong_password() tells a
    // real wrong entry apart from a close that also returns 0. Example: result 0 with
    // wrong_password() true asks again, while Cancelled (-1) stops.
    for (;;) {
        Passworddialog dialog(&parts_.window);
        dialog.set_stored_hash(password_hash);
        const int result = parts_.interaction.run_modal(dialog);
        if (result == Passworddialog::Right) {
            if (!dialog.upgraded_hash().isEmpty()) {
                // This is set only for a right password held in the old stored form, and it
                // replaces that form in memory and in the settings.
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
    // setChecked does not emit triggered, so this does not call leave_extended; extended mode was
    // not entered anyway.
    parts_.ui.actionErweitert->setChecked(false);
}

// Mismatch and WrongOld show the error and then open a new dialog with empty entries; only Changed
// or a cancel ends the loop.
void ExtendedController::change_password()
{
    for (;;) {
        changepwdialog dialog(&parts_.window);
        // The dialog emits the new value before done(Changed), so password_hash already holds it
        // when store_password_hash runs.
        connect(&dialog, &changepwdialog::request_change_hash, this, &ExtendedController::change_hash);
        dialog.set_stored_hash(password_hash);
        switch (parts_.interaction.run_modal(dialog)) {
        case changepwdialog::Changed:
            store_password_hash();
            parts_.interaction.message(QMessageBox::Information, tr("Passwort ändern"),
                                       tr("Passwort wurde erfolgreich geändert"), &parts_.window);
            return;
        case changepwdialog::Mismatch:
            parts_.interaction.message(QMessageBox::Critical, tr("Fehler"),
                                       tr("Passwortwiederholung stimmt nicht überein"), &parts_.window);
            continue;
        case changepwdialog::WrongOld:
            parts_.interaction.message(QMessageBox::Critical, tr("Fehler"), tr("Passwort falsch"), &parts_.window);
            continue;
        default:
            parts_.interaction.message(QMessageBox::Information, tr("Passwort ändern"),
                                       tr("Passwort ändern abgebrochen"), &parts_.window);
            return;
        }
    }
}

void ExtendedController::change_hash(QString &new_hash)
{
    // This only updates the value in memory; change_password writes it to the settings.
    password_hash = new_hash;
}

void ExtendedController::store_password_hash()
{
    // This writes straight to the application's settings store, apart from the QSettings object
    // that save_settings gets.
    QSettings(QStringLiteral("Corvanet"), QStringLiteral("Telvista")).setValue(QStringLiteral("pw"), password_hash);
}
