#pragma once

#include "app/report_once.h"
#include "app/window/window_parts.h"
#include "files/replace_file.h"

#include <QObject>
#include <QString>

class QSettings;
class QTimer;

// "Datenfile abspeichern": the latest values written as a file every
// df_interval seconds while it is switched on, for other programs to read.
class DataFileController : public QObject
{
    Q_OBJECT

public:
    DataFileController(const WindowParts &parts, QObject *parent);

    // The df_* settings.
    void load_settings(const QSettings &settings);
    void save_settings(QSettings &settings) const;
    // At start, once the settings are read: the action shows them and the
    // file is written if it is switched on.
    void create_data_file();

public slots:
    void open_datafiledialog();
    void start_df_writing();
    void update_df();
    void change_dfoptions(bool turn_on_datafile, QString &df_path, int df_interval);

signals:
    void df_changed();
    void df_started(int ms);

private:
    friend class TelvistaProbe;

    WindowParts parts_;
    QTimer *df_timer = nullptr;
    RewrittenFile df_file;
    ReportOnce df_failure;
    bool df_status = false;
    QString df_path;
    int df_interval = 30;
};
