#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// A recording of the device's status output as the program receives it: one
// status cycle per second, each a run of "$GPTXT" reports (MGSTA, MGSTC,
// MCNTI, ADCA, INTT, ROAMING, MIP, IO, EKF ...), then "$GPGGA" and "$GPVTG", closed
// by an MGSMIA report. Every sentence carries its checksum and CR LF.
struct RecordedStream
{
    QByteArray bytes;
    QList<QByteArray> datagrams;  // one status cycle each, as over UDP
    QList<QByteArray> tcp_reads;  // cut every kTcpReadSize bytes, as over TCP
    QStringList lines;            // the sentences without CR LF, as the framing takes them
    int sentences = 0;
};

constexpr int kTcpReadSize = 1460;

// How much of the dead-reckoning report a cycle carries: one of its lines
// in turn, or the whole report as the device sends it once a second.
enum class Report { OneLine, Whole };

// `cycles` status cycles with values that change from cycle to cycle.
RecordedStream record_stream(int cycles, Report report = Report::OneLine);
