#include "datafiledialog.h"

#include "app/window/interaction.h"
#include "ui_datafiledialog.h"

datafiledialog::datafiledialog(UserInteraction &interaction_, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::datafiledialog>()), interaction(interaction_)
{
    ui->setupUi(this);
    connect(ui->ButtonPath, &QToolButton::clicked, this, &datafiledialog::get_save_path);
    // OK closes the dialog only once return_data has taken the options.
    disconnect(ui->buttonBox, &QDialogButtonBox::accepted, this, nullptr);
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
// path is set, and OK will not take it while recording is on.
void datafiledialog::get_save_path()
{
    ui->lineEditPath->setText(
        interaction.save_file_name(this, tr("Pfad angeben"), QStringLiteral("telvista.data"), QString()));
}

// Recording into no file would fail at every write, and at every start
// after, so OK refuses it and the dialog stays open.
void datafiledialog::return_data()
{
    QString path = ui->lineEditPath->text();
    const bool on = ui->BoxDatafile->isChecked();
    if (on && path.isEmpty()) {
        interaction.message(QMessageBox::Information, tr("Datenfile abspeichern"),
                            tr("Kein Speicherort angegeben\nBitte einen Speicherort für das Datenfile wählen "
                               "oder das Speichern ausschalten."),
                            this);
        ui->lineEditPath->setFocus();
        return;
    }
    emit request_df_change(on, path, ui->spinBoxInterval->value());
    accept();
}
