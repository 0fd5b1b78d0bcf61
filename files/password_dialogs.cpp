/*
 * Two modal dialogs check the service password against a stored hash, which set_stored_hash must
 * provide before the dialog runs. In each dialog, OK runs accept first and then check_passwd,
 * whose done() call replaces the result with a specific code. Passworddialog records whether the
 * entry was wrong and, for an MD5 value, a new-form hash. changepwdialog emits a new hash only
 * when the old password verifies and both new entries agree.
 */
#include "files/password_dialogs.h"

#include "files/password.h"
#include "ui_changepwdialog.h"
#include "ui_passworddialog.h"

#include <QPushButton>

Passworddialog::Passworddialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::Passworddialog>())
{
    ui->setupUi(this);
    ui->password->setFocus();
    // OK closes the dialog as accepted first; the check then sets the result
    // that counts.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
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
    const QString text = ui->password->text();
    wrong = !password::verify(text, stored_hash);
    // Parsed as (!wrong && is_legacy) ? hash : empty, so upgraded is set only after a correct
    // entry against an MD5 value, ready to be stored in its place.
    upgraded = !wrong && password::is_legacy(stored_hash) ? password::make_hash(text) : QString();
    // This code becomes the dialog's final result, replacing the Accepted set just before.
    done(wrong ? Wrong : Right);
}

// Cancel, Escape and the close button.
void Passworddialog::reject()
{
    done(Cancelled);
}

changepwdialog::changepwdialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::changepwdialog>())
{
    ui->setupUi(this);
    ui->password1->setFocus();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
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
    // Checks happen in order: a wrong old password returns WrongOld before the new entries are
    // compared.
    if (!password::verify(ui->password1->text(), stored_hash)) {
        done(WrongOld);
        return;
    }
    if (ui->password2->text() != ui->password3->text()) {
        done(Mismatch);
        return;
    }
    QString new_hash = password::make_hash(ui->password2->text());
    // Emitted before done(), so receivers store the hash while the dialog is still open.
    emit request_change_hash(new_hash);
    done(Changed);
}

void changepwdialog::reject()
{
    done(Cancelled);
}
