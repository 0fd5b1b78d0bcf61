#include "files/window/data_file_controller.h"

#include "app/window/interaction.h"
#include "files/data_file.h"
#include "files/window/datafiledialog.h"
#include "status/device_decoder.h"
#include "status/device_state.h"
#include "ui_telvista.h"

#include <QAction>
#include <QDateTime>
#include <QSettings>
#include <QTimer>

DataFileController::DataFileController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("data_file"));
    df_timer = new QTimer(this);
    connect(parts_.ui.actionDatafile, &QAction::triggered, this, &DataFileController::open_datafiledialog);
    connect(this, &DataFileController::df_started, df_timer, qOverload<int>(&QTimer::start));
    connect(df_timer, &QTimer::timeout, this, &DataFileController::update_df);
    connect(this, &DataFileController::df_changed, this, &DataFileController::start_df_writing);
}

void DataFileController::load_settings(const QSettings &settings)
{
    df_status = settings.value(QStringLiteral("df_status"), false).toBool();
    df_path = settings.value(QStringLiteral("df_path"), QStringLiteral("telvista.data")).toString();
    df_interval = df_interval_in_range(settings.value(QStringLiteral("df_interval"), kDfIntervalDefault));
}

void DataFileController::save_settings(QSettings &settings) const
{
    settings.setValue(QStringLiteral("df_status"), df_status);
    settings.setValue(QStringLiteral("df_path"), df_path);
    settings.setValue(QStringLiteral("df_interval"), df_interval);
}

void DataFileController::create_data_file()
{
    parts_.ui.actionDatafile->setChecked(df_status);
    start_df_writing();
}

void DataFileController::update_df()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The file is a view of the device state, with the time of writing.
    QStringList &entries = parts_.decoder.state().data_file;
    set_df_entry(entries, DfLine::date, now.toString(QStringLiteral("yyyy-MM-dd")));
    set_df_entry(entries, DfLine::time, now.toString(QStringLiteral("hh:mm:ss")));
    // A reader never finds it empty or half written.
    if (df_file.write(df_path, df_file_content(entries)))
        df_failure.reset();
    else if (df_failure.failed())
        // Also raised at start-up and from the timer: it must not wait for the user.
        parts_.interaction.notify(QMessageBox::Information, tr("Fehler"),
                                  tr("Datenfile kann nicht geschrieben werden"), &parts_.window);
}

void DataFileController::start_df_writing()
{
    if (!df_status) {
        df_timer->stop();
        df_file.close();
        return;
    }
    update_df();
    emit df_started(df_interval * 1000);
}

void DataFileController::open_datafiledialog()
{
    datafiledialog dialog(parts_.interaction, &parts_.window);
    connect(&dialog, &datafiledialog::request_df_change, this, &DataFileController::change_dfoptions);
    dialog.setWindowTitle(tr("Datenfile abspeichern"));
    dialog.set_values(df_status, df_path, df_interval);
    parts_.interaction.run_modal(dialog);
    // Triggering the checkable action flipped it; it shows whether recording runs.
    parts_.ui.actionDatafile->setChecked(df_status);
}

void DataFileController::change_dfoptions(bool turn_on_datafile, QString &path, int interval)
{
    df_status = turn_on_datafile;
    df_path = path;
    df_interval = df_interval_in_range(interval);
    // Confirmed options are a fresh attempt: a path that fails now is reported
    // even if the previous one failed silently since its first report.
    df_failure.reset();
    emit df_changed();
}
