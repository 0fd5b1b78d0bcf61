#include "app/window/telvista.h"

#include "files/data_file.h"

#include "app/window/interaction.h"
#include "files/window/datafiledialog.h"
#include "ui_telvista.h"

#include <QAction>

void telvista::open_datafiledialog()
{
    datafiledialog dialog(*interaction, this);
    connect(&dialog, &datafiledialog::request_df_change, this, &telvista::change_dfoptions);
    dialog.setWindowTitle(tr("Datenfile abspeichern"));
    dialog.set_values(df_status, df_path, df_interval);
    interaction->run_modal(dialog);
    // Triggering the checkable action flipped it; it shows whether recording runs.
    ui->actionDatafile->setChecked(df_status);
}

void telvista::change_dfoptions(bool turn_on_datafile, QString &path, int interval)
{
    df_status = turn_on_datafile;
    df_path = path;
    df_interval = df_interval_in_range(interval);
    // Confirmed options are a fresh attempt: a path that fails now is reported
    // even if the previous one failed silently since its first report.
    df_failure.reset();
    emit df_changed();
}
