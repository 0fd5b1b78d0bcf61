/*
 * Keeps the data file: df_list, stamped with the date and time, is written whole to df_path on
 * each update_df. create_data_file starts from an empty list and sets the action's check from
 * df_status. start_df_writing then writes once and emits df_started with the interval in
 * milliseconds; when recording is off, it instead stops df_timer and removes the spare file.
 */
#include "app/telvista.h"

#include "files/data_file.h"
#include "files/replace_file.h"

#include "app/interaction.h"
#include "ui_telvista.h"

#include <QDateTime>
#include <QTimer>

void telvista::create_data_file()
{
    df_list = empty_df_list();
    ui->actionDatafile->setChecked(df_status);
    start_df_writing();
}

void telvista::set_df_value(DfLine line, const QString &value)
{
    set_df_entry(df_list, line, value);
}

void telvista::set_df_value(DfLine line, std::initializer_list<QStringView> parts)
{
    set_df_entry(df_list, line, parts);
}

void telvista::update_df()
{
    // Read once, so the date and time lines cannot straddle midnight.
    const QDateTime now = QDateTime::currentDateTime();
    set_df_value(DfLine::date, now.toString(QStringLiteral("yyyy-MM-dd")));
    set_df_value(DfLine::time, now.toString(QStringLiteral("hh:mm:ss")));
    // A reader never finds it empty or half written.
    if (df_file.write(df_path, df_file_content(df_list)))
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
