/*
 * Checks the NMEA text framers frame_stream_text and frame_tcp_text, and the checksum test
 * checksum_ok, against hand-built cases and against recorded logs. Each case feeds byte chunks
 * through feed(). It keeps one QString buffer across calls, as a receiver keeps its pending text,
 * and sorts every line the framer hands to its sink into accepted or rejected by the sink's ok
 * flag. Data rows give the chunks and the expected lists, and the stream rows also check the text
 * left pending. The corpus rows rebuild each log with CR LF line ends and cut it into several
 * chunk sizes. They then require exactly the well-formed $GPGGA and $GPVTG sentences back, in
 * order.
 */
#include "link/framing.h"
#include "support/sentences.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Lines handed to the sink, split by the ok flag, each list in the order the framer delivered
// them.
struct Taken
{
    QStringList accepted;
    QStringList rejected;
};

using Framer = void (*)(QString &, const QByteArray &, const LineSink &);

// Feeds the chunks one after another into the same buffer, so a line cut between chunks is joined
// before it is delivered. The buffer starts empty on each call. When buffer_out is given, it
// receives the text still pending after the last chunk, which the stream rows compare with their
// left column.
Taken feed(Framer framer, const QList<QByteArray> &chunks, QString *buffer_out = nullptr)
{
    Taken taken;
    QString buffer;
    for (const QByteArray &chunk : chunks)
        framer(buffer, chunk, [&](const QString &line, bool ok) { (ok ? taken.accepted : taken.rejected) << line; });
    if (buffer_out)
        *buffer_out = buffer;
    return taken;
}

// Sentences given valid checksums by with_checksum. Both framers take kGga, kTxt and kVtg, while
// the TCP framer skips kRmc without reporting it.
const QString kGga = with_checksum(QStringLiteral("$GPGGA,101112.00,5230.1234,N,01322.5678,E,1,07,1.2,34.5,M,,,,"));
const QString kTxt = with_checksum(QStringLiteral("$GPTXT,MGSTA,-71,0,38"));
const QString kVtg = with_checksum(QStringLiteral("$GPVTG,54.7,T,,M,005.5,N,010.2,K"));
const QString kRmc = with_checksum(QStringLiteral("$GPRMC,,V,,,,,,,,,,N"));

// Latin-1 bytes plus CR LF, the line end the stream framer needs: a lone LF ends no line, and an
// extra CR stays in the text.
QByteArray crlf(const QString &line)
{
    return line.toLatin1() + "\r\n";
}

} // namespace

class TestFraming : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data();
    void checksum();
    void stream_data();
    void stream();
    void tcp_data();
    void tcp();
    void buffer_stays_bounded_data();
    void buffer_stays_bounded();
    void corpus_data();
    void corpus();
};

void TestFraming::checksum_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");

    QTest::newRow("upper-case digits") << kGga << true;
    // toLower also lowers the checksum's hex digits. The replaces put back the upper-case letters
    // of the sentence text, so the summed text is unchanged and only the digits differ in case.
    QTest::newRow("lower-case digits") << kGga.toLower().replace("$gpgga", "$GPGGA").replace(",n,", ",N,").replace(",e,", ",E,").replace(",m,", ",M,") << true;
    QTest::newRow("wrong digits") << QStringLiteral("$GPGGA,1,2*4B") << false;
    // Anything after the two digits makes the line fail, so the digits must end the text.
    QTest::newRow("blank after the digits") << kTxt + QLatin1Char(' ') << false;
    // chopped(1) leaves a single digit after the star.
    QTest::newRow("one digit") << kTxt.chopped(1) << false;
    QTest::newRow("no star") << QStringLiteral("$GPTXT,MGSTA,-71") << false;
    QTest::newRow("text before $ is ignored") << QStringLiteral("xx") + kTxt << true;
    // A later $ inside the fields does not restart the check.
    QTest::newRow("later $ is skipped") << with_checksum(QStringLiteral("$GPTXT,A$B")) << true;
    // Nothing stands between $ and *, so the XOR over no characters is zero and 00 matches.
    QTest::newRow("empty sentence") << QStringLiteral("$*00") << true;
    QTest::newRow("star first") << QStringLiteral("*00") << true;
    QTest::newRow("non-hex digits") << QStringLiteral("$GPTXT*ZZ") << false;
    QTest::newRow("Latin-1 byte") << with_checksum(QString::fromLatin1("$GPTXT,Gr\xfc\xdf")) << true;
}

void TestFraming::checksum()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QCOMPARE(checksum_ok(line), ok);
}

