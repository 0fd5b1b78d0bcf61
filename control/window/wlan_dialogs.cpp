/*
 * Both WLAN dialogs check their input before they close. When a field is refused, accept shows the
 * reason in a plain-text label and keeps the dialog open. Only input without a problem goes out by
 * signal, just before the dialog closes as accepted.
 */
#include "control/window/wlan_dialogs.h"

#include "control/wlan_workflow.h"
#include "ui_wlanpskdialog.h"
#include "ui_wlanunpwdialog.h"

wlanpskdialog::wlanpskdialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::wlanpskdialog>())
{
    ui->setupUi(this);
    // Plain text, so the reason is never read as rich text.
    ui->problem->setTextFormat(Qt::PlainText);
    ui->problem->hide();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &wlanpskdialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->psk->setFocus();
}

wlanpskdialog::~wlanpskdialog() = default;

void wlanpskdialog::accept()
{
    QString key = ui->psk->text();
    const QString problem = passphrase_problem(key);
    if (!problem.isEmpty()) {
        ui->problem->setText(problem);
        ui->problem->show();
        return;
    }
    // Emitted before QDialog::accept, so the key reaches its receiver before the accepted signal
    // and before the dialog is closed.
    emit request_psk(key);
    QDialog::accept();
}

wlanunpwdialog::wlanunpwdialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::wlanunpwdialog>())
{
    ui->setupUi(this);
    ui->problem->setTextFormat(Qt::PlainText);
    ui->problem->hide();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &wlanunpwdialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->username->setFocus();
}

wlanunpwdialog::~wlanunpwdialog() = default;

void wlanunpwdialog::accept()
{
    QString user = ui->username->text();
    QString password = ui->password->text();
    // The user name is checked first, and its reason is the one shown when both fields are
    // refused.
    QString problem = credential_problem(user);
    if (problem.isEmpty())
        problem = credential_problem(password);
    if (!problem.isEmpty()) {
        ui->problem->setText(problem);
        ui->problem->show();
        return;
    }
    emit request_unpw(user, password);
    QDialog::accept();
}
