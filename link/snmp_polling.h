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
// (poll); one query program runs at a time, and the beginning of its standard
// output (kMaxOutputBytes; the rest and its error output are dropped as they
// come) is evaluated once it has ended. The level is taken from the output
// whatever the program's exit status. A program that cannot be started,
// ends with an error status or runs past the time limit is reported once
// until a query succeeds again; polling goes on regardless. A query past the
// time limit is ended together with every program it has started.
class SnmpPolling : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeLimit = 10000;  // ms a query may run
    // Kept of a query's standard output; the level stands in its first line.
    static constexpr qsizetype kMaxOutputBytes = 64 * 1024;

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
    // What is held of the running query's output, kept and not yet read.
    qint64 held_output_bytes();

signals:
    void tick();                         // the polling timer ran out
    void level(const QString &value);    // a query answered with "RX level"
    void failure(const QString &reason); // once per run of failed queries

private:
    void finished(int exit_code, QProcess::ExitStatus status);
    void process_error(QProcess::ProcessError error);
    void take_output();
    void time_out();
    void end_query();
    void report(const QString &reason);

    QTimer *timer = nullptr;
    QTimer *limit_timer = nullptr;
    QProcess *process = nullptr;
    QString program_name;
    QByteArray output;  // the beginning of the running query's standard output
    int time_limit = kDefaultTimeLimit;
    bool timed_out = false;
    ReportOnce failed;
};
