/*
 * Runs the receive-log entry and halving tests without an application object. Each halving row
 * writes its log into a fresh temporary directory instead of the working directory. A GPVTG line
 * gives no entry here.
 */
#include "link/receive_log.h"
#include "support/full_device.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The receive log's entries and how the log keeps within its limit, without
// a window.
class TestReceiveLogFormat : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void log_is_halved_at_an_entry_boundary_data();
    void log_is_halved_at_an_entry_boundary();
    void full_disk_is_a_failed_write();
};

namespace {

// Uses the same fixed date as entries(); the seconds keep equal sentences apart.
QByteArray entry(const char *sentence, int second = 0)
{
    return receive_log_entry(QDateTime(QDate(2026, 3, 5), QTime(7, 8, second)), QString::fromLatin1(sentence));
}

} // namespace

void TestReceiveLogFormat::entries_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("entry");

    const QByteArray stamp = "05.03.2026 07:08:09 ";
    QTest::newRow("GPTXT") << "$GPTXT,MGSTA,-71*00" << stamp + "$GPTXT,MGSTA,-71*00\n";
    QTest::newRow("GPGGA") << "$GPGGA,1*00" << stamp + "$GPGGA,1*00\n";
    QTest::newRow("end of cycle") << "$GPTXT,MGSMIA,1*00" << stamp + "$GPTXT,MGSMIA,1*00\n\n\r***end of data***\n\r";
    // An empty expected entry means nothing is written for the line, for GPVTG as for types the
    // log does not keep.
    QTest::newRow("GPVTG is dispatched, not kept") << "$GPVTG,1*00" << QByteArray();
    QTest::newRow("other types are not kept") << "$GPRMC,1*00" << QByteArray();
}

void TestReceiveLogFormat::entries()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, entry);
    QCOMPARE(receive_log_entry(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), line), entry);
}

// The first half stays, cut in front of the first entry that does not fit
// whole, so the log never holds a broken entry glued to the next one.
void TestReceiveLogFormat::log_is_halved_at_an_entry_boundary_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("kept");

    // The stamp takes 20 bytes and the sentence 19, and one newline follows, which gives the 40
    // checked below.
    const QByteArray a = entry("$GPTXT,MGSTA,-71*00", 1);  // 40 bytes each
    const QByteArray b = entry("$GPTXT,MGSTA,-72*00", 2);
    const QByteArray c = entry("$GPTXT,MGSTA,-73*00", 3);
    const QByteArray cycle = entry("$GPTXT,MGSMIA,1*00", 4);  // with its end-of-cycle marker
    QCOMPARE(a.size(), 40);

    // Halving keeps at most half the limit. The half is 50 here: a ends at 40 and b at 80.
    QTest::newRow("cut inside an entry") << a + b + c << qint64(100) << a;
    QTest::newRow("cut at an entry start") << a + b + c << qint64(80) << a;
    QTest::newRow("two entries fit whole") << a + b + c + a + b << qint64(161) << a + b;
    // cycle is 60 bytes, so half of 130 holds the cycle and its marker but not a as well.
    QTest::newRow("marker stays with its entry") << cycle + a + b + c << qint64(2 * (cycle.size() + 5)) << cycle;
    QTest::newRow("cut inside the marker") << a + cycle + b + c + a << qint64(2 * (a.size() + cycle.size() - 3))
                                           << a;
    QTest::newRow("first entry longer than the half") << a + b << qint64(60) << QByteArray();
    QTest::newRow("text that is no entry") << QByteArray(101, 'a') << qint64(100) << QByteArray();
    QTest::newRow("broken text before an entry") << "7:08:01 $GPTXT*00\n" + a + b + c << qint64(130)
                                                 << "7:08:01 $GPTXT*00\n" + a;
    // A time stamp inside a sentence starts no entry.
    QTest::newRow("time stamp inside a line") << a + entry("$GPTXT,05.03.2026 07:08:09 ,1*00") + b + c
                                              << qint64(140) << a;
    // A log exactly at the limit is left whole before the new entry is added.
    QTest::newRow("at the limit nothing is cut") << a + b + c << qint64(120) << a + b + c;
}

void TestReceiveLogFormat::log_is_halved_at_an_entry_boundary()
{
    QFETCH(QByteArray, log);
    QFETCH(qint64, limit);
    QFETCH(QByteArray, kept);

    // Each data row gets its own directory, so no row sees another row's log.
    QTemporaryDir dir;
    const QString path = dir.filePath(kReceiveLogName);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(log);
    file.close();

    const QByteArray next = entry("$GPGGA,1*00", 9);
    QVERIFY(append_to_receive_log(path, next, limit));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept + next);
}

void TestReceiveLogFormat::full_disk_is_a_failed_write()
{
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    // make_full_device returns false when it cannot create the device, and the skip message ties
    // that to missing root rights.
    if (!make_full_device(full))
        QSKIP("a full device is made as root only");
    // Every write to the full device fails, so the append must return false even far below the
    // limit.
    QVERIFY(!append_to_receive_log(full, entry("$GPGGA,1*00"), 100000000));
}

QTEST_APPLESS_MAIN(TestReceiveLogFormat)
#include "tst_receive_log_format.moc"
