#pragma once

#include "app/report_once.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class QTimer;

// The value behind "RX level" in a query program's standard output: the
// first word after the first ":" behind it (the words after "RX level" when
// there is no ":"). A null text when the output has no "RX level".
QString analyze_polled_data(const QByteArray &output);

// The query program's arguments: split at every single blank, so two blanks
// in a row give an empty argument.
QStringList split_snmp_arguments(const QString &arguments);

// Fast data query: on every tick of its timer the window asks for a query
// (poll); one query program runs at a time, and its whole standard output is
// evaluated once it has ended. A program that cannot be started, ends with an
// error status or runs past the time limit (it is then ended) is reported
// once until a query succeeds again; polling goes on regardless.
class SnmpPolling : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeLimit = 10000;  // ms a query may run

    explicit SnmpPolling(QObject *parent = nullptr);
    ~SnmpPolling() override;

    void start(int interval_ms);
    void stop();
    bool is_on() const;

    // Starts `program` with `arguments` (see split_snmp_arguments) unless the
    // previous query still runs; false when nothing was started.
    bool poll(const QString &program, const QString &arguments);
    bool query_running() const { return process->state() != QProcess::NotRunning; }

    void set_time_limit(int ms) { time_limit = ms; }

signals:
    void tick();                         // the polling timer ran out
    void level(const QString &value);    // a query answered with "RX level"
    void failure(const QString &reason); // once per run of failed queries

private:
    void finished(int exit_code, QProcess::ExitStatus status);
    void process_error(QProcess::ProcessError error);
    void time_out();
    void report(const QString &reason);

    QTimer *timer = nullptr;
    QTimer *limit_timer = nullptr;
    QProcess *process = nullptr;
    QString program_name;
    int time_limit = kDefaultTimeLimit;
    bool timed_out = false;
    ReportOnce failed;
};