void TestFraming::stream_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("rejected");
    QTest::addColumn<QString>("left");

    QTest::newRow("one sentence") << QList<QByteArray>{crlf(kGga)} << QStringList{kGga} << QStringList{} << "";
    QTest::newRow("two sentences in one datagram, both at once")
        << QList<QByteArray>{crlf(kTxt) + crlf(kGga)} << QStringList{kTxt, kGga} << QStringList{} << "";
    QTest::newRow("wrong checksum") << QList<QByteArray>{"$GPGGA,1,2*4B\r\n"} << QStringList{}
                                    << QStringList{"$GPGGA,1,2*4B"} << "";
    // The first 20 characters arrive without a line end, and nothing is reported until the rest
    // and CR LF complete the sentence.
    QTest::newRow("interrupted sentence waits silently")
        << QList<QByteArray>{kGga.left(20).toLatin1(), kGga.mid(20).toLatin1() + "\r\n"} << QStringList{kGga}
        << QStringList{} << "";
    QTest::newRow("chunk ends right after the checksum")
        << QList<QByteArray>{kTxt.toLatin1(), "\r\n"} << QStringList{kTxt} << QStringList{} << "";
    // Each is taken in the buffer itself; what the taker keeps must stay.
    QTest::newRow("one sentence per datagram, each kept")
        << QList<QByteArray>{crlf(kGga), crlf(kTxt), crlf(kVtg), crlf(kTxt)} << QStringList{kGga, kTxt, kVtg, kTxt}
        << QStringList{} << "";
    // CR ends one datagram and LF begins the next. The pair still ends the line, and the leading
    // LF is not carried into the following sentence.
    QTest::newRow("CR and LF in two datagrams")
        << QList<QByteArray>{kTxt.toLatin1() + "\r", "\n" + crlf(kGga)} << QStringList{kTxt, kGga} << QStringList{}
        << "";
    // The checksum was made over a\nb, yet the line is accepted with a blank in its place, so the
    // check sees the raw text and the delivered line is normalized afterwards. The lone LF after
    // the first CR LF is dropped before kTxt.
    QTest::newRow("a line feed alone ends no line")
        << QList<QByteArray>{crlf(with_checksum("$GPTXT,EKF,a\nb")) + "\n" + crlf(kTxt)}
        << QStringList{with_checksum("$GPTXT,EKF,a\nb").replace("a\nb", "a b"), kTxt} << QStringList{} << "";
    // The extra CR stays in front of CR LF, so the digits no longer end the text and the line is
    // rejected, as with a trailing blank.
    QTest::newRow("a carriage return before CR LF stays in the line")
        << QList<QByteArray>{kTxt.toLatin1() + "\r\r\n"} << QStringList{} << QStringList{kTxt + "\r"} << "";
    // After the last CR LF, the partial $GPGGA,1 stays in the buffer for the next chunk.
    QTest::newRow("incomplete tail stays") << QList<QByteArray>{crlf(kTxt) + "$GPGGA,1"} << QStringList{kTxt}
                                           << QStringList{} << "$GPGGA,1";
    // A $ line without GP after it shows up in neither list.
    QTest::newRow("line without GP is dropped") << QList<QByteArray>{"$PMTK,001*2E\r\n" + crlf(kVtg)}
                                                << QStringList{kVtg} << QStringList{} << "";
    // Letters before $ are not cut here: they are delivered as part of the first field, unlike the
    // leading blank cut in a later row.
    QTest::newRow("leading garbage stays in field 0")
        << QList<QByteArray>{"ab" + crlf(kTxt)} << QStringList{"ab" + kTxt} << QStringList{} << "";
    // The packet header's length byte 0x24 reads as "$"; the sentence's own "$" follows.
    QTest::newRow("binary packet header before the sentence is removed")
        << QList<QByteArray>{QByteArray("\xb5\x62\x01\x40\x24", 5) + crlf(kGga)} << QStringList{kGga}
        << QStringList{} << "";
    // Everything from the 0x00 on is discarded, including the text after it, so nothing is left
    // pending.
    QTest::newRow("text ends at 0x00") << QList<QByteArray>{crlf(kTxt) + QByteArray("\0" "garbage", 8)}
                                       << QStringList{kTxt} << QStringList{} << "";
    // Runs of blanks become one blank. The checksum, made over two blanks, still passes because it
    // is checked before the change.
    QTest::newRow("blank runs are simplified")
        << QList<QByteArray>{crlf(with_checksum("$GPTXT,EKF,a  b"))}
        << QStringList{with_checksum("$GPTXT,EKF,a  b").replace("a  b", "a b")} << QStringList{} << "";
    QTest::newRow("single spaces stay as they are")
        << QList<QByteArray>{crlf(with_checksum("$GPTXT,EKF,Sensor Data 1 2"))}
        << QStringList{with_checksum("$GPTXT,EKF,Sensor Data 1 2")} << QStringList{} << "";
    // A tab becomes a single blank, again after the checksum has been checked.
    QTest::newRow("a tab becomes a space")
        << QList<QByteArray>{crlf(with_checksum("$GPTXT,EKF,a\tb"))}
        << QStringList{with_checksum("$GPTXT,EKF,a\tb").replace("a\tb", "a b")} << QStringList{} << "";
    // Network names count to the byte: bytes 0x85 and 0xa0 are parts of UTF-8 characters.
    const QString scan_row = with_checksum(QString::fromLatin1("$GPTXT,SHELL,WLAN,a 1 -50 [ESS] x\ty  \xc3\x85" "z\xc2\xa0"));
    // Rows of type SHELL,WLAN keep their tab, double blank and high bytes unchanged, unlike the
    // rows above; only the leading blank goes.
    QTest::newRow("WLAN shell output keeps its inner text")
        << QList<QByteArray>{" " + crlf(scan_row)} << QStringList{scan_row} << QStringList{} << "";
    const QString continued = with_checksum(QStringLiteral("$GPTXT,CONT,a\t b"));
    // A CONT row keeps its tab and blank as well.
    QTest::newRow("so does the rest of a scan row")
        << QList<QByteArray>{crlf(continued)} << QStringList{continued} << QStringList{} << "";
    QTest::newRow("a blank before the sentence is cut")
        << QList<QByteArray>{" " + crlf(kTxt)} << QStringList{kTxt} << QStringList{} << "";
    // 999 characters with no $ are all kept pending.
    QTest::newRow("garbage without $ is kept up to 999 characters")
        << QList<QByteArray>{QByteArray(999, 'x')} << QStringList{} << QStringList{} << QString(999, 'x');
    // At 1000 characters without $, the pending text is thrown away, so the sentence that follows
    // starts from an empty buffer and is taken alone.
    QTest::newRow("garbage without $ beyond 999 characters is discarded")
        << QList<QByteArray>{QByteArray(1000, 'x'), crlf(kTxt)} << QStringList{kTxt} << QStringList{} << "";
}

