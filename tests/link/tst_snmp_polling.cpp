/*
 * Tests SnmpPolling, which runs a query program with arguments taken from one string and reads its
 * output. It then emits level with the value after "RX level", or failure with a message. Each
 * query program here is a small shell script in the class's temporary directory, so a test
 * controls the timing, output, exit status and child processes. The tests check that only one
 * query runs at a time, that a query past its limit is ended together with its children, that held
 * output stays bounded, and that failures are reported once until a query succeeds.
 */
#include "link/snmp_polling.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// A query program of the test's own: a shell script with the given body.
QString write_script(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    // Returns an empty path when the file cannot be opened, so the caller then polls a program
    // that does not exist.
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The shebang line makes the file runnable as a program on its own, with no shell named by the
    // caller.
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    // Only the owner may execute the script, which is enough for the test process that starts it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Whether the process `pid` still runs (a zombie does not).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The process name sits in parentheses and may itself contain ')', so the last one marks its
    // end; the state letter follows after one blank.
    const qsizetype close = text.lastIndexOf(')');
    // A missing stat file and state Z both count as not running, so a child that has exited but
    // was not reaped counts as gone.
    return close >= 0 && text.mid(close + 2, 1) != "Z";
}

} // namespace

class TestSnmpPolling : public QObject
{
    Q_OBJECT

private slots:
    void analyze_data();
    void analyze();
    void arguments_split_at_single_blanks();
    void output_in_two_pieces_is_read_whole();
    void one_query_at_a_time();
    void query_past_the_limit_is_ended_and_reported();
    void query_past_the_limit_takes_its_children_along();
    void flood_of_output_is_held_bounded_data();
    void flood_of_output_is_held_bounded();
    void arguments_reach_the_program_as_they_are();
    void level_is_taken_whatever_the_exit_status();
    void failures_reported_once_per_run();

private:
    // One directory serves all tests of the class; each script has its own name, and a name used
    // again is overwritten.
    QTemporaryDir dir;
};

void TestSnmpPolling::analyze_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("value");

    // The value starts after the colon that follows RX level and ends at the next blank, which
    // gives -71.
    QTest::newRow("snmpget answer") << QByteArray("iso.3.6.1 = STRING: \"RX level: -71 dBm, Status ok\"\n")
                                    << "-71";
    QTest::newRow("text behind the value") << QByteArray("RX level:-64,5 dBm more") << "-64,5";
    QTest::newRow("blanks around the value") << QByteArray("x RX level:   \t -80\n") << "-80";
    // Without a colon the result is the first word of the whole output, RX, as this row fixes.
    QTest::newRow("no colon") << QByteArray("RX level -71 dBm") << "RX";
    // The first colon after RX level counts even when it belongs to another field, which gives ok.
    QTest::newRow("colon further on") << QByteArray("RX level -71 dBm, Status: ok") << "ok";
    // Nothing after the colon gives an empty but non-null string, which differs from finding no
    // value.
    QTest::newRow("nothing after the colon") << QByteArray("RX level:") << "";
    QTest::newRow("no RX level") << QByteArray("STRING: \"Status ok\"") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
    // The output counts only up to a zero byte, so the RX level behind it is never seen.
    QTest::newRow("cut at a zero byte") << QByteArray("Status\0RX level: -71", 20) << QString();
    // The bytes are decoded as Latin-1, so a byte above 127 stays one character of the value.
    QTest::newRow("Latin-1") << QByteArray("RX level: -71\xb0") << QString::fromLatin1("-71\xb0");
}

void TestSnmpPolling::analyze()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, value);
    const QString found = analyze_polled_data(output);
    QCOMPARE(found, value);
    // QCOMPARE on strings treats null and empty alike, so nullness is checked on its own.
    QCOMPARE(found.isNull(), value.isNull());
}

void TestSnmpPolling::arguments_split_at_single_blanks()
{
    QCOMPARE(split_snmp_arguments(QStringLiteral("-v 2c -c QUERYX 127.0.0.2 1.3.6")),
             QStringList({"-v", "2c", "-c", "QUERYX", "127.0.0.2", "1.3.6"}));
    // Each single blank separates arguments: two blanks give an empty argument between them, and a
    // trailing blank gives an empty last one.
    QCOMPARE(split_snmp_arguments(QStringLiteral("-v  2c ")), QStringList({"-v", "", "2c", ""}));
}

// The words arrive in two writes; the value is found in the whole output.
void TestSnmpPolling::output_in_two_pieces_is_read_whole()
{
    const QString program =
        write_script(dir, "pieces.sh", "printf 'STRING: \"RX le'; sleep 0.3; printf 'vel: -71 dBm, Status ok\"\\n'");
    SnmpPolling polling;
    QSignalSpy levels(&polling, &SnmpPolling::level);
    QSignalSpy failures(&polling, &SnmpPolling::failure);
    QVERIFY(polling.poll(program, QStringLiteral("-v 2c")));
    QTRY_COMPARE(levels.size(), 1);
    QCOMPARE(levels[0][0].toString(), QStringLiteral("-71"));
    QTRY_VERIFY(!polling.query_running());
    // After the query has ended the count is still one, so the level is not emitted a second time.
    QCOMPARE(levels.size(), 1);
    QCOMPARE(failures.size(), 0);
}

