#include "app/telvista.h"

#include "app/interaction.h"
#include "ui_telvista.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

void telvista::create_data_file()
{
    df_list = empty_df_list();
    df_timer = new QTimer(this);
    connect(this, &telvista::df_started, df_timer, qOverload<int>(&QTimer::start));
    connect(df_timer, &QTimer::timeout, this, &telvista::update_df);
    connect(this, &telvista::df_changed, this, &telvista::start_df_writing);
    connect(ui->actionDatafile, &QAction::triggered, this, &telvista::open_datafiledialog);
    ui->actionDatafile->setChecked(df_status);
    start_df_writing();
}

void telvista::set_df_value(DfLine line, const QString &value)
{
    set_df_entry(df_list, line, value);
}

void telvista::update_df()
{
    const QDateTime now = QDateTime::currentDateTime();
    set_df_value(DfLine::date, now.toString(QStringLiteral("yyyy-MM-dd")));
    set_df_value(DfLine::time, now.toString(QStringLiteral("hh:mm:ss")));
    const QByteArray content = df_file_content(df_list);
    QFile file(df_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(content) == content.size())
        df_failure.reset();
    else if (df_failure.failed())
        interaction->notify(QMessageBox::Information, tr("Fehler"), tr("Datenfile kann nicht geschrieben werden"),
                             this);
}

void telvista::start_df_writing()
{
    if (!df_status) {
        df_timer->stop();
        return;
    }
    update_df();
    emit df_started(df_interval * 1000);
}
