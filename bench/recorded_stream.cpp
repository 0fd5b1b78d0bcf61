/*
 * Builds a made-up device stream for the receive benchmarks. Each cycle makes a fixed list of
 * sentence bodies whose values change with the cycle index, wraps each one as "$body*HH\r\n" with
 * an XOR checksum, and joins them into one datagram. The same bytes are also kept as lines without
 * their line ends, as one continuous byte array, and cut into reads of kTcpReadSize bytes. The
 * report mode decides whether a cycle carries one line of the dead-reckoning report or all of
 * them.
 */
#include "recorded_stream.h"

#include <iterator>

namespace {

QByteArray sentence(const QByteArray &body)
{
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    // The checksum is printed in upper-case hex and padded to two digits: a sum of 10 gives "a",
    // then "A", then "0A".
    return '$' + body + '*' + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

QByteArray fixed(double value, int width, int decimals)
{
    // Pads with leading zeros to the field width: longitude 1131.000392 at width 12 becomes
    // "01131.000392".
    return QByteArray::number(value, 'f', decimals).rightJustified(width, '0');
}

// The dead-reckoning report, one line per cycle or all of them; the whole
// report names the sensors used after its heading.
const char *const kEkfLines[] = {
    "Sensor Data",
    "Temperature: 41.5:C",
    "Scale Factor Ticks: 2.54 97.20%",
    "Scale Factor Gyro: 0.9987 93.50%",
    "Bias Gyro: 0.0021 88.00%",
    "Direction:Forward",
    "Sensor Failure:-",
    "Speed Ticks:57",
    "Period:100",
};

// Read as kModes[i / 30 % 6], so the network mode changes every 30 cycles and repeats every 180.
const char *const kModes[] = {"LTE", "LTE", "LTE", "HSPA+", "LTE", "WCDMA"};

} // namespace

RecordedStream record_stream(int cycles, Report report)
{
    constexpr int kEkfCount = int(std::size(kEkfLines));
    RecordedStream stream;
    qint64 sent = 1843021;
    qint64 received = 20931877;
    double latitude = 4807.038211;   // ddmm.mmmmmm
    double longitude = 1131.000392;  // dddmm.mmmmmm
    for (int i = 0; i < cycles; ++i) {
        // (i * 7) % 35 runs from 0 to 34, so the level stays between -60 and -94.
        const int level = -60 - (i * 7) % 35;
        // The clock starts at 36000 s (10:00:00) and wraps at midnight; 36061 becomes "100101.00".
        const int seconds = (36000 + i) % 86400;
        const double speed_kmh = 30.0 + (i % 50);
        sent += 800 + (i * 13) % 900;
        received += 9000 + (i * 131) % 12000;
        latitude += 0.000180;
        longitude += 0.000240;
        const QByteArray time = QByteArray::number(seconds / 3600).rightJustified(2, '0')
                                + QByteArray::number(seconds / 60 % 60).rightJustified(2, '0')
                                + QByteArray::number(seconds % 60).rightJustified(2, '0') + ".00";
        QList<QByteArray> bodies = {
            "GPTXT,MGSTA," + QByteArray::number(level) + ',' + QByteArray::number(i % 8) + ','
                + QByteArray::number(38 + i / 600 % 8),
            "GPTXT,MGSTC,CONNECTED,1A2B,0C3D5",
            "GPTXT,MCNTI,26201," + QByteArray(kModes[i / 30 % 6]) + ",B20",
            "GPTXT,ADCA," + QByteArray::number(12000 + (i * 37) % 1500) + ",3302,4105,"
                + QByteArray::number((i * 101) % 13186),
            "GPTXT,INTT,wwan0," + QByteArray::number(sent) + ',' + QByteArray::number(received),
            "GPTXT,ROAMING,disabled,home,26201",
            "GPTXT,MIP,wwan0,Connected," + QByteArray::number(3600 - i % 3600) + ",17,GRE,up",
            "GPTXT,IO,0,1," + QByteArray::number(i / 120 % 2) + ",1,1",
            "GPGGA," + time + ',' + fixed(latitude, 11, 6) + ",N," + fixed(longitude, 12, 6) + ",E,1,"
                + QByteArray::number(7 + i % 5).rightJustified(2, '0') + ",0.92,"
                + QByteArray::number(540.0 + i % 20, 'f', 1) + ",M,46.9,M,,",
            "GPVTG," + fixed((i * 3) % 360 + 0.4, 5, 1) + ",T," + fixed((i * 3 + 357) % 360 + 0.2, 5, 1) + ",M,"
                + fixed(speed_kmh / 1.852, 5, 1) + ",N," + fixed(speed_kmh, 5, 1) + ",K,A",
            "GPTXT,MGSMIA,353627080123456,262011234567890",
        };
        // The report goes after the input states, as the device sends it.
        QList<QByteArray> ekf;
        if (report == Report::Whole) {
            for (const char *line : kEkfLines)
                ekf.append(line);
            // Index 1 puts the sensors-used line right after the "Sensor Data" heading.
            ekf.insert(1, "Sensor Data Used: ticks gyro");
        } else {
            // Takes one report line per cycle in turn; cycle 10 gets kEkfLines[1].
            ekf.append(kEkfLines[i % kEkfCount]);
        }
        for (qsizetype e = 0; e < ekf.size(); ++e)
            bodies.insert(8 + e, "GPTXT,EKF," + ekf.at(e));
        QByteArray cycle;
        for (const QByteArray &body : bodies) {
            const QByteArray line = sentence(body);
            cycle += line;
            // chopped(2) drops the "\r\n", so the lines match what the framing hands on.
            stream.lines.append(QString::fromLatin1(line.chopped(2)));
        }
        stream.datagrams.append(cycle);
        stream.bytes += cycle;
        // 11 fixed sentences plus the report lines: 12 per cycle for a single report line, 21 for
        // the whole report.
        stream.sentences += int(bodies.size());
    }
    // The last read holds whatever is left and may be shorter than kTcpReadSize.
    for (qsizetype at = 0; at < stream.bytes.size(); at += kTcpReadSize)
        stream.tcp_reads.append(stream.bytes.mid(at, kTcpReadSize));
    return stream;
}
