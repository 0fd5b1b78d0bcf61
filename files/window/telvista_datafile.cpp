#include "app/window/telvista.h"

#include "files/data_file.h"
#include "files/replace_file.h"

#include "app/window/interaction.h"
#include "status/device_state.h"
#include "ui_telvista.h"

#include <QDateTime>
#include <QTimer>

void telvista::create_data_file()
{
    ui->actionDatafile->setChecked(df_status);
    start_df_writing();
}

void telvista::update_df()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The file is a view of the device state, with the time of writing.
    QStringList &entries = state->data_file;
    set_df_entry(entries, DfLine::date, now.toString(QStringLiteral("yyyy-MM-dd")));
    set_df_entry(entries, DfLine::time, now.toString(QStringLiteral("hh:mm:ss")));
    // A reader never finds it empty or half written.
    if (df_file.write(df_path, df_file_content(entries)))
        df_failure.reset();
    else if (df_failure.failed())
        // Also raised at start-up and from the timer: it must not wait for the user.
        interaction->notify(QMessageBox::Information, tr("Fehler"), tr("Datenfile kann nicht geschrieben werden"),
                            this);
}

void telvista::start_df_writing()
{
    if (!df_status) {
        df_timer->stop();
        df_file.close();
        return;
    }
    update_df();
    emit df_started(df_interval * 1000);
}
