#include "app/telvista.h"
#include "link/receive_log.h"
#include "support/fake_interaction.h"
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
    void log_is_halved_beyond_its_limit();
    void window_logs_accepted_lines();
    void logging_dot();
    void logging_is_refused_during_demo();
    void unwritable_log_is_reported_once_per_failure();
};

void TestReceiveLog::init()
{
    QFile::remove(kReceiveLogName);
    QDir(kReceiveLogName).removeRecursively();
    test_env::clear_settings();
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
}

void TestReceiveLog::entries_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QByteArray>("entry");

    const QByteArray stamp = "05.03.2026 07:08:09 ";
    QTest::newRow("GPTXT") << "$GPTXT,MGSTA,-71*00" << stamp + "$GPTXT,MGSTA,-71*00\n";
    QTest::newRow("GPGGA") << "$GPGGA,1*00" << stamp + "$GPGGA,1*00\n";
    QTest::newRow("end of cycle") << "$GPTXT,MGSMIA,1*00" << stamp + "$GPTXT,MGSMIA,1*00\n\n\r***end of data***\n\r";
    QTest::newRow("GPVTG is not kept") << "$GPVTG,1*00" << QByteArray();
    QTest::newRow("other types are not kept") << "$GPRMC,1*00" << QByteArray();
}

void TestReceiveLog::entries()
{
    QFETCH(QString, line);
    QFETCH(QByteArray, entry);
    QCOMPARE(receive_log_entry(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), line), entry);
}

void TestReceiveLog::log_is_halved_beyond_its_limit()
{
    QFile file(kReceiveLogName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(101, 'a'));
    file.close();

    QVERIFY(append_to_receive_log(kReceiveLogName, "B\n", 100));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray(50, 'a') + "B\n");
    file.close();

    // At the limit itself nothing is cut.
    QVERIFY(append_to_receive_log(kReceiveLogName, QByteArray(48, 'c'), 100));
    QVERIFY(append_to_receive_log(kReceiveLogName, "D", 100));
    QCOMPARE(QFileInfo(kReceiveLogName).size(), 101);
}

void TestReceiveLog::window_logs_accepted_lines()
{
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    window.ui->actionSpeichern->trigger();
    QVERIFY(window.logging_on);

    window.frame_stream(wire("$GPTXT,MGSTA,-71,0,38") + wire("$GPVTG,1,T") + "$GPGGA,1*00\r\n"
                        + wire("$GPGGA,1,2") + wire("$GPTXT,MGSMIA,1"));
    window.ui->actionSpeichern->trigger();
    window.frame_stream(wire("$GPTXT,MGSTA,-80"));

    QFile file(kReceiveLogName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(file.readAll());
    const QStringList lines = log.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[0].endsWith(" " + with_checksum("$GPTXT,MGSTA,-71,0,38")));
    QVERIFY(QDateTime::fromString(lines[0].left(19), QStringLiteral("dd.MM.yyyy hh:mm:ss")).isValid());
    QVERIFY(lines[1].endsWith(" " + with_checksum("$GPGGA,1,2")));
    QVERIFY(lines[2].endsWith(" " + with_checksum("$GPTXT,MGSMIA,1")));
    QCOMPARE(lines.mid(3), QStringList({"", "\r***end of data***", "\r"}));
}

void TestReceiveLog::logging_dot()
{
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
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
    telvista window({}, nullptr, &interaction);
    window.demo_mode = true;
    window.ui->actionSpeichern->trigger();
    QVERIFY(!window.logging_on);
    QVERIFY(!window.ui->actionSpeichern->isChecked());
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Critical);
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Demo Modus \nDaten können nicht gespeichert werden"));
}

void TestReceiveLog::unwritable_log_is_reported_once_per_failure()
{
    FakeInteraction interaction;
    telvista window({}, nullptr, &interaction);
    window.log_file(true);
    QVERIFY(QDir().mkdir(kReceiveLogName));  // a folder where the log should be

    for (int i = 0; i < 5; ++i)
        window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Log-Datei kann nicht geschrieben werden"));

    QVERIFY(QDir().rmdir(kReceiveLogName));
    window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    QFile::remove(kReceiveLogName);
    QVERIFY(QDir().mkdir(kReceiveLogName));
    window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    window.frame_stream(wire("$GPTXT,MGSTA,-71"));
    QCOMPARE(interaction.messages.size(), 2);
}

TELVISTA_TEST_MAIN(TestReceiveLog)
#include "tst_receive_log.moc"
