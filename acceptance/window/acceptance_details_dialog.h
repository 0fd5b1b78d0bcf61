#pragma once

#include "acceptance/window/acceptance_pdf.h"

#include <QDialog>

#include <memory>

namespace Ui {
class AcDetailsDialog;
}

// Asks, before the protocol is made, which box it is about (its serial
// number), the vehicle, the customer and the technician. It cannot be left
// with "PDF erstellen" while the serial number is empty.
class AcceptanceDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    // `proposed` fills the fields; the serial number's field gets the focus.
    explicit AcceptanceDetailsDialog(const AcceptanceDetails &proposed, QWidget *parent = nullptr);
    ~AcceptanceDetailsDialog() override;

    // The answers, without blanks around them.
    AcceptanceDetails details() const;

    void accept() override;

private:
    void follow_serial();

    std::unique_ptr<Ui::AcDetailsDialog> ui;
};

// The vehicle, customer and technician of the last protocol, from the
// program's settings: the next box is often built into the same fleet by the
// same person. The serial number is never kept, each box has its own.
AcceptanceDetails remembered_acceptance_details();
void remember_acceptance_details(const AcceptanceDetails &details);