void TestFraming::stream()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, rejected);
    QFETCH(QString, left);

    QString buffer;
    const Taken taken = feed(frame_stream_text, chunks, &buffer);
    QCOMPARE(taken.accepted, accepted);
    QCOMPARE(taken.rejected, rejected);
    QCOMPARE(buffer, left);
}

void TestFraming::tcp_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("rejected");

    // The TCP framer skips bytes before the first $, whereas the stream framer keeps them in the
    // first field.
    QTest::newRow("noise, then two sentences in order")
        << QList<QByteArray>{"#!" + crlf(kTxt) + crlf(kGga)} << QStringList{kTxt, kGga} << QStringList{};
    // $GPRMC appears in neither list, while $GPVTG is taken.
    QTest::newRow("other types are skipped silently")
        << QList<QByteArray>{crlf(kRmc) + crlf(kVtg)} << QStringList{kVtg} << QStringList{};
    // Each bad line is reported as rejected and does not hold up the good lines behind it.
    QTest::newRow("wrong checksum is reported, the next lines are taken at once")
        << QList<QByteArray>{"$GPGGA,1,2*4B\r\n" + crlf(kTxt) + "$GPVTG,1*00\r\n" + crlf(kVtg)}
        << QStringList{kTxt, kVtg} << QStringList{"$GPGGA,1,2*4B", "$GPVTG,1*00"};
    // A $ line with no * is neither accepted nor rejected.
    QTest::newRow("line without * is dropped")
        << QList<QByteArray>{"$GPTXT,MGSTA\r\n" + crlf(kGga)} << QStringList{kGga} << QStringList{};
    QTest::newRow("sentence split over two reads")
        << QList<QByteArray>{crlf(kTxt) + kGga.left(30).toLatin1(), kGga.mid(30).toLatin1() + "\r\n"}
        << QStringList{kTxt, kGga} << QStringList{};
    // Bytes between a CR LF and the next $ are removed, so the binary packet leaves nothing in the
    // next line.
    QTest::newRow("binary packet between sentences is cut")
        << QList<QByteArray>{crlf(kTxt) + QByteArray("\xb5\x62\x05\x01\x02", 5) + crlf(kGga)}
        << QStringList{kTxt, kGga} << QStringList{};
    // The TCP framer gets 0x00 already turned into a blank by its caller, so the single blank is
    // delivered as it is.
    QTest::newRow("0x00 already blanked by the reader")
        << QList<QByteArray>{crlf(with_checksum("$GPTXT,MIP, x"))} << QStringList{with_checksum("$GPTXT,MIP, x")}
        << QStringList{};
}

void TestFraming::tcp()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, rejected);

    const Taken taken = feed(frame_tcp_text, chunks);
    QCOMPARE(taken.accepted, accepted);
    QCOMPARE(taken.rejected, rejected);
}