void TestSnmpPolling::one_query_at_a_time()
{
    const QString program = write_script(dir, "slow.sh", "sleep 0.5; echo 'RX level: -60'");
    SnmpPolling polling;
    QSignalSpy levels(&polling, &SnmpPolling::level);
    QVERIFY(polling.poll(program, QString()));
    // A second poll while the first query runs is refused and starts nothing.
    QVERIFY(!polling.poll(program, QString()));
    QTRY_COMPARE(levels.size(), 1);
    QTRY_VERIFY(!polling.query_running());
    // Once the query is over, a poll is accepted again.
    QVERIFY(polling.poll(program, QString()));
    QTRY_COMPARE(levels.size(), 2);
}

void TestSnmpPolling::query_past_the_limit_is_ended_and_reported()
{
    // exec replaces the shell with sleep, so the process to be ended is the one that was started.
    // The level was printed but is not emitted, as checked below.
    const QString program = write_script(dir, "hangs.sh", "echo 'RX level: -60'; exec sleep 30");
    SnmpPolling polling;
    // The limit is set so that it runs out while the script still sleeps.
    polling.set_time_limit(300);
    QSignalSpy levels(&polling, &SnmpPolling::level);
    QSignalSpy failures(&polling, &SnmpPolling::failure);
    QVERIFY(polling.poll(program, QString()));
    QTRY_COMPARE(failures.size(), 1);
    // The message must say that the query was ended (beendet); its text is printed when the check
    // fails.
    QVERIFY2(failures[0][0].toString().contains(QStringLiteral("beendet")), qPrintable(failures[0][0].toString()));
    QVERIFY(!polling.query_running());
    QCOMPARE(levels.size(), 0);
    // Polling goes on: the next query starts and is ended too, without a
    // second report.
    QVERIFY(polling.poll(program, QString()));
    // The second query is ended as well; the wider timeout leaves room for the limit to run out a
    // second time.
    QTRY_VERIFY_WITH_TIMEOUT(!polling.query_running(), 5000);
    QCOMPARE(failures.size(), 1);
}

// A query program that is a wrapper around another one: when the query is
// ended, the program it started goes as well.
void TestSnmpPolling::query_past_the_limit_takes_its_children_along()
{
    const QString pid_file = dir.filePath(QStringLiteral("child.pid"));
    const QString program = write_script(dir, "wrapper.sh",
                                         "sleep 30 &\necho $! > '" + pid_file.toLocal8Bit() + "'\nwait");
    SnmpPolling polling;
    polling.set_time_limit(300);
    QSignalSpy failures(&polling, &SnmpPolling::failure);
    QVERIFY(polling.poll(program, QString()));
    // Waits until the pid file has content, so the child has started before its id is read.
    QTRY_VERIFY(QFileInfo(pid_file).size() > 0);
    QFile file(pid_file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    QVERIFY(child > 0);
    QVERIFY(running(child));
    QTRY_COMPARE(failures.size(), 1);
    // The child must be gone after the query has ended, not only the script that started it.
    QTRY_VERIFY(!running(child));
    if (running(child))
        ::kill(pid_t(child), SIGKILL);  // not left behind by a failed run
}

void TestSnmpPolling::flood_of_output_is_held_bounded_data()
{
    QTest::addColumn<QByteArray>("body");
    // Writes 30,000,000 bytes, far more than the output held, with the level line printed before
    // the flood on standard output.
    QTest::newRow("standard output") << QByteArray("echo 'RX level: -71 dBm'; yes 0123456789 | head -c 30000000");
    QTest::newRow("error output")
        << QByteArray("yes 0123456789 | head -c 30000000 >&2; echo 'RX level: -71 dBm'");
}

// A query program that prints on and on: what is held of its output stays
// bounded, and the level in its first line is still found.
void TestSnmpPolling::flood_of_output_is_held_bounded()
{
    QFETCH(QByteArray, body);
    const QString program = write_script(dir, "flood.sh", body);
    SnmpPolling polling;
    QSignalSpy levels(&polling, &SnmpPolling::level);
    QVERIFY(polling.poll(program, QString()));
    qint64 most = 0;
    QTimer sample;
    // A zero-interval timer samples the held byte count at each pass of the event loop while the
    // query runs, keeping the largest value seen.
    connect(&sample, &QTimer::timeout, this, [&] { most = qMax(most, polling.held_output_bytes()); });
    sample.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!polling.query_running(), 20000);
    QVERIFY2(most <= 4 * SnmpPolling::kMaxOutputBytes, qPrintable(QString::number(most)));
    QCOMPARE(levels.size(), 1);
    QCOMPARE(levels[0][0].toString(), QStringLiteral("-71"));
}

