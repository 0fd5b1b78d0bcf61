/*
 * Builds the report window from its generated form and passes clicks on the save button on as
 * save_requested. It fills the text one paragraph after another and reads it back whole.
 */
#include "acceptance/acceptance_window.h"

#include "ui_acwindow.h"

AcceptanceWindow::AcceptanceWindow(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::AcWindow>())
{
    ui->setupUi(this);
    connect(ui->ac_save, &QPushButton::clicked, this, &AcceptanceWindow::save_requested);
}

AcceptanceWindow::~AcceptanceWindow() = default;

// The report holds what the device reported: it stays plain text.
void AcceptanceWindow::set_report(const QStringList &paragraphs)
{
    ui->ac_text->clear();
    for (const QString &paragraph : paragraphs)
        ui->ac_text->appendPlainText(paragraph);
}

QString AcceptanceWindow::report() const
{
    return ui->ac_text->toPlainText();
}
