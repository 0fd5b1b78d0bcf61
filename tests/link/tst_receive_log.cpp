/*
 * Checks the receive log from the entry text up to the main window. receive_log_entry turns an
 * accepted sentence into a time-stamped entry, append_to_receive_log adds an entry and halves a
 * log that is over its limit, and the window's save action decides whether received frames reach
 * the file. Each window test builds a telvista with a FakeInteraction, which collects message
 * boxes so they can be counted instead of shown. init runs before every test and leaves no log
 * file, no folder at the log's path and fresh settings.
 */
#include "app/telvista.h"
#include "link/receive_log.h"
#include "support/fake_interaction.h"
#include "support/window_probe.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

class TestReceiveLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void entries_data();
    void entries();
    void log_is_halved_at_an_entry_boundary_data();
    void log_is_halved_at_an_entry_boundary();
    void full_disk_is_a_failed_write();
    void window_logs_accepted_lines();
    void logging_dot();
    void logging_is_refused_during_demo();
    void unwritable_log_is_reported_once_per_failure_data();
    void unwritable_log_is_reported_once_per_failure();
};

void TestReceiveLog::init()
{
    // A folder may stand at the log's path, since the unwritable-log test makes one, so the file
    // and the folder are both removed.
    QFile::remove(kReceiveLogName);
    QDir(kReceiveLogName).removeRecursively();
    test_env::clear_settings();
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
}

void TestReceiveLog::entries_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("entry");

    // The stamp is day.month.year, hours:minutes:seconds and one blank, 20 bytes in all, so a
    // 19-character sentence gives a 40-byte entry.
    const QByteArray stamp = "05.03.2026 07:08:09 ";
    QTest::newRow("GPTXT") << "$GPTXT,MGSTA,-71*00" << stamp + "$GPTXT,MGSTA,-71*00\n";
    QTest::newRow("GPGGA") << "$GPGGA,1*00" << stamp + "$GPGGA,1*00\n";
    // The MGSMIA sentence closes a cycle, so its entry carries the end-of-data marker: 22 bytes
    // after the sentence, counting the entry's own newline.
    QTest::newRow("end of cycle") << "$GPTXT,MGSMIA,1*00" << stamp + "$GPTXT,MGSMIA,1*00\n\n\r***end of data***\n\r";
    QTest::newRow("GPVTG") << "$GPVTG,1*00" << QByteArray("05.03.2026 07:08:09 $GPVTG,1*00\n");
    // An empty expected entry means nothing is written for this line.
    QTest::newRow("other types are not kept") << "$GPRMC,1*00" << QByteArray();
}

void TestReceiveLog::entries()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, entry);
    QCOMPARE(receive_log_entry(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), line), entry);
}

namespace {

// Builds an entry on a fixed date; the seconds argument changes the stamp, so equal sentences
// still give entries that can be told apart.
QByteArray entry(const char *sentence, int second = 0)
{
    return receive_log_entry(QDateTime(QDate(2026, 3, 5), QTime(7, 8, second)), QString::fromLatin1(sentence));
}

} // namespace

// The first half stays, cut in front of the first entry that does not fit
// whole, so the log never holds a broken entry glued to the next one.
void TestReceiveLog::log_is_halved_at_an_entry_boundary_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray a = entry("$GPTXT,MGSTA,-71*00", 1);  // 40 bytes each
    const QByteArray b = entry("$GPTXT,MGSTA,-72*00", 2);
    const QByteArray c = entry("$GPTXT,MGSTA,-73*00", 3);
    const QByteArray cycle = entry("$GPTXT,MGSMIA,1*00", 4);  // with its end-of-cycle marker
    QCOMPARE(a.size(), 40);

    // The kept part may fill at most half the limit. Here the half is 50: a ends at 40 and b would
    // end at 80, so only a stays.
    QTest::newRow("cut inside an entry") << a + b + c << qint64(100) << a;
    QTest::newRow("cut at an entry start") << a + b + c << qint64(80) << a;
    QTest::newRow("two entries fit whole") << a + b + c + a + b << qint64(161) << a + b;
    // cycle is 60 bytes. Half of 130 is 65, so the cycle stays with its whole marker, and a, which
    // would end at 100, goes.
    QTest::newRow("marker stays with its entry") << cycle + a + b + c << qint64(2 * (cycle.size() + 5)) << cycle;
    // The half is 97, three bytes short of the end of the cycle's marker at 100, so the whole
    // cycle is dropped and only a stays.
    QTest::newRow("cut inside the marker") << a + cycle + b + c + a << qint64(2 * (a.size() + cycle.size() - 3))
                                           << a;
    // Half of 60 is 30, which is less than a's 40 bytes, so nothing is kept and no part of a is
    // kept either.
    QTest::newRow("first entry longer than the half") << a + b << qint64(60) << QByteArray();
    // Text without any time stamp offers no entry boundary to cut at, so all of it goes.
    QTest::newRow("text that is no entry") << QByteArray(101, 'a') << qint64(100) << QByteArray();
    // Leading text without a full stamp stays with the first entry: 18 plus 40 bytes fit in 65,
    // while b would end at 98.
    QTest::newRow("broken text before an entry") << "7:08:01 $GPTXT*00\n" + a + b + c << qint64(130)
                                                 << "7:08:01 $GPTXT*00\n" + a;
    // A time stamp inside a sentence starts no entry.
    QTest::newRow("time stamp inside a line") << a + entry("$GPTXT,05.03.2026 07:08:09 ,1*00") + b + c
                                              << qint64(140) << a;
    // A log exactly at the limit is not cut, even though the new entry then takes it past the
    // limit.
    QTest::newRow("at the limit nothing is cut") << a + b + c << qint64(120) << a + b + c;
}