void TestFraming::buffer_stays_bounded_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("stream") << false;
    QTest::newRow("tcp") << true;
}

// A peer that sends "$GP" and never ends its line must not fill the memory.
void TestFraming::buffer_stays_bounded()
{
    QFETCH(bool, tcp);
    const Framer framer = tcp ? frame_tcp_text : frame_stream_text;
    QString buffer;
    // 1000 chunks of 4007 characters, about four million in all and none with a line end. The
    // pending text must still be within kMaxPendingText after the last one.
    const QByteArray chunk = "$GPTXT," + QByteArray(4000, 'a');
    for (int i = 0; i < 1000; ++i)
        framer(buffer, chunk, [](const QString &, bool) {});
    QVERIFY(buffer.size() <= kMaxPendingText);

    // The endless line is given up; what follows it is taken as usual.
    QStringList accepted;
    // CR LF first ends whatever is pending from the endless line, then kTxt follows in its own
    // chunk. Only ok lines are collected, so the cut-off line may be rejected or dropped but must
    // not be accepted.
    for (const QByteArray &more : {QByteArray("\r\n"), crlf(kTxt)}) {
        framer(buffer, more, [&](const QString &line, bool ok) {
            if (ok)
                accepted << line;
        });
    }
    QCOMPARE(accepted, QStringList{kTxt});
}

void TestFraming::corpus_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("tcp");

    const QDir corpus(QStringLiteral(NMEA_CORPUS_DIR));
    // The logs are listed by name, so the rows come in a fixed order.
    const QStringList logs = corpus.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    // Without the corpus the test must fail, not pass without having looked
    // at anything: its one row names a file that cannot be opened.
    if (logs.isEmpty())
        QTest::newRow("NMEA sample corpus missing") << corpus.filePath(QStringLiteral("*.log")) << false;
    // Each log gives two rows, one per framer.
    for (const QString &log : logs) {
        QTest::newRow(qPrintable(log + " stream")) << corpus.filePath(log) << false;
        QTest::newRow(qPrintable(log + " tcp")) << corpus.filePath(log) << true;
    }
}

// Real receiver logs, with CR LF line ends as the device sends them, cut into
// chunks of odd sizes: every $GPGGA and $GPVTG sentence with a right checksum
// comes out once and in order, and no wrong one does.
void TestFraming::corpus()
{
    QFETCH(QString, path);
    QFETCH(bool, tcp);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray stream;
    QStringList expected;
    // The pattern needs GGA or VTG, no $, CR or LF in the fields, and two hex digits at the very
    // end. capturedStart() == 0 below also makes the sentence start the line.
    static const QRegularExpression sentence(QStringLiteral("\\$GP(GGA|VTG),[^$\\r\\n]*\\*[0-9A-Fa-f]{2}$"));
    // Every line is rebuilt with exactly one CR LF, whatever ending the log had. Lines starting
    // with # are left out of both the stream and the expectation.
    for (QByteArray line : file.readAll().split('\n')) {
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.startsWith('#'))
            continue;
        stream += line + "\r\n";
        const QString text = QString::fromLatin1(line);
        const QRegularExpressionMatch match = sentence.match(text);
        // simplified() matches the framer's blank normalization, so expected lines compare equal
        // to delivered ones.
        if (match.hasMatch() && match.capturedStart() == 0 && checksum_ok(text))
            expected << text.simplified();
    }
    // Every log must give sentences to compare, except those whose path contains ublox, which may
    // hold none.
    QVERIFY(!expected.isEmpty() || path.contains(QLatin1String("ublox")));

    // Sizes 1 and 7 split each sentence at many places, 61 cuts across line ends at odd points,
    // 1460 is about one TCP segment, and the whole stream is one read. An empty stream gives size
    // 0, but the inner loop then never runs.
    for (const int chunk_size : {1, 7, 61, 1460, int(stream.size())}) {
        QList<QByteArray> chunks;
        for (qsizetype at = 0; at < stream.size(); at += chunk_size)
            chunks << stream.mid(at, chunk_size);
        const Taken taken = feed(tcp ? frame_tcp_text : frame_stream_text, chunks);
        QStringList gga_vtg;
        // Other accepted types such as $GPTXT are left out. The compare checks count and order, so
        // a sentence lost or delivered twice fails.
        for (const QString &line : taken.accepted) {
            if (line.startsWith(QLatin1String("$GPGGA")) || line.startsWith(QLatin1String("$GPVTG")))
                gga_vtg << line;
        }
        QCOMPARE(gga_vtg, expected);
    }
}

QTEST_GUILESS_MAIN(TestFraming)
#include "tst_framing.moc"
