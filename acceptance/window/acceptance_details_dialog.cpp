/*
 * Asks for the serial number, vehicle, customer and technician, and keeps the last three of these
 * in the program's settings. The Ok button follows the trimmed serial: it is disabled while the
 * serial is empty, and accept refuses an empty serial as well.
 */
#include "acceptance/window/acceptance_details_dialog.h"

#include "ui_acdetailsdialog.h"

#include <QPushButton>
#include <QSettings>

namespace {

const QString kOrganisation = QStringLiteral("Corvanet");
const QString kApplication = QStringLiteral("Telvista");
const QString kVehicleKey = QStringLiteral("ac_vehicle");
const QString kCustomerKey = QStringLiteral("ac_customer");
const QString kTechnicianKey = QStringLiteral("ac_technician");

} // namespace

AcceptanceDetailsDialog::AcceptanceDetailsDialog(const AcceptanceDetails &proposed, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::AcDetailsDialog>())
{
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("PDF &erstellen"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("&Abbrechen"));
    ui->ac_serial->setText(proposed.serial);
    ui->ac_vehicle->setText(proposed.vehicle);
    ui->ac_customer->setText(proposed.customer);
    ui->ac_technician->setText(proposed.technician);
    // A note under the field, quieter than the labels.
    QFont small = ui->ac_serial_hint->font();
    // Ninety percent of the label's size: 10 pt becomes 9 pt.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    ui->ac_serial_hint->setFont(small);
    QPalette muted = ui->ac_serial_hint->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    ui->ac_serial_hint->setPalette(muted);
    connect(ui->ac_serial, &QLineEdit::textChanged, this, &AcceptanceDetailsDialog::follow_serial);
    // Called once here so the button starts in the right state for the proposed serial, which is
    // empty when it comes from the settings.
    follow_serial();
    ui->ac_serial->setFocus();
}

AcceptanceDetailsDialog::~AcceptanceDetailsDialog() = default;

AcceptanceDetails AcceptanceDetailsDialog::details() const
{
    return {ui->ac_serial->text().trimmed(), ui->ac_vehicle->text().trimmed(), ui->ac_customer->text().trimmed(),
            ui->ac_technician->text().trimmed()};
}

void AcceptanceDetailsDialog::accept()
{
    // Checked again because accept() does not look at the button's state; a serial of blanks alone
    // is empty after trimming.
    if (details().serial.isEmpty()) {
        ui->ac_serial->setFocus();
        return;
    }
    QDialog::accept();
}

void AcceptanceDetailsDialog::follow_serial()
{
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!details().serial.isEmpty());
}

AcceptanceDetails remembered_acceptance_details()
{
    const QSettings stored(kOrganisation, kApplication);
    // Only the other three answers are stored, so the serial always comes back empty.
    return {QString(), stored.value(kVehicleKey).toString(), stored.value(kCustomerKey).toString(),
            stored.value(kTechnicianKey).toString()};
}

void remember_acceptance_details(const AcceptanceDetails &details)
{
    QSettings stored(kOrganisation, kApplication);
    stored.setValue(kVehicleKey, details.vehicle);
    stored.setValue(kCustomerKey, details.customer);
    stored.setValue(kTechnicianKey, details.technician);
}