// No shell stands between the window and the query program: every argument
// arrives as it is.
void TestSnmpPolling::arguments_reach_the_program_as_they_are()
{
    const QString seen = dir.filePath(QStringLiteral("arguments.txt"));
    const QString program = write_script(dir, "arguments.sh",
                                         "printf '%s|' \"$@\" > '" + seen.toLocal8Bit() + "'; echo 'RX level: -1'");
    SnmpPolling polling;
    QSignalSpy levels(&polling, &SnmpPolling::level);
    // A shell would expand the $(...) and the *, but the script sees them literally, split only at
    // the blanks.
    QVERIFY(polling.poll(program, QStringLiteral("-c $(touch;x) 127.0.0.2 1.3.6*")));
    QTRY_COMPARE(levels.size(), 1);
    QFile file(seen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // printf writes each argument followed by |, so any argument that was changed or split would
    // show here.
    QCOMPARE(file.readAll(), QByteArray("-c|$(touch;x)|127.0.0.2|1.3.6*|"));
}

// The query program's exit status is not what it answers with: a level in
// the output of a query with an error status is shown, and the status is
// named once per run of such queries.
void TestSnmpPolling::level_is_taken_whatever_the_exit_status()
{
    const QString error = write_script(dir, "status.sh", "echo 'RX level: -60'; exit 2");
    const QString good = write_script(dir, "fine.sh", "echo 'RX level: -65'");
    SnmpPolling polling;
    QSignalSpy levels(&polling, &SnmpPolling::level);
    QSignalSpy failures(&polling, &SnmpPolling::failure);
    for (int i = 0; i < 3; ++i) {
        // Each run of the failing script still gives its level.
        QVERIFY(polling.poll(error, QString()));
        QTRY_COMPARE(levels.size(), i + 1);
        QTRY_VERIFY(!polling.query_running());
    }
    QCOMPARE(levels[2][0].toString(), QStringLiteral("-60"));
    // Three failing queries in a row make one report.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0][0].toString().contains(QStringLiteral("Status 2")), qPrintable(failures[0][0].toString()));

    // A good query ends the run, so the next failing query is reported again.
    QVERIFY(polling.poll(good, QString()));
    QTRY_COMPARE(levels.size(), 4);
    QVERIFY(polling.poll(error, QString()));
    QTRY_COMPARE(failures.size(), 2);
    // The failing query's level is emitted along with its report.
    QCOMPARE(levels.size(), 5);
}

// Missing program, error status, crash: one report for the run; a query that
// succeeds ends the run.
void TestSnmpPolling::failures_reported_once_per_run()
{
    const QString missing = dir.filePath(QStringLiteral("no-such-program"));
    const QString error = write_script(dir, "error.sh", "echo 'RX level: -60'; exit 2");
    // kill -9 $$ makes the shell kill itself, so the query ends by a signal rather than with an
    // exit status.
    const QString crash = write_script(dir, "crash.sh", "kill -9 $$");
    const QString good = write_script(dir, "good.sh", "echo 'RX level: -65'");
    SnmpPolling polling;
    QSignalSpy levels(&polling, &SnmpPolling::level);
    QSignalSpy failures(&polling, &SnmpPolling::failure);

    polling.poll(missing, QString());
    // Starting a program that does not exist is a failure, and the report names the program.
    QTRY_COMPARE(failures.size(), 1);
    QVERIFY(failures[0][0].toString().contains(QStringLiteral("no-such-program")));
    // A missing program, an error status and a crash all fail within the same run, so none of them
    // is reported again.
    for (const QString &program : {missing, error, crash}) {
        polling.poll(program, QString());
        QTRY_VERIFY(!polling.query_running());
    }
    QCOMPARE(failures.size(), 1);
    QCOMPARE(levels.size(), 1);  // the level of the query with an error status

    QVERIFY(polling.poll(good, QString()));
    QTRY_COMPARE(levels.size(), 2);
    QVERIFY(polling.poll(error, QString()));
    QTRY_COMPARE(failures.size(), 2);
    QVERIFY2(failures[1][0].toString().contains(QStringLiteral("Status 2")), qPrintable(failures[1][0].toString()));
    QVERIFY(polling.poll(good, QString()));
    QTRY_COMPARE(levels.size(), 4);
    // A crash after a good query starts a new run and is reported.
    QVERIFY(polling.poll(crash, QString()));
    QTRY_COMPARE(failures.size(), 3);
}

QTEST_GUILESS_MAIN(TestSnmpPolling)
#include "tst_snmp_polling.moc"
