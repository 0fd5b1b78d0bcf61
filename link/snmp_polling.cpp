/*
 * Runs an external query program on request and, once it has ended, extracts the value that
 * follows "RX level" in its standard output. The polling timer only emits tick; the window answers
 * with poll. poll starts one process at a time and arms a single-shot limit timer, take_output
 * collects output as it arrives, and finished parses it. Failures go through the ReportOnce
 * member, so a run of failures is announced once and a clean exit re-arms it.
 */
#include "link/snmp_polling.h"

#include <QTimer>

#include <utility>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

QString analyze_polled_data(const QByteArray &output)
{
    // Output is cut at the first NUL byte. Latin-1 turns each remaining byte into one character.
    const int end = output.indexOf('\0');
    QString text = QString::fromLatin1(end < 0 ? output : output.left(end));
    const QLatin1String key("RX level");
    const int at = text.indexOf(key);
    if (at < 0)
        return QString();
    // Example: "x RX level: -62 dBm\n" becomes "RX level: -62 dBm\n", then " -62 dBm\n" after the
    // colon, "-62 dBm" once simplified, and "-62" as the first word.
    text.remove(0, at);
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        text.remove(0, colon + 1);
    text = text.simplified();
    const int blank = text.indexOf(QLatin1Char(' '));
    const QString value = blank < 0 ? text : text.left(blank);
    // Returning "" rather than null keeps "key found, value empty" apart from "no key", which
    // finished tests with isNull.
    return value.isNull() ? QStringLiteral("") : value;  // found, but empty
}

QStringList split_snmp_arguments(const QString &arguments)
{
    // No quoting is honoured. "-v2c  host" gives "-v2c", "" and "host".
    return arguments.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

SnmpPolling::SnmpPolling(QObject *parent)
    : QObject(parent), timer(new QTimer(this)), limit_timer(new QTimer(this)), process(new QProcess(this))
{
    limit_timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &SnmpPolling::tick);
    connect(limit_timer, &QTimer::timeout, this, &SnmpPolling::time_out);
    // Only the beginning of the output is kept; the error output is not used.
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, &SnmpPolling::take_output);
#ifdef Q_OS_UNIX
    // A process group of its own: a query that is ended takes the programs
    // it has started (a wrapper script's hung child) along.
    process->setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    // A start failure arrives only in process_error; every run that actually started ends in
    // finished.
    connect(process, &QProcess::finished, this, &SnmpPolling::finished);
    connect(process, &QProcess::errorOccurred, this, &SnmpPolling::process_error);
}

SnmpPolling::~SnmpPolling()
{
    // A query still running goes with the window.
    disconnect(process, nullptr, this, nullptr);
    // Signals were disconnected just above, so this kill calls neither finished nor report on an
    // object being destroyed. The wait is bounded to one second.
    if (process->state() != QProcess::NotRunning) {
        end_query();
        process->waitForFinished(1000);
    }
}

void SnmpPolling::start(int interval_ms) { timer->start(interval_ms); }
void SnmpPolling::stop() { timer->stop(); }
bool SnmpPolling::is_on() const { return timer->isActive(); }

bool SnmpPolling::poll(const QString &program, const QString &arguments)
{
    // A tick that arrives while the previous query runs is dropped, not queued.
    if (query_running())
        return false;
    program_name = program;
    timed_out = false;
    // Cleared before the start so that no bytes of the previous query mix in.
    output.clear();
    process->start(program, split_snmp_arguments(arguments), QIODevice::ReadWrite);
    if (process->state() == QProcess::NotRunning)
        return false;  // errorOccurred has reported it
    limit_timer->start(time_limit);
    return true;
}

void SnmpPolling::finished(int exit_code, QProcess::ExitStatus status)
{
    // Stopped first so it cannot fire for a query that has already ended.
    limit_timer->stop();
    // Picks up the last bytes, which may still sit in the pipe without a readyRead having
    // delivered them.
    take_output();
    // std::exchange leaves output empty, so held_output_bytes no longer counts an ended query.
    const QByteArray answer = std::exchange(output, QByteArray());
    // The partial output of a timed-out query is dropped without a search for the level.
    if (timed_out) {
        report(tr("Datenabfrage: %1 lief länger als %2 s und wurde beendet")
                   .arg(program_name)
                   .arg(time_limit / 1000.0));
        return;
    }
    // What the program wrote counts, however it ended.
    const QString value = analyze_polled_data(answer);
    if (!value.isNull())
        emit level(value);
    // Only a normal exit with status 0 resets the ReportOnce member. A level may still have been
    // emitted above for a failing exit.
    if (status != QProcess::NormalExit)
        report(tr("Datenabfrage: %1 ist abgestürzt").arg(program_name));
    else if (exit_code != 0)
        report(tr("Datenabfrage: %1 endete mit Status %2").arg(program_name).arg(exit_code));
    else
        failed.reset();
}

void SnmpPolling::take_output()
{
    const QByteArray chunk = process->readAllStandardOutput();
    // Example: with 65,000 bytes kept, a 2,000-byte chunk adds only 536 (65,536 − 65,000). Later
    // chunks are read and discarded.
    if (output.size() < kMaxOutputBytes)
        output += chunk.left(kMaxOutputBytes - output.size());
}

void SnmpPolling::process_error(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;  // a crash or a kill ends in finished()
    // No process is running that could time out. program_name was already set by poll.
    limit_timer->stop();
    report(tr("Datenabfrage: %1 konnte nicht gestartet werden (%2)").arg(program_name, process->errorString()));
}

void SnmpPolling::time_out()
{
    // Set before the kill, so that finished reports a timeout rather than a crash.
    timed_out = true;
    end_query();
}

// The query program and every program in its process group.
void SnmpPolling::end_query()
{
#ifdef Q_OS_UNIX
    const qint64 pid = process->processId();
    // A negative pid sends SIGKILL to the whole process group set up by setpgid. pid 0 is skipped,
    // because kill(0, …) would hit this program's own group.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    // Also reaches the process where the process-group kill above is not compiled.
    process->kill();
}

void SnmpPolling::report(const QString &reason)
{
    // finished calls reset after a clean query, which allows the next failure through.
    if (failed.failed())
        emit failure(reason);
}

qint64 SnmpPolling::held_output_bytes()
{
    // The read channel is switched only to count bytes and is then restored. The total is the
    // output kept plus what is still buffered on both channels.
    const QProcess::ProcessChannel channel = process->readChannel();
    process->setReadChannel(QProcess::StandardError);
    const qint64 error = process->bytesAvailable();
    process->setReadChannel(QProcess::StandardOutput);
    const qint64 output = process->bytesAvailable();
    process->setReadChannel(channel);
    return this->output.size() + error + output;
}
