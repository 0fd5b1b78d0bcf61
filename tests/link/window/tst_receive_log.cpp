/*
 * Checks the receive log the window writes while actionSpeichern is checked, with lines fed
 * straight into link().frame_stream and no channel open. Before each test init removes any file or
 * folder under kReceiveLogName and writes a config with data_input = none; each test then builds
 * its own window with a FakeInteraction. The tests cover which lines are written and how stopping
 * ends the file, the red dot shown while logging, the refusal in demo mode, and one non-blocking
 * box per stretch of failed writes.
 */
#include "app/window/main_window.h"
#include "files/data_file.h"
#include "link/receive_log.h"
#include "support/fake_interaction.h"
#include "support/full_device.h"
#include "harness/window_probe.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

class TestReceiveLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void window_logs_accepted_lines();
    void logging_dot();
    void logging_is_refused_during_demo();
    void unwritable_log_is_reported_once_per_failure_data();
    void unwritable_log_is_reported_once_per_failure();
};

void TestReceiveLog::init()
{
    // Both calls, since the folder case of unwritable_log_is_reported_once_per_failure leaves a
    // directory in the log's place.
    QFile::remove(kReceiveLogName);
    QDir(kReceiveLogName).removeRecursively();
    test_env::clear_settings();
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
}

namespace {

QByteArray entry(const char *sentence, int second = 0)
{
    // A fixed timestamp keeps the entry's bytes the same on every run.
    return receive_log_entry(QDateTime(QDate(2026, 3, 5), QTime(7, 8, second)), QString::fromLatin1(sentence));
}

} // namespace

void TestReceiveLog::window_logs_accepted_lines()
{
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    form(window).actionSpeichern->trigger();
    QVERIFY(form(window).actionSpeichern->isChecked());

    // Of these five lines the VTG line and the damaged GPGGA (checksum 00) stay out of the log;
    // the other three are written.
    probe(window).link().frame_stream(wire("$GPTXT,MGSTA,-71,0,38") + wire("$GPVTG,1,T") + "$GPGGA,1*00\r\n"
                        + wire("$GPGGA,1,2") + wire("$GPTXT,MGSMIA,1"));
    // The second trigger stops logging, so the MGSTA -80 line after it is not written.
    form(window).actionSpeichern->trigger();
    probe(window).link().frame_stream(wire("$GPTXT,MGSTA,-80"));

    QFile file(kReceiveLogName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(file.readAll());
    const QStringList lines = log.split(QLatin1Char('\n'));
    // The course sentence was dispatched but is not kept.
    QCOMPARE(probe(window).decoder().state().data_file.at(int(DfLine::gps_direction)).section(QLatin1Char('='), 1),
             QStringLiteral("1"));
    // Each entry ends in a newline and stopping adds the end marker, so splitting gives the three
    // entries, an empty piece, "\r***end of data***" and a last "\r": six pieces.
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[0].endsWith(" " + with_checksum("$GPTXT,MGSTA,-71,0,38")));
    // Each entry starts with a 19-character timestamp, then a space and the sentence with its
    // checksum.
    QVERIFY(QDateTime::fromString(lines[0].left(19), QStringLiteral("dd.MM.yyyy hh:mm:ss")).isValid());
    QVERIFY(lines[1].endsWith(" " + with_checksum("$GPGGA,1,2")));
    QVERIFY(lines[2].endsWith(" " + with_checksum("$GPTXT,MGSMIA,1")));
    QCOMPARE(lines.mid(3), QStringList({"", "\r***end of data***", "\r"}));
}

void TestReceiveLog::logging_dot()
{
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    // grab() renders the window so the pixel where the logging dot is drawn can be read.
    const QPoint dot(13, 31);
    QVERIFY(window.grab().toImage().pixelColor(dot) != QColor(Qt::red));
    form(window).actionSpeichern->trigger();
    QCOMPARE(window.grab().toImage().pixelColor(dot), QColor(Qt::red));
    form(window).actionSpeichern->trigger();
    QVERIFY(window.grab().toImage().pixelColor(dot) != QColor(Qt::red));
}

void TestReceiveLog::logging_is_refused_during_demo()
{
    FakeInteraction interaction;
    QFile log(kReceiveLogName);
    QVERIFY(log.open(QIODevice::WriteOnly));
    // Demo mode plays the receive log, so a recorded entry is put in place first.
    log.write(entry("$GPTXT,MGSMIA,1*00"));
    log.close();
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    form(window).actionDemo->trigger();
    QCOMPARE(form(window).label_demo->text(), QStringLiteral("* Demo Modus *"));
    form(window).actionSpeichern->trigger();
    QVERIFY(!form(window).actionSpeichern->isChecked());
    QVERIFY(window.grab().toImage().pixelColor(QPoint(13, 31)) != QColor(Qt::red));  // logging's dot
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Demo Modus \nDaten können nicht gespeichert werden"));
}

// The log breaks either where it is opened (a folder in its place) or where
// it is written (a full disk).
void TestReceiveLog::unwritable_log_is_reported_once_per_failure_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::newRow("cannot be opened") << QStringLiteral("folder");
    QTest::newRow("cannot be written") << QStringLiteral("full disk");
}

void TestReceiveLog::unwritable_log_is_reported_once_per_failure()
{
    QFETCH(QString, breakage);
    // The folder case runs for any user; only the full-disk case needs root.
    if (breakage != QLatin1String("folder") && ::geteuid() != 0)
        QSKIP("a full device is made as root only");
    // Deletes the log, then puts a folder or a full device under its name; returns true on
    // success.
    const auto break_log = [&breakage] {
        QFile::remove(kReceiveLogName);
        return breakage == QLatin1String("folder") ? QDir().mkdir(kReceiveLogName) : make_full_device(kReceiveLogName);
    };
    // rmdir handles the folder and remove the file; whichever does not match does nothing.
    const auto repair_log = [] {
        QDir().rmdir(kReceiveLogName);
        QFile::remove(kReceiveLogName);
    };
    FakeInteraction interaction;
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    // Logging starts while the log is still writable; the breakage comes afterwards.
    form(window).actionSpeichern->trigger();
    QVERIFY(break_log());

    // Five lines fail to be written, yet only one box appears.
    for (int i = 0; i < 5; ++i)
        probe(window).link().frame_stream(wire("$GPTXT,MGSTA,-71"));
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Log-Datei kann nicht geschrieben werden"));
    QVERIFY(!interaction.messages[0].blocking);  // reception goes on while the box is open

    repair_log();
    probe(window).link().frame_stream(wire("$GPTXT,MGSTA,-71"));
    // Writing works again after the repair: 19 characters of timestamp and a space make 20, then
    // the sentence, plus 1 for the newline.
    QCOMPARE(QFileInfo(kReceiveLogName).size(), 20 + with_checksum("$GPTXT,MGSTA,-71").size() + 1);
    QVERIFY(break_log());
    probe(window).link().frame_stream(wire("$GPTXT,MGSTA,-71"));
    probe(window).link().frame_stream(wire("$GPTXT,MGSTA,-71"));
    // After a success the next failure is reported again, once for its two lines.
    QCOMPARE(interaction.messages.size(), 2);
    repair_log();
}

TELVISTA_TEST_MAIN(TestReceiveLog)
#include "tst_receive_log.moc"
