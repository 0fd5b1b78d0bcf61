#include "datafiledialog.h"

#include "app/interaction.h"
#include "ui_datafiledialog.h"

datafiledialog::datafiledialog(UserInteraction &interaction_, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::datafiledialog>()), interaction(interaction_)
{
    ui->setupUi(this);
    connect(ui->ButtonPath, &QToolButton::clicked, this, &datafiledialog::get_save_path);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &datafiledialog::return_data);
}

datafiledialog::~datafiledialog() = default;

void datafiledialog::set_values(bool on, const QString &path, int interval)
{
    ui->BoxDatafile->setChecked(on);
    // Set explicitly: an unchanged check state sends no toggled().
    ui->FrameDatafile->setEnabled(on);
    ui->lineEditPath->setText(path);
    ui->spinBoxInterval->setValue(interval);
}

// A cancelled chooser leaves the field empty on purpose: the user sees that no
// path is set, and recording to it will report the failure.
void datafiledialog::get_save_path()
{
    ui->lineEditPath->setText(
        interaction.save_file_name(this, tr("Pfad angeben"), QStringLiteral("telvista.data"), QString()));
}

void datafiledialog::return_data()
{
    QString path = ui->lineEditPath->text();
    emit request_df_change(ui->BoxDatafile->isChecked(), path, ui->spinBoxInterval->value());
}