void TestReceiveLog::log_is_halved_at_an_entry_boundary()
{
    QFETCH(QByteArray, log);
    QFETCH(qint64, limit);
    QFETCH(QByteArray, kept);

    QFile file(kReceiveLogName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();

    const QByteArray next = entry("$GPGGA,1*00", 9);
    QVERIFY(append_to_receive_log(kReceiveLogName, next, limit));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept + next);
}

void TestReceiveLog::full_disk_is_a_failed_write()
{
    // /dev/full accepts the open but fails every write, so the append must report failure; the
    // large limit keeps halving out of the test.
    QVERIFY(!append_to_receive_log(QStringLiteral("/dev/full"), entry("$GPGGA,1*00"), 100000000));
}

void TestReceiveLog::window_logs_accepted_lines()
{
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    // The save action toggles logging, so this first trigger turns it on.
    form(window).actionSpeichern->trigger();
    QVERIFY(probe(window).logging_on());

    // The bare $GPGGA line with checksum 00 is framed as well, but no entry for it appears below,
    // while the wire-built lines are logged in order.
    window.frame_stream(wire("$GPTXT,MGSTA,-71,0,38") + wire("$GPVTG,1,T") + "$GPGGA,1*00\r\n"
                        + wire("$GPGGA,1,2") + wire("$GPTXT,MGSMIA,1"));
    form(window).actionSpeichern->trigger();
    // Logging is off again, so this line must not reach the file.
    window.frame_stream(wire("$GPTXT,MGSTA,-80"));

    QFile file(kReceiveLogName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(file.readAll());
    const QStringList lines = log.split(QLatin1Char('\n'));
    // Splitting at each newline gives seven parts: four entries and three pieces of the
    // end-of-cycle marker.
    QCOMPARE(lines.size(), 7);
    QVERIFY(lines[0].endsWith(" " + with_checksum("$GPTXT,MGSTA,-71,0,38")));
    // The first 19 characters are the stamp without its trailing blank.
    QVERIFY(QDateTime::fromString(lines[0].left(19), QStringLiteral("dd.MM.yyyy hh:mm:ss")).isValid());
    QVERIFY(lines[1].endsWith(" " + with_checksum("$GPVTG,1,T")));
    QVERIFY(lines[2].endsWith(" " + with_checksum("$GPGGA,1,2")));
    QVERIFY(lines[3].endsWith(" " + with_checksum("$GPTXT,MGSMIA,1")));
    QCOMPARE(lines.mid(4), QStringList({"", "\r***end of data***", "\r"}));
}

void TestReceiveLog::logging_dot()
{
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    // The logging dot is tested at this pixel, which is red only while logging is on.
    const QPoint dot(13, 31);
    QVERIFY(window.grab().toImage().pixelColor(dot) != QColor(Qt::red));
    window.log_file(true);
    QCOMPARE(window.grab().toImage().pixelColor(dot), QColor(Qt::red));
    window.log_file(false);
    QVERIFY(window.grab().toImage().pixelColor(dot) != QColor(Qt::red));
}

void TestReceiveLog::logging_is_refused_during_demo()
{
    FakeInteraction interaction;
    QFile log(kReceiveLogName);
    QVERIFY(log.open(QIODevice::WriteOnly));
    // A log holding one whole cycle lets the demo start without an error box of its own, so the
    // message count below is one.
    log.write(entry("$GPTXT,MGSMIA,1*00"));
    log.close();
    telvista window({}, nullptr, &interaction);
    window.start_demo(true);
    QVERIFY(probe(window).demo_mode());
    form(window).actionSpeichern->trigger();
    QVERIFY(!probe(window).logging_on());
    // The refused action must also be unchecked again, not only left without effect.
    QVERIFY(!form(window).actionSpeichern->isChecked());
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
    // A folder at the path makes opening the log fail. A link to /dev/full lets the open succeed
    // and makes the write fail.
    const auto break_log = [&breakage] {
        QFile::remove(kReceiveLogName);
        if (breakage == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(kReceiveLogName));
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), kReceiveLogName));
    };
    // Removes whichever of the two breakages is present; the other call finds nothing to remove.
    const auto repair_log = [] {
        QDir().rmdir(kReceiveLogName);
        QFile::remove(kReceiveLogName);
    };
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    window.log_file(true);
    break_log();

    // Five failing frames in a row still give a single message.
    for (int i = 0; i < 5; ++i)
        window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Log-Datei kann nicht geschrieben werden"));
    QVERIFY(!interaction.messages[0].blocking);  // reception goes on while the box is open

    repair_log();
    window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    // One entry, made of 20 stamp bytes, the checksummed sentence and a newline, shows that
    // writing resumed after the repair.
    QCOMPARE(QFileInfo(kReceiveLogName).size(), 20 + with_checksum("$GPTXT,MGSTA,-71").size() + 1);
    break_log();
    window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    // Breaking the log again after a good write starts a new failure, and that failure is reported
    // once more.
    QCOMPARE(interaction.messages.size(), 2);
    repair_log();
}

TELVISTA_TEST_MAIN(TestReceiveLog)
#include "tst_receive_log.moc"
