/*
 * Two modal dialogs check passwords off the GUI thread and report the outcome through their done()
 * code. An OK press sets checking, freezes the entries and hands copies of the texts and the
 * stored value to run_in_background. The completion runs with the dialog as context and is dropped
 * if reject has cleared checking in the meantime. The caller must call set_stored_hash before
 * running the dialog.
 */
#include "files/window/password_dialogs.h"

#include "app/background.h"
#include "files/password.h"
#include "ui_changepwdialog.h"
#include "ui_passworddialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// While a check runs, OK takes no second press and the entries stay as
// they were when it was pressed.
void hold_entries(QDialogButtonBox *buttons, const QList<QLineEdit *> &edits)
{
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    for (QLineEdit *edit : edits)
        edit->setReadOnly(true);
}

} // namespace

// OK starts the check off the GUI thread, so that reception goes on while
// the password is hashed; the dialog closes with the outcome when it is in.
Passworddialog::Passworddialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Passworddialog>())
{
    ui->setupUi(this);
    ui->password->setFocus();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &Passworddialog::check_passwd);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &Passworddialog::reject);
}

Passworddialog::~Passworddialog() = default;

void Passworddialog::set_stored_hash(const QString &stored)
{
    stored_hash = stored;
}

void Passworddialog::check_passwd()
{
    // A second OK press while a check runs is ignored.
    if (checking)
        return;
    checking = true;
    hold_entries(ui->buttonBox, {ui->password});
    struct Outcome
    {
        bool right = false;
        QString upgraded;
    };
    run_in_background(
        this,
        [text = ui->password->text(), stored = stored_hash] {
            Outcome outcome;
            outcome.right = password::verify(text, stored);
            // The new value is made only after a right password on a legacy stored form. Otherwise
            // upgraded stays empty, which the caller reads as keeping the stored value.
            if (outcome.right && password::is_legacy(stored))
                outcome.upgraded = password::make_hash(text);
            return outcome;
        },
        [this](const Outcome &outcome) {
            // A result arriving after a cancel must not call done() a second time with another
            // code.
            if (!checking)
                return;  // cancelled meanwhile
            checking = false;
            wrong = !outcome.right;
            upgraded = outcome.upgraded;
            done(wrong ? Wrong : Right);
        });
}

// Cancel, Escape and the close button, also while a check runs.
void Passworddialog::reject()
{
    // Clearing checking here makes a pending completion return without effect.
    checking = false;
    done(Cancelled);
}

changepwdialog::changepwdialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::changepwdialog>())
{
    ui->setupUi(this);
    ui->password1->setFocus();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &changepwdialog::check_passwd);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &changepwdialog::reject);
}

changepwdialog::~changepwdialog() = default;

void changepwdialog::set_stored_hash(const QString &stored)
{
    stored_hash = stored;
}

void changepwdialog::check_passwd()
{
    if (checking)
        return;
    checking = true;
    hold_entries(ui->buttonBox, {ui->password1, ui->password2, ui->password3});
    struct Outcome
    {
        Result result = WrongOld;
        QString new_hash;
    };
    run_in_background(
        this,
        [old = ui->password1->text(), fresh = ui->password2->text(), repeated = ui->password3->text(),
         stored = stored_hash] {
            Outcome outcome;
            // The old password is checked first, so a wrong old one with mismatched new entries
            // gives WrongOld. The new password is hashed only when both checks pass.
            if (!password::verify(old, stored))
                outcome.result = WrongOld;
            else if (fresh != repeated)
                outcome.result = Mismatch;
            else
                outcome = {Changed, password::make_hash(fresh)};
            return outcome;
        },
        [this](Outcome outcome) {
            if (!checking)
                return;  // cancelled meanwhile
            checking = false;
            // The signal goes out before done(), so the receiver holds the new value by the time
            // the dialog's run returns Changed.
            if (outcome.result == Changed)
                emit request_change_hash(outcome.new_hash);
            done(outcome.result);
        });
}

void changepwdialog::reject()
{
    checking = false;
    // Cancelled is 0, the same value as QDialog::Rejected.
    done(Cancelled);
}
