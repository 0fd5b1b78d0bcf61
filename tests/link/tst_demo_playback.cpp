/*
 * Checks how the demo reads the receive log: DemoPlayback::cycles splits text into cycles at the
 * end-of-data marker, and sentences splits a block at each '*' and cuts each part to begin at its
 * '$'. load reads at most a byte limit and reports whether it cut, and all_cycles plays a log file
 * piece by piece. Each data function feeds rows to its test through QFETCH. write_log puts the log
 * under kReceiveLogName in the test object's own temporary folder, so every row replaces the file
 * the previous row wrote.
 */
#include "link/demo_playback.h"
#include "link/receive_log.h"
#include "support/demo_log.h"
#include "support/sentences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The demo's reading of the receive log: cut into cycles and sentences,
// capped in size and played in bounded pieces, without a window.

using namespace demo_log;

class TestDemoPlayback : public QObject
{
    Q_OBJECT

private slots:
    void cycles_data();
    void cycles();
    void sentences_data();
    void sentences();
    void load_is_capped_data();
    void load_is_capped();
    void long_cycles_are_played_in_bounded_pieces_data();
    void long_cycles_are_played_in_bounded_pieces();

private:
    // The log in a folder of this test's own.
    QString write_log(const QByteArray &bytes)
    {
        // Truncate makes each row's log replace the last one, since every row writes the same
        // path; an empty return means the write failed, and callers check it with QVERIFY.
        const QString path = dir.filePath(kReceiveLogName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // One folder for the whole test object, removed with it; all rows share it.
    QTemporaryDir dir;
};

void TestDemoPlayback::cycles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Three markers give four parts: the "\n\r" behind the last marker is a cycle of its own, and
    // each cycle keeps the line ends around it.
    QTest::newRow("three cycles and the line ends behind the last")
        << "a\n\r***end of data***\n\rb\n\r***end of data***\n\rc\n\r***end of data***\n\r"
        << QStringList{"a\n\r", "\n\rb\n\r", "\n\rc\n\r", "\n\r"};
    QTest::newRow("no marker: one cycle") << "a\nb\n" << QStringList{"a\nb\n"};
    // Parts between markers that are empty are dropped, so markers alone give no cycle at all.
    QTest::newRow("markers back to back") << "***end of data******end of data***" << QStringList();
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("marker is case-sensitive") << "a***END OF DATA***b" << QStringList{"a***END OF DATA***b"};
}

void TestDemoPlayback::cycles()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(DemoPlayback::cycles(text), expected);
}

void TestDemoPlayback::sentences_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QStringList>("expected");

    // Split at '*', the middle part "4F\n… $GPGGA,2" loses everything before its '$', so the
    // checksum 4F of the first sentence disappears; the last part has no '$' and stays as it is.
    QTest::newRow("time stamps and checksums cut off")
        << "\n\r05.03.2026 07:08:09 $GPTXT,A,1*4F\n05.03.2026 07:08:10 $GPGGA,2*11\n\n\r"
        << QStringList{"$GPTXT,A,1", "$GPGGA,2", "11\n\n\r"};
    QTest::newRow("part without $ stays whole") << "x*y" << QStringList{"x", "y"};
    QTest::newRow("empty parts kept") << "$A**$B" << QStringList{"$A", "", "$B"};
}

void TestDemoPlayback::sentences()
{
    QFETCH(QString, block);
    QFETCH(QStringList, expected);
    QCOMPARE(DemoPlayback::sentences(block), expected);
}

void TestDemoPlayback::load_is_capped_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("truncated");

    const QByteArray three = cycle(100) + cycle(200) + cycle(300);
    QTest::newRow("within the limit") << three << qint64(three.size()) << 4 << false;
    // The limit falls past the first two cycles' bytes, so only the two whole cycles before the
    // cut are played and truncated is true.
    QTest::newRow("cut inside the third cycle: two whole ones")
        << three << qint64(cycle(100).size() * 2 + 10) << 2 << true;
    // A limit of 5 cuts inside the first sentence, yet one block is still expected.
    QTest::newRow("cut without any marker") << QByteArray("$GPTXT,1*00\n$GPTXT,2*00\n") << qint64(5) << 1 << true;
    QTest::newRow("text ends at a zero byte") << cycle(100) + QByteArray(1, '\0') + cycle(200) << qint64(1000)
                                              << 2 << false;
}

void TestDemoPlayback::load_is_capped()
{
    QFETCH(QByteArray, log);
    QFETCH(qint64, limit);
    QFETCH(int, blocks);
    QFETCH(bool, truncated);
    const QString path = write_log(log);
    QVERIFY(!path.isEmpty());
    DemoPlayback demo;
    QCOMPARE(demo.load(path, limit), DemoPlayback::Load::Ok);
    QCOMPARE(demo.truncated(), truncated);
    // Played blocks are read back through all_cycles with the same limit, so the cap applies to
    // what is played, not only to load.
    const QStringList played = all_cycles(path, limit);
    QCOMPARE(played.size(), blocks);
    // A zero byte in the log must not show up in any played block.
    for (const QString &block : played)
        QVERIFY(!block.contains(QLatin1Char('\0')));
}

void TestDemoPlayback::long_cycles_are_played_in_bounded_pieces_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<int>("cycles");

    const int lines = DemoPlayback::kMaxCycleLines;
    QTest::newRow("no marker, a little more than one piece") << analog_entries(0, lines + 1) << 2;
    QTest::newRow("no marker, many pieces") << analog_entries(0, lines * 20) << 20;
    QTest::newRow("a long cycle closed by a marker, then a short one")
        << analog_entries(0, lines + 5) + entry(QStringLiteral("$GPTXT,MGSMIA,1,up")) + cycle(7) << 2 + 1 + 1;
    // 3 × kMaxCycleBytes + 1 bytes with no line end give three full pieces and a fourth of one
    // byte.
    QTest::newRow("one long line without line end") << QByteArray(3 * DemoPlayback::kMaxCycleBytes + 1, 'x') << 4;
}

// Each piece is bounded, pieces end behind a line end where there is one, and
// the pieces put together are the log with its markers taken out (and, the
// log being read as text, without carriage returns).
void TestDemoPlayback::long_cycles_are_played_in_bounded_pieces()
{
    QFETCH(QByteArray, log);
    QFETCH(int, cycles);
    const QString path = write_log(log);
    QVERIFY(!path.isEmpty());
    const QStringList played = all_cycles(path);
    QCOMPARE(played.size(), cycles);
    for (const QString &cycle : played) {
        QVERIFY(cycle.count(QLatin1Char('\n')) <= DemoPlayback::kMaxCycleLines);
        QVERIFY(cycle.size() <= DemoPlayback::kMaxCycleBytes);
        // Only where the log has a line end at all: the single long 'x' line of the last row is
        // cut wherever the byte bound falls.
        if (log.contains('\n') && cycle.contains(QLatin1String("ADCA")))
            QVERIFY2(cycle.endsWith(QLatin1Char('\n')), qPrintable(cycle.right(40)));
    }
    QCOMPARE(played.join(QString()), QString::fromLatin1(log).remove(kDemoEndOfCycle).remove(QLatin1Char('\r')));
}

QTEST_APPLESS_MAIN(TestDemoPlayback)
#include "tst_demo_playback.moc"
