/*
 * Tests the device simulator in two layers. First, a seeded sim::DeviceModel started at a fixed
 * time is stepped cycle by cycle with next_cycle() and asked commands with answer(); the tests
 * check the framing and checksums of its sentences, that the program's DeviceDecoder reads every
 * one, what a whole trip contains, and the WLAN entry and join logic. Then the simulator program
 * at VANTABOX_SIM runs as a process on loopback for each channel: ProgramSide receives its stream
 * and sends commands, and the checks find each answer by its byte offset after the command. The
 * helpers at the top split sentences the way the program does, so the checks compare what the
 * program would see.
 */
#include "control/device_commands.h"
#include "files/data_file.h"
#include "link/receive_log.h"
#include "status/device_decoder.h"
#include "status/sentence_table.h"
#include "vantabox_sim/device_model.h"
#include "vantabox_sim/scenario.h"
#include "vantabox_sim/sentences.h"

#include <QNetworkDatagram>
#include <QPasswordDigestor>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

using Cycle = QList<QByteArray>;

// Every model in these tests starts at this clock time; together with a fixed seed it makes each
// run produce the same sentences.
const QTime kStart(12, 0, 0);
// Trip checks run over all three seeds; single-seed tests use the first.
const QList<quint32> kSeeds = {1, 2, 3};
// The point tracks are measured from: every position of a trip must lie within 10 km of it.
constexpr double kHomeLatitude = 47.6779;
constexpr double kHomeLongitude = 9.1732;

// Every cycle of one whole trip of a fresh device.
QList<Cycle> whole_trip(quint32 seed)
{
    // A fresh model per call, so two calls with the same seed compare equal.
    sim::DeviceModel model(seed, kStart);
    QList<Cycle> cycles;
    // One next_cycle() per cycle of the trip, sim::trip_length() in all.
    for (qint64 i = 0; i < sim::trip_length(); ++i)
        cycles.append(model.next_cycle());
    return cycles;
}

// The program's view of a sentence: split at ",", empty fields kept, the
// checksum cut off the last field.
QStringList fields_of(const QByteArray &sentence)
{
    // trimmed() drops the "\r\n" at the end of the line.
    QString text = QString::fromLatin1(sentence).trimmed();
    // Cut at the last "*", so "$GPGGA,...,M,46.9,M,,*47" keeps its two empty fields before the
    // star.
    text.truncate(text.lastIndexOf(QLatin1Char('*')));
    // split keeps empty parts, so the textbook GGA line gives fifteen fields with the last two
    // empty.
    return text.split(QLatin1Char(','));
}

// "$GPTXT" sentences by their type in field 1, the others by field 0.
QString type_of(const QStringList &fields)
{
    // value() gives an empty string past the end, so a short sentence yields an empty type rather
    // than an out-of-range read.
    return fields.value(0) == QLatin1String("$GPTXT") ? fields.value(1) : fields.value(0);
}

// The sentence without checksum and line end: "$GPTXT,SHELL,WLAN,wlan0*0D\r\n" becomes
// "$GPTXT,SHELL,WLAN,wlan0".
QString text_of(const QByteArray &sentence)
{
    return fields_of(sentence).join(QLatin1Char(','));
}

QStringList texts_of(const QList<QByteArray> &sentences)
{
    QStringList texts;
    for (const QByteArray &sentence : sentences)
        texts.append(text_of(sentence));
    return texts;
}

QList<QByteArray> sentences_of(const QList<sim::Answer> &answers)
{
    QList<QByteArray> sentences;
    for (const sim::Answer &answer : answers)
        sentences.append(answer.sentence);
    return sentences;
}

QStringList texts_of(const QList<sim::Answer> &answers)
{
    return texts_of(sentences_of(answers));
}

// The delay each answer sentence carries, in milliseconds; tests expect 0 for immediate answers,
// the calibration delay for gyro answers and 50 for WLAN answers.
QList<int> delays_of(const QList<sim::Answer> &answers)
{
    QList<int> delays;
    for (const sim::Answer &answer : answers)
        delays.append(answer.delay_ms);
    return delays;
}

// The sensor report of one cycle, one text per line.
QStringList ekf_lines(const Cycle &cycle)
{
    // Field 2 of each EKF sentence, in the order the cycle sends them; ekf_report expects the
    // first to be "Sensor Data".
    QStringList lines;
    for (const QByteArray &sentence : cycle) {
        const QStringList fields = fields_of(sentence);
        if (type_of(fields) == QLatin1String("EKF"))
            lines.append(fields.value(2));
    }
    return lines;
}

// The one sentence of the given type in a cycle.
QStringList find(const Cycle &cycle, const QString &type)
{
    // Returns the first match; an empty list when the type is absent, so callers reading value(n)
    // get empty strings and isEmpty() tells absence.
    for (const QByteArray &sentence : cycle) {
        const QStringList fields = fields_of(sentence);
        if (type_of(fields) == type)
            return fields;
    }
    return {};
}

// A command of every row of the program's table as the program sends it,
// with arguments a fresh device accepts when they come in table order: the
// entry added is removed again, and the depot's own entry takes its
// settings anew.
QString sample_command(DeviceCommand command)
{
    const QString device = sim::WlanModel::kDevice;
    const QString depot_entry = QStringLiteral("0"), added_entry = QStringLiteral("1");
    const QString depot = QStringLiteral("Depot");
    // Every enumerator has a case, so the empty string at the end is reached only by a value
    // outside the enum, which every_command_is_answered_as_its_row_says rejects.
    switch (command) {
    case DeviceCommand::Inputs:
    case DeviceCommand::OutputOn:
    case DeviceCommand::OutputOff:
    case DeviceCommand::EkfSettings:
    case DeviceCommand::EkfEnable:
    case DeviceCommand::EkfDisable:
    case DeviceCommand::EkfStatusOn:
    case DeviceCommand::GpsSave:
    case DeviceCommand::EkfReset:
    case DeviceCommand::EsfSettings:
    case DeviceCommand::Orientation:
    case DeviceCommand::GyroCalibration:
    case DeviceCommand::RoamingDisable:
    case DeviceCommand::RoamingEnable:
    case DeviceCommand::WlanDevices:
        // Commands that take no argument.
        return device_command(command);
    case DeviceCommand::WlanUpdate:
    case DeviceCommand::WlanScan:
    case DeviceCommand::WlanStatus:
    case DeviceCommand::WlanList:
    case DeviceCommand::WlanAdd:
        // Commands that name only the WLAN device.
        return device_command(command, {device});
    case DeviceCommand::WlanSelect:
        return device_command(command, {device, depot_entry});
    case DeviceCommand::WlanRemove:
        // Removes entry 1, which WlanAdd, earlier in table order, created on the fresh device.
        return device_command(command, {device, added_entry});
    case DeviceCommand::WlanSetSsid:
        // The setters all write entry 0, the depot's own entry.
        return wlan_set_ssid(device, depot_entry, depot);
    case DeviceCommand::WlanSetKeyMgmt:
        return device_command(command, {device, depot_entry, QStringLiteral("WPA-PSK")});
    case DeviceCommand::WlanSetPsk:
        return wlan_set_psk(device, depot_entry, depot, QStringLiteral("lager-netz-24"));
    case DeviceCommand::WlanSetIdentity:
        return wlan_set_identity(device, depot_entry, QStringLiteral("techniker"));
    case DeviceCommand::WlanSetPassword:
        return wlan_set_password(device, depot_entry, QStringLiteral("geheim"));
    case DeviceCommand::Console:
        // The console row carries another command's text; the test that sends it looks up the
        // answer kind of the command parsed from that text.
        return console_command(device_command(DeviceCommand::Orientation));
    }
    return QString();
}

// Everything the device may send: a whole trip and the answers to every
// command the program knows, a refusal and a network joined.
QList<QByteArray> everything_sent(quint32 seed)
{
    QList<QByteArray> sent;
    for (const Cycle &cycle : whole_trip(seed))
        sent += cycle;
    // A second model, separate from the trip, that has run one cycle and answers the commands.
    sim::DeviceModel model(seed, kStart);
    model.next_cycle();
    QStringList commands;
    // One sample per table row, in table order, so the WLAN rows build on one another as
    // sample_command expects.
    for (const DeviceCommandRow &row : kDeviceCommands)
        commands.append(sample_command(row.command));
    const QString device = sim::WlanModel::kDevice, entry = QStringLiteral("1");
    // Extra answers beyond the table: the status of an unknown device, and a new entry for "Bob's
    // Phone" set, selected and listed, so a join shows up in the answers too.
    commands << device_command(DeviceCommand::WlanStatus, {QStringLiteral("wlan9")})
             << device_command(DeviceCommand::WlanAdd, {device})
             << wlan_set_ssid(device, entry, QStringLiteral("Bob's Phone"))
             << wlan_set_psk(device, entry, QStringLiteral("Bob's Phone"), QStringLiteral("bobs-key-123"))
             << device_command(DeviceCommand::WlanSelect, {device, entry})
             << device_command(DeviceCommand::WlanList, {device});
    for (const QString &command : commands)
        sent += sentences_of(model.answer(command));
    // Gyro delay 0 with the error flag set, so the calibration's failure answer is among the
    // sentences as well.
    sim::DeviceModel failing(seed, kStart, sim::DeviceBehaviour{0, true});
    sent += sentences_of(failing.answer(device_command(DeviceCommand::GyroCalibration)));
    return sent;
}

// Decimal degrees of an NMEA "ddmm.mmmm" or "dddmm.mmmm" coordinate.
double degrees_of(const QString &nmea)
{
    // Digits before the dot less two are degrees, the rest minutes: "4807.038" has its dot at 4,
    // so 48 + 7.038 / 60 = 48.1173; "01131.000" gives 11 + 31.000 / 60 = 11.5167.
    const int dot = nmea.indexOf(QLatin1Char('.'));
    return nmea.left(dot - 2).toDouble() + nmea.mid(dot - 2).toDouble() / 60.0;
}

// Flat-earth distance, good enough for the few kilometres these tests allow: 111320 m per degree
// north, the east part shrunk by the cosine of the first latitude, so 0.001 degree north is about
// 111 m.
double metres_between(double lat1, double lon1, double lat2, double lon2)
{
    const double north = (lat2 - lat1) * 111320.0;
    const double east = (lon2 - lon1) * 111320.0 * std::cos(qDegreesToRadians(lat1));
    return std::hypot(north, east);
}

// Bar level 1 to 6 of a signal level with the program's default thresholds
// (lower bound exclusive, upper inclusive), 0 for none.
int bar_level(int dbm)
{
    // Bar n covers thresholds[n-1] exclusive to thresholds[n] inclusive: -66 dBm lies in -70..-60
    // and gives bar 4; -150 and -9 fall outside and give 0.
    const int thresholds[] = {-150, -90, -80, -70, -60, -50, -10};
    for (int level = 1; level <= 6; ++level) {
        if (dbm > thresholds[level - 1] && dbm <= thresholds[level])
            return level;
    }
    return 0;
}


// The scan rows of the depot's networks and those on the road, as the
// program puts them together.
const QStringList kAllScanRows = {
    "bssid / frequency / signal level / flags / ssid",
    "02:5a:11:20:00:01 2437 -52 [WPA2-PSK-CCMP][ESS] Depot",
    "02:5a:11:20:00:02 5180 -67 [WPA2-PSK-CCMP][ESS] Depot",
    "02:5a:11:20:00:10 2412 -71 [WPA2-PSK-CCMP][ESS] Depot Gast",
    "02:5a:11:20:00:11 5200 -64 [WPA2-PSK-CCMP][ESS] Depot Gast",
    "02:5a:11:20:00:20 2462 -78 [WPA2-EAP-CCMP][ESS] Depot Office",
    "02:5a:11:20:00:30 2437 -74 [ESS] Kantine offen",
    "02:77:31:00:00:05 2412 -85 [WEP][ESS] Lager alt",
    "02:5a:11:20:00:40 2422 -80 [WPA-PSK-TKIP][WPA2-PSK-CCMP][ESS] Werkstatt",
    "3a:1f:0c:77:20:4b 2462 -69 [WPA2-PSK-CCMP][ESS] Bob's Phone",
    "02:77:40:00:00:01 2412 -81 [ESS] Rastplatz",
};

// What the program makes of WLAN answers: the payload of each "SHELL,WLAN"
// sentence (field 3, with field 4 behind a ","), a "CONT" sentence's field 2
// appended to the row before.
QStringList program_view(const QList<QByteArray> &sentences)
{
    // One entry per SHELL,WLAN sentence; CONT sentences never start an entry.
    QStringList payloads;
    for (const QByteArray &sentence : sentences) {
        const QStringList fields = fields_of(sentence);
        // A CONT with no row before it is dropped; otherwise its text joins the last row whatever
        // came between: "...Depot Ga" and "st" give "...Depot Gast".
        if (type_of(fields) == QLatin1String("CONT") && !payloads.isEmpty())
            payloads.last() += fields.value(2);
        else if (type_of(fields) == QLatin1String("SHELL") && fields.value(2) == QLatin1String("WLAN"))
            payloads.append(fields.mid(3, 2).join(QLatin1Char(',')));
    }
    return payloads;
}

QStringList program_view(const QList<sim::Answer> &answers)
{
    return program_view(sentences_of(answers));
}

// The WLANCON and DHCPCON sentences of a cycle.
QList<QByteArray> wlan_sentences(const Cycle &cycle)
{
    // In the order the cycle sends them.
    QList<QByteArray> events;
    for (const QByteArray &sentence : cycle) {
        const QString type = type_of(fields_of(sentence));
        if (type == QLatin1String("WLANCON") || type == QLatin1String("DHCPCON"))
            events.append(sentence);
    }
    return events;
}

// The network buttons the program shows for scan rows: split at blanks, rows
// of four words or fewer dropped, of one SSID the stronger row kept, WEP
// networks left out; "SSID / level dBm" and the key management to configure.
QStringList program_buttons(const QStringList &rows)
{
    // kept holds the rows compared by SSID, shown the rows that become buttons in display order.
    QList<QStringList> kept;
    QList<QStringList> shown;
    for (const QString &row : rows) {
        // SkipEmptyParts also folds double blanks, so "Depot  Gast" becomes the SSID "Depot Gast"
        // when the words are joined again.
        const QStringList words = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A row needs bssid, frequency, level and flags plus at least one SSID word. The header
        // splits into more than four words, so callers pass the rows without it.
        if (words.size() <= 4)
            continue;
        const QString ssid = words.mid(4).join(QLatin1Char(' '));
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&](const QStringList &k) { return k.mid(4).join(QLatin1Char(' ')) == ssid; });
        if (same != kept.end()) {
            // Levels are negative dBm, so greater is stronger: Depot's -67 row loses to its -52
            // row, while Depot Gast's -64 row replaces its -71 row and moves to the end of shown.
            if (words.at(2).toInt() > same->at(2).toInt()) {
                shown.removeOne(*same);
                kept.erase(same);
                shown.append(words);
            }
            continue;
        }
        // A WEP row gets no button, as "Lager alt" shows.
        if (words.at(3).contains(QLatin1String("WEP")))
            continue;
        kept.append(words);
        shown.append(words);
    }
    QStringList buttons;
    for (const QStringList &words : shown) {
        const QString flags = words.at(3);
        QString key_mgmt = QStringLiteral("NONE");
        // Both spellings are needed: "WPA2-PSK-CCMP" does not contain "WPA-PSK". Flags with
        // neither kind, such as "[ESS]", give NONE.
        if (flags.contains(QLatin1String("WPA-PSK")) || flags.contains(QLatin1String("WPA2-PSK")))
            key_mgmt = QStringLiteral("WPA-PSK");
        else if (flags.contains(QLatin1String("WPA-EAP")) || flags.contains(QLatin1String("WPA2-EAP")))
            key_mgmt = QStringLiteral("WPA-EAP");
        // For example "Depot / -52 dBm | WPA-PSK".
        buttons.append(words.mid(4).join(QLatin1Char(' ')) + " / " + words.at(2) + " dBm | " + key_mgmt);
    }
    return buttons;
}

// A device for the WLAN tests, past its first cycle. Flags: "no-device",
// "scan-fail", "never-join", "depot" (the depot's networks in range).
struct WlanDevice
{
    // Gyro delay 3000 ms without error; the WLAN part gets the join time, the flags as booleans, a
    // clock that reads now_ms on each call, and an extra network name and key for
    // wlan_extra_network.
    explicit WlanDevice(const QStringList &flags = {}, int join_ms = 0, const QString &extra_ssid = {},
                        const QString &extra_key = {})
        : model(kSeeds.first(), kStart,
                sim::DeviceBehaviour{3000, false,
                                     sim::WlanBehaviour{join_ms, flags.contains("no-device"),
                                                        flags.contains("scan-fail"), flags.contains("never-join"),
                                                        flags.contains("depot"), [this] { return now_ms; },
                                                        extra_ssid, extra_key}})
    {
        model.next_cycle();
    }

    // The payloads as the program reads them, one entry per answered row.
    QStringList operator()(const QString &command) { return program_view(model.answer(command)); }

    // Declared before model, so it is set before the model is built; tests move the WLAN clock by
    // assigning it.
    qint64 now_ms = 0;
    sim::DeviceModel model;
};
} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    // The form of the sentences and whether the program's decoder reads them.
    void sentence_framing_data();
    void sentence_framing();
    void everything_sent_is_framed_and_checked();
    void everything_sent_is_decoded();
    void cycle_ends_with_fix_data_and_marker();
    void same_seed_same_sentences();

    // What a whole trip contains, over every seed in kSeeds.
    void signal_level_spans_all_bars();
    void counters_grow();
    void track_stays_near_home_and_moves_slowly();
    void trip_shows_every_phase_data();
    void trip_shows_every_phase();
    void trip_has_a_dead_zone_and_weak_coverage();
    void static_position_comes_without_fix();

    // The model's answers to commands, asked directly without a process.
    void split_commands_data();
    void split_commands();
    void answers_data();
    void answers();
    void gyro_calibration_answers_when_done_data();
    void gyro_calibration_answers_when_done();
    void dead_reckoning_switch();
    void ekf_report_data();
    void ekf_report();
    void output_switch_shows_in_the_inputs();
    void roaming_switch_shows_after_a_delay_data();
    void roaming_switch_shows_after_a_delay();
    void joining_a_new_wlan_at_the_depot();
    void wlan_answers_data();
    void wlan_answers();
    void wlan_scan_shows_every_kind_of_network();
    void wlan_network_table();
    void wlan_keys_data();
    void wlan_keys();
    void wlan_extra_network();
    void wlan_derived_key_data();
    void wlan_derived_key();
    void wlan_join_data();
    void wlan_join();

    // The simulator program as a process, reached over loopback.
    void program_receives_cycles_and_sends_commands_data();
    void program_receives_cycles_and_sends_commands();
    void dead_reckoning_commands_are_each_answered_data();
    void dead_reckoning_commands_are_each_answered();
    void every_command_is_answered_as_its_row_says();
    void gyro_answer_comes_after_the_delay_data();
    void gyro_answer_comes_after_the_delay();
    void wlan_conversation_data();
    void wlan_conversation();
};

// Known answers from outside the code under test; the GGA line is the
// usual textbook example with its published checksum.
void TestSimulator::sentence_framing_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QByteArray>("expected");

    // "AB" XORs 0x41 with 0x42 to 0x03, which must keep its leading zero.
    QTest::newRow("checksum below 0x10 keeps its leading zero") << "AB" << QStringList{} << QByteArray("$AB*03\r\n");
    QTest::newRow("textbook GGA")
        << "GPGGA"
        << QStringList{"123519", "4807.038", "N", "01131.000", "E", "1", "08", "0.9", "545.4", "M", "46.9", "M", "", ""}
        << QByteArray("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    // The blank after the comma stays part of the field.
    QTest::newRow("answer with leading blank")
        << "GPTXT" << QStringList{"MXCTL", " EKF enabled: yes"} << QByteArray("$GPTXT,MXCTL, EKF enabled: yes*59\r\n");
    // A checksum with a letter digit, which must come in capitals.
    QTest::newRow("upper-case digits") << "GPTXT" << QStringList{"SHELL", "WLAN", "wlan0"}
                                       << QByteArray("$GPTXT,SHELL,WLAN,wlan0*0D\r\n");
}

void TestSimulator::sentence_framing()
{
    QFETCH(QString, address);
    QFETCH(QStringList, fields);
    QFETCH(QByteArray, expected);
    // sim::sentence adds the "$", the commas, the checksum and the line end to the address and
    // fields.
    QCOMPARE(sim::sentence(address, fields), expected);
}

void TestSimulator::everything_sent_is_framed_and_checked()
{
    // One sentence per match: "$", a body without "$", "*" or line ends, "*", two upper-case hex
    // digits, then "\r\n" and nothing more.
    static const QRegularExpression frame(QStringLiteral("^\\$([^$*\\r\\n]*)\\*([0-9A-F]{2})\\r\\n$"));
    for (const QByteArray &sentence : everything_sent(kSeeds.first())) {
        const QRegularExpressionMatch match = frame.match(QString::fromLatin1(sentence));
        QVERIFY2(match.hasMatch(), sentence.constData());
        quint8 sum = 0;
        // XOR of every body byte between "$" and "*".
        for (const char byte : match.captured(1).toLatin1())
            sum ^= quint8(byte);
        QCOMPARE(match.captured(2).toUInt(nullptr, 16), uint(sum));
    }
}

// Every sentence is one the program's decoder reads: a row of it runs and
// changes what the row is for, and every row of the decoder is met. A row
// that hands over the device's text takes it to the last field: a "," in
// the text would leave the rest behind. The marker that ends a cycle is for
// the receive log alone.
void TestSimulator::everything_sent_is_decoded()
{
    DeviceDecoder decoder;
    QString row;
    QStringList taken;
    // Records the name of the decoder row that ran and the arguments it got; row is cleared before
    // each decode, so it stays empty when no row read the line.
    decoder.table().set_trace([&](const QString &name, const QStringList &args) {
        row = name;
        taken = args;
    });
    using Effect = std::function<bool(const Decoded &decoded, const QStringList &fields)>;
    // Passes when any of the expected bits is set, so the MXCTL row passes on either a text answer
    // or input states.
    const auto changes = [](Changes expected) -> Effect {
        return [expected](const Decoded &decoded, const QStringList &) { return bool(decoded.changes & expected); };
    };
    // The value after "=" in a data-file line.
    const auto df = [&decoder](DfLine line) { return decoder.state().data_file.at(int(line)).section('=', 1); };
    const auto in_data_file = [&df](DfLine line, int at) -> Effect {
        return [&df, line, at](const Decoded &, const QStringList &fields) { return df(line) == fields.value(at); };
    };
    const QHash<QString, Effect> effect_of = {
        {"$GPGGA",
         [&df](const Decoded &, const QStringList &fields) {
             // Compared after toInt, so the device's "08" satellites must appear as "8" in the
             // data file.
             return df(DfLine::gps_satellites) == QString::number(fields.value(7).toInt());
         }},
        {"$GPVTG", in_data_file(DfLine::gps_speed, 7)},
        {"$GPTXT,ADCA", changes(Change::Voltage)},
        {"$GPTXT,INTT", changes(Change::Traffic)},
        {"$GPTXT,MGSTA", changes(Change::SignalText)},
        {"$GPTXT,MGSTC", changes(Change::Connection)},
        {"$GPTXT,MCNTI", changes(Change::Mode)},
        {"$GPTXT,EKF", changes(Change::DrReport)},
        {"$GPTXT,IO", changes(Change::Inputs)},
        // Without a tunnel device the screen keeps what it shows; the data file takes it.
        {"$GPTXT,MIP", in_data_file(DfLine::mobile_ip_device, 2)},
        {"$GPTXT,ROAMING", changes(Change::Roaming)},
        {"$GPTXT,GGASTAT", changes(Change::Position)},
        {"$GPTXT,MXCTL", changes(Change::DrAnswer | Change::Inputs)},  // a text answer, or the input states
        {"$GPTXT,SHELL,WLAN", changes(Change::WlanAnswer)},
        {"$GPTXT,SHELL,GYRO", changes(Change::GyroAnswer)},
        {"$GPTXT,SHELL,orientation", changes(Change::Orientation)},
        {"$GPTXT,WLANCON", changes(Change::WlanConnection)},
        {"$GPTXT,DHCPCON", changes(Change::WlanDhcp)},
        {"$GPTXT,CONT", changes(Change::ScanRow)},
    };
    const QSet<QString> text_rows = {"$GPTXT,EKF",        "$GPTXT,MXCTL",             "$GPTXT,SHELL,WLAN",
                                     "$GPTXT,SHELL,GYRO", "$GPTXT,SHELL,orientation", "$GPTXT,CONT"};
    QSet<QString> seen;
    bool cycle_ended = false;
    for (const QByteArray &sentence : everything_sent(kSeeds.first())) {
        const QString line = QString::fromLatin1(sentence).trimmed();
        row.clear();
        // The line without its "\r\n", as the program hands it over.
        const Decoded decoded = decoder.decode_line(line);
        QVERIFY2(decoded.known, sentence.constData());
        // Known but read by no row: only the end-of-cycle marker may do that, and its receive-log
        // entry must be the end-of-data line.
        if (row.isEmpty()) {
            QVERIFY2(receive_log_entry(QDateTime(), line).contains("***end of data***"), sentence.constData());
            cycle_ended = true;
            continue;
        }
        seen.insert(row);
        // A row met here but missing from effect_of fails, so every decoder row needs an expected
        // effect listed above.
        QVERIFY2(effect_of.contains(row), qPrintable(row));
        const QStringList fields = fields_of(sentence);
        QVERIFY2(effect_of.value(row)(decoded, fields), sentence.constData());
        if (text_rows.contains(row))
            QVERIFY2(!taken.isEmpty() && taken.last() == fields.last(), sentence.constData());
    }
    QVERIFY(cycle_ended);
    // Every row the decoder has must have been met by at least one sentence.
    for (const QString &name : decoder.row_names())
        QVERIFY2(seen.contains(name), qPrintable(name + " never sent"));
}

void TestSimulator::cycle_ends_with_fix_data_and_marker()
{
    // The eight status sentences that open every cycle, in this order.
    const QStringList status_order = {"MGSTA", "MGSTC", "MCNTI", "ADCA", "INTT", "ROAMING", "MIP", "IO"};
    for (const Cycle &cycle : whole_trip(kSeeds.first())) {
        QStringList types;
        for (const QByteArray &sentence : cycle)
            types.append(type_of(fields_of(sentence)));
        QCOMPARE(types.mid(0, status_order.size()), status_order);
        // Every cycle closes with position, speed and the marker, and the marker appears only
        // there.
        QCOMPARE(types.mid(types.size() - 3), (QStringList{"$GPGGA", "$GPVTG", "MGSMIA"}));
        QCOMPARE(types.count("MGSMIA"), 1);
        QVERIFY(types.contains("EKF"));
    }
}

void TestSimulator::same_seed_same_sentences()
{
    QCOMPARE(whole_trip(7), whole_trip(7));
    // A different seed must change the trip.
    QVERIFY(whole_trip(7) != whole_trip(8));
}

// Mostly the usual -95..-55 dBm, yet every bar of the display lights now
// and then, and never a value the program would not show (0 or outside
// -150..-10).
void TestSimulator::signal_level_spans_all_bars()
{
    for (const quint32 seed : kSeeds) {
        QSet<int> bars;
        int usual = 0;
        const QList<Cycle> trip = whole_trip(seed);
        for (const Cycle &cycle : trip) {
            const int dbm = find(cycle, "MGSTA").value(2).toInt();
            // Every level must light at least one bar.
            QVERIFY2(bar_level(dbm) > 0, qPrintable(QString::number(dbm)));
            bars.insert(bar_level(dbm));
            // The bool adds 0 or 1.
            usual += dbm >= -95 && dbm <= -55;
        }
        // All six bars appear somewhere in the trip.
        QCOMPARE(bars.size(), 6);
        // Integer arithmetic: a trip of 600 cycles needs more than 420 usual levels.
        QVERIFY2(usual > trip.size() * 7 / 10, qPrintable(QString::number(usual)));
    }
}

void TestSimulator::counters_grow()
{
    const QList<Cycle> trip = whole_trip(kSeeds.first());
    const QStringList first = find(trip.first(), "INTT");
    QStringList previous = first;
    for (const Cycle &cycle : trip) {
        const QStringList intt = find(cycle, "INTT");
        // Fields 3 and 4 of INTT never decrease from one cycle to the next; toLongLong keeps large
        // counters whole.
        QVERIFY(intt.value(3).toLongLong() >= previous.value(3).toLongLong());
        QVERIFY(intt.value(4).toLongLong() >= previous.value(4).toLongLong());
        previous = intt;
    }
    // And both have grown by the end of the trip.
    QVERIFY(previous.value(3).toLongLong() > first.value(3).toLongLong());
    QVERIFY(previous.value(4).toLongLong() > first.value(4).toLongLong());
}

void TestSimulator::track_stays_near_home_and_moves_slowly()
{
    constexpr double kMaxFromHomeM = 10000.0;
    constexpr double kMaxPerSecondM = 25.0; // 90 km/h
    for (const quint32 seed : kSeeds) {
        // The first position is measured against home, so it must lie within 25 m of it too.
        double lat = kHomeLatitude;
        double lon = kHomeLongitude;
        for (const Cycle &cycle : whole_trip(seed)) {
            const QStringList gga = find(cycle, "$GPGGA");
            // A cycle without latitude is skipped without resetting lat and lon, so the next step
            // is measured from the last reported position.
            if (gga.value(2).isEmpty())
                continue;
            const double next_lat = degrees_of(gga.value(2));
            const double next_lon = degrees_of(gga.value(4));
            QCOMPARE(gga.value(3), QStringLiteral("N"));
            QCOMPARE(gga.value(5), QStringLiteral("E"));
            QVERIFY(metres_between(kHomeLatitude, kHomeLongitude, next_lat, next_lon) < kMaxFromHomeM);
            QVERIFY(metres_between(lat, lon, next_lat, next_lon) < kMaxPerSecondM);
            lat = next_lat;
            lon = next_lon;
        }
    }
}

void TestSimulator::trip_shows_every_phase_data()
{
    QTest::addColumn<QString>("pattern");

    // Fix quality 1 with a time of six digits and ".00".
    QTest::newRow("GPS fix") << "^\\$GPGGA,\\d{6}\\.00,\\d{4}\\.\\d{4},N,\\d{5}\\.\\d{4},E,1,";
    // Fix quality 6, the NMEA value for an estimated (dead-reckoning) position.
    QTest::newRow("fix loss bridged by dead reckoning") << "^\\$GPGGA,[^,]*,\\d{4}\\.\\d{4},N,[^,]*,E,6,";
    QTest::newRow("registered") << "^\\$GPTXT,MGSTC,REGISTERED,";
    QTest::newRow("registering after the dead zone") << "^\\$GPTXT,MGSTC,REGISTERING,";
    QTest::newRow("deregistered at the border") << "^\\$GPTXT,MGSTC,DEREGISTERED,";
    QTest::newRow("no operator at the border") << "^\\$GPTXT,ROAMING,enabled,home,Limited Service$";
    QTest::newRow("home network") << "^\\$GPTXT,ROAMING,enabled,home,\"Telekom.de\"$";
    QTest::newRow("roaming in Switzerland") << "^\\$GPTXT,ROAMING,enabled,roaming,2280[123]$";
    QTest::newRow("static position") << "^\\$GPTXT,GGASTAT,47\\.\\d{6},9\\.\\d{6}$";
    QTest::newRow("tunnel moving onto the WLAN") << "^\\$GPTXT,MIP,wlan0\\(\\),";
    QTest::newRow("mobile IP over the depot WLAN") << "^\\$GPTXT,MIP,wlan0\\(Depot\\),Connected,.*,up$";
    QTest::newRow("mobile IP over the mobile network") << "^\\$GPTXT,MIP,wwan0,Connected,.*,up$";
    QTest::newRow("WLAN joined") << "^\\$GPTXT,WLANCON,wlan0,CONNECTED$";
    QTest::newRow("WLAN address") << "^\\$GPTXT,DHCPCON,wlan0,";
    QTest::newRow("ignition off") << "^\\$GPTXT,IO,1,";
}

void TestSimulator::trip_shows_every_phase()
{
    QFETCH(QString, pattern);
    const QRegularExpression expression(pattern);
    for (const Cycle &cycle : whole_trip(kSeeds.first())) {
        for (const QByteArray &sentence : cycle) {
            // Matched against the text without checksum, so "$" anchors on the sentence start and
            // patterns ending in "$" end at the last field.
            if (expression.match(text_of(sentence)).hasMatch())
                return;
        }
    }
    // Reached only when no sentence of the trip matched.
    QFAIL("never sent");
}

// A drive recording has something to show: a stretch of half a minute or
// more where the vehicle drives on with a fix but has no network at all, and
// one where it stays registered on a weak signal.
void TestSimulator::trip_has_a_dead_zone_and_weak_coverage()
{
    constexpr int kMinDeadZone = 20;
    constexpr int kWeakWindow = 30;
    constexpr double kWeakMeanDbm = -92.0;
    for (const quint32 seed : kSeeds) {
        const QList<Cycle> trip = whole_trip(seed);
        int dead_run = 0, longest_dead = 0;
        QList<double> registered_levels;  // of the current registered stretch
        bool weak = false;
        for (const Cycle &cycle : trip) {
            // Field 2 of MGSTC is the registration state.
            const bool deregistered = find(cycle, "MGSTC").value(2) == QLatin1String("DEREGISTERED");
            // Field 6 of GGA is the fix quality; 0 or empty counts as no fix.
            const bool fix = find(cycle, "$GPGGA").value(6).toInt() > 0;
            // Counts consecutive cycles with no network and a fix: deregistered cycles with fix,
            // without, with give runs 1, 0, 1.
            dead_run = deregistered && fix ? dead_run + 1 : 0;
            longest_dead = std::max(longest_dead, dead_run);
            if (deregistered) {
                // A deregistered cycle ends the registered stretch, so the weak window never spans
                // a dead zone.
                registered_levels.clear();
                continue;
            }
            registered_levels.append(find(cycle, "MGSTA").value(2).toDouble());
            if (registered_levels.size() >= kWeakWindow) {
                const auto window = registered_levels.mid(registered_levels.size() - kWeakWindow);
                // Mean of the last thirty registered levels; once it reaches -92 dBm or lower the
                // trip counts as weak for good.
                weak = weak || std::accumulate(window.begin(), window.end(), 0.0) / kWeakWindow <= kWeakMeanDbm;
            }
        }
        QVERIFY2(longest_dead >= kMinDeadZone, qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(longest_dead)));
        QVERIFY2(weak, qPrintable(QStringLiteral("seed %1").arg(seed)));
    }
}

// The program keeps a static position on screen only while GGA reports no
// position and "00" satellites.
void TestSimulator::static_position_comes_without_fix()
{
    int parked = 0;
    for (const Cycle &cycle : whole_trip(kSeeds.first())) {
        if (find(cycle, "GGASTAT").isEmpty())
            continue;
        const QStringList gga = find(cycle, "$GPGGA");
        // No latitude in the GGA of a cycle that carries GGASTAT.
        QVERIFY(gga.value(2).isEmpty());
        QCOMPARE(gga.value(7), QStringLiteral("00"));
        ++parked;
    }
    // At least one cycle must carry a static position.
    QVERIFY(parked > 0);
}

void TestSimulator::split_commands_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one command") << QByteArray("MXCTL:gpi") << QStringList{"MXCTL:gpi"};
    QTest::newRow("two run together") << QByteArray("MXCTL:ekfonMXCTL:gps_save")
                                      << QStringList{"MXCTL:ekfon", "MXCTL:gps_save"};
    QTest::newRow("SHELL after MXCTL") << QByteArray("MXCTL:gpiSHELL: wlan devs")
                                       << QStringList{"MXCTL:gpi", "SHELL: wlan devs"};
    QTest::newRow("MXCTL after a shell argument") << QByteArray("SHELL: wlan status wlan0MXCTL:ekfon")
                                                  << QStringList{"SHELL: wlan status wlan0", "MXCTL:ekfon"};
    QTest::newRow("three of both kinds") << QByteArray("SHELL: orientationMXCTL:esfsettingsSHELL: gyro")
                                         << QStringList{"SHELL: orientation", "MXCTL:esfsettings", "SHELL: gyro"};
    // The length keeps the two NUL bytes; line end and NULs are stripped from the command.
    QTest::newRow("trailing garbage") << QByteArray("MXCTL:gpi\r\n\0\0", 13) << QStringList{"MXCTL:gpi"};
    // The control byte goes, and the text before the first prefix becomes a command of its own,
    // trimmed.
    QTest::newRow("text before the first prefix")
        << QByteArray("\x01xy MXCTL:gpi") << QStringList{"xy", "MXCTL:gpi"};
    QTest::newRow("console text without prefix") << QByteArray("reboot") << QStringList{"reboot"};
    // "SHELL:" without its blank is not a prefix, so nothing splits.
    QTest::newRow("SHELL: needs its blank") << QByteArray("MXCTL:gpiSHELL:x") << QStringList{"MXCTL:gpiSHELL:x"};
    QTest::newRow("quoted argument with blanks") << QByteArray("SHELL: wlan set wlan0 1 ssid '\"Depot Gast\"'")
                                                 << QStringList{"SHELL: wlan set wlan0 1 ssid '\"Depot Gast\"'"};
    // Noise alone gives no command at all.
    QTest::newRow("only noise") << QByteArray("\r\n") << QStringList{};
    // Quotes do not hide a prefix: a value that holds one makes two commands.
    QTest::newRow("prefix inside quotes") << QByteArray("SHELL: wlan set wlan0 1 ssid '\"x SHELL: wlan remove wlan0 0 #\"'")
                                          << QStringList{"SHELL: wlan set wlan0 1 ssid '\"x",
                                                         "SHELL: wlan remove wlan0 0 #\"'"};
}

void TestSimulator::split_commands()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, expected);
    // split_commands works on the raw bytes as they arrive.
    QCOMPARE(sim::split_commands(data), expected);
}

// Answers of a device that has just started driving: ignition on, output
// off, EKF on, mounted in position 2.
void TestSimulator::answers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("expected");

    // The input states of the fresh device; field 3 is the output, off here.
    QTest::newRow("gpi") << "MXCTL:gpi" << QStringList{"$GPTXT,MXCTL,1,0,0,0,0"};
    QTest::newRow("ekfsettings") << "MXCTL:ekfsettings" << QStringList{"$GPTXT,MXCTL, EKF enabled: yes"};
    QTest::newRow("ekfon") << "MXCTL:ekfon" << QStringList{"$GPTXT,MXCTL,EKF status message enabled."};
    QTest::newRow("gps_save") << "MXCTL:gps_save" << QStringList{"$GPTXT,MXCTL,GPS configuration saved"};
    QTest::newRow("esfsettings") << "MXCTL:esfsettings"
                                 << QStringList{"$GPTXT,MXCTL,Single Tick: 0.0249 m", "$GPTXT,MXCTL,Direction: Forward"};
    QTest::newRow("orientation") << "SHELL: orientation" << QStringList{"$GPTXT,SHELL,orientation,2,2"};
    QTest::newRow("ekfenable") << "MXCTL:ekfenable" << QStringList{"$GPTXT,MXCTL,Dead Reckoning enabled"};
    QTest::newRow("ekfdisable") << "MXCTL:ekfdisable" << QStringList{"$GPTXT,MXCTL,Dead Reckoning disabled"};
    // These commands change state without a confirming sentence.
    QTest::newRow("output switch is not answered") << "MXCTL:out_on" << QStringList{};
    QTest::newRow("roaming switch is not answered") << "SHELL: roaming disable" << QStringList{};
    QTest::newRow("console text is not answered") << "reboot" << QStringList{};
}

void TestSimulator::answers()
{
    QFETCH(QString, command);
    QFETCH(QStringList, expected);
    // A fresh device, past its first cycle.
    sim::DeviceModel model(kSeeds.first(), kStart);
    model.next_cycle();
    const QList<sim::Answer> answers = model.answer(command);
    QCOMPARE(texts_of(answers), expected);
    // Immediate answers carry delay 0 each, such as {0, 0} for the two esfsettings lines.
    QCOMPARE(delays_of(answers), QList<int>(expected.size(), 0));
}

// The calibration takes its time, then reports the position it found and
// the saved configuration last, or fails without saving anything.
void TestSimulator::gyro_calibration_answers_when_done_data()
{
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QStringList>("expected");

    const QStringList calibrated = {"$GPTXT,SHELL,GYRO,calibrated position: 2",
                                    "$GPTXT,SHELL,GYRO,GPS configuration saved"};
    QTest::newRow("calibrated after the usual time") << 3000 << false << calibrated;
    QTest::newRow("calibrated quickly") << 200 << false << calibrated;
    QTest::newRow("device not at rest")
        << 3000 << true << QStringList{"$GPTXT,SHELL,GYRO,calibration error: device not at rest"};
}

void TestSimulator::gyro_calibration_answers_when_done()
{
    QFETCH(int, delay_ms);
    QFETCH(bool, error);
    QFETCH(QStringList, expected);
    // The first two members of DeviceBehaviour are the calibration delay and the error flag.
    sim::DeviceModel model(kSeeds.first(), kStart, sim::DeviceBehaviour{delay_ms, error});
    model.next_cycle();
    const QList<sim::Answer> answers = model.answer("SHELL: gyro");
    QCOMPARE(texts_of(answers), expected);
    // Every sentence of the answer carries the whole delay: {3000, 3000} when calibrated, {3000}
    // for the error.
    QCOMPARE(delays_of(answers), QList<int>(expected.size(), delay_ms));
}

// Switched off, the device says so when asked and reports a gyro
// temperature of 0, which is how the program sees the EKF stop.
void TestSimulator::dead_reckoning_switch()
{
    sim::DeviceModel model(kSeeds.first(), kStart);
    model.next_cycle();
    QCOMPARE(texts_of(model.answer("MXCTL:ekfdisable")), QStringList{"$GPTXT,MXCTL,Dead Reckoning disabled"});
    QCOMPARE(texts_of(model.answer("MXCTL:ekfsettings")), QStringList{"$GPTXT,MXCTL, EKF enabled: no"});
    // The next cycle's EKF report shows the 0.0 temperature.
    QVERIFY(texts_of(model.next_cycle()).contains("$GPTXT,EKF,Temperature: 0.0:C"));

    QCOMPARE(texts_of(model.answer("MXCTL:ekfenable")), QStringList{"$GPTXT,MXCTL,Dead Reckoning enabled"});
    // Enabled again, the following cycle no longer has it.
    QVERIFY(!texts_of(model.next_cycle()).contains("$GPTXT,EKF,Temperature: 0.0:C"));
}

// Every line the program evaluates is in each report, the box never
// overflows, and now and then a sensor fails for a few seconds.
void TestSimulator::ekf_report_data()
{
    QTest::addColumn<quint32>("seed");
    for (const quint32 seed : kSeeds)
        QTest::addRow("seed %u", seed) << seed;
}

void TestSimulator::ekf_report()
{
    QFETCH(quint32, seed);
    // Each keyword must start exactly one report line; "Direction:" has no blank, so its value
    // compares whole.
    const QStringList keywords = {"Sensor Data Used: ", "Temperature: ", "Scale Factor Ticks: ", "Scale Factor Gyro: ",
                                  "Bias Gyro: ",        "Direction:",    "Sensor Failure:",     "Speed Ticks:",
                                  "Period:"};
    QHash<QString, int> failures;
    for (const Cycle &cycle : whole_trip(seed)) {
        const QStringList report = ekf_lines(cycle);
        QCOMPARE(report.value(0), QStringLiteral("Sensor Data"));
        // At most twelve lines after the "Sensor Data" header.
        QVERIFY(report.size() - 1 <= 12);
        for (const QString &keyword : keywords) {
            const QStringList found = report.filter(keyword);
            QVERIFY2(found.size() == 1 && found.first().startsWith(keyword), qPrintable(keyword));
        }
        // The text after the first ":": "Temperature: 0.0:C" gives " 0.0:C"; "Sensor Data Used:
        // ticks gyro" keeps its leading blank.
        const auto value = [&report](const QString &keyword) {
            const QString line = report.filter(keyword).value(0);
            return line.mid(line.indexOf(QLatin1Char(':')) + 1);
        };
        bool number = false;
        value("Temperature").section(QLatin1Char(':'), 0, 0).toDouble(&number);
        QVERIFY(number);
        for (const QString &calibration : {"Scale Factor Ticks", "Scale Factor Gyro", "Bias Gyro"}) {
            // The last blank-separated word must be a percentage.
            const QString percent = value(calibration).section(QLatin1Char(' '), -1);
            QVERIFY2(percent.endsWith(QLatin1Char('%')), qPrintable(percent));
            percent.chopped(1).toDouble(&number);
            QVERIFY(number);
        }
        QVERIFY(QStringList({"Forward", "Backward"}).contains(value("Direction")));
        QVERIFY(value("Period").toInt() > 0);
        const QString failure = value("Sensor Failure");
        QVERIFY2(QStringList({"-", "gyro", "wheel ticks"}).contains(failure), qPrintable(failure));
        ++failures[failure];
        // A failed sensor drops out of "Sensor Data Used": wheel ticks also show speed 0.
        if (failure == QLatin1String("wheel ticks")) {
            QCOMPARE(value("Speed Ticks"), QStringLiteral("0"));
            QCOMPARE(value("Sensor Data Used"), QStringLiteral(" gyro"));
        } else if (failure == QLatin1String("gyro")) {
            QCOMPARE(value("Sensor Data Used"), QStringLiteral(" ticks"));
        } else {
            QCOMPARE(value("Sensor Data Used"), QStringLiteral(" ticks gyro"));
        }
    }
    // Each kind of failure shows at least once per trip.
    QVERIFY2(failures.value("gyro") > 0 && failures.value("wheel ticks") > 0, qPrintable(QString::number(seed)));
    // No failure in over 80% of cycles: a trip of 600 needs more than 480.
    QVERIFY(failures.value("-") > int(sim::trip_length()) * 8 / 10);
}

// The output is the one IO field the program does not read as an input.
void TestSimulator::output_switch_shows_in_the_inputs()
{
    sim::DeviceModel model(kSeeds.first(), kStart);
    model.next_cycle();
    const QStringList inputs_off = {"0", "1", "1", "1"};
    // Fields 2, 4, 5 and 6 are the inputs; field 3 is the output.
    const auto inputs = [](const QStringList &io) { return QStringList{io[2], io[4], io[5], io[6]}; };

    model.answer("MXCTL:out_on");
    QStringList io = find(model.next_cycle(), "IO");
    QCOMPARE(io.value(3), QStringLiteral("1"));
    QCOMPARE(inputs(io), inputs_off);
    // The gpi answer shows the output in its field 3 as well.
    QCOMPARE(fields_of(model.answer("MXCTL:gpi").value(0).sentence).value(3), QStringLiteral("1"));

    model.answer("MXCTL:out_off");
    io = find(model.next_cycle(), "IO");
    QCOMPARE(io.value(3), QStringLiteral("0"));
    QCOMPARE(inputs(io), inputs_off);
    // Switched off, the output goes back to "0" in both places while the inputs stay as they were.
    QCOMPARE(fields_of(model.answer("MXCTL:gpi").value(0).sentence).value(3), QStringLiteral("0"));
}

// The modem takes a new roaming setting only a few seconds after the
// command; until then the ROAMING sentences keep the old one.
void TestSimulator::roaming_switch_shows_after_a_delay_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("settings");

    QTest::newRow("disable") << QStringList{} << "SHELL: roaming disable"
                             << QStringList{"enabled", "enabled", "disabled", "disabled"};
    QTest::newRow("enable again") << QStringList{"SHELL: roaming disable"} << "SHELL: roaming enable"
                                  << QStringList{"disabled", "disabled", "enabled", "enabled"};
    // Both parts are applied at once, and the pending disable is replaced by the enable, so the
    // setting never changes.
    QTest::newRow("the last of two commands counts")
        << QStringList{} << "SHELL: roaming disableSHELL: roaming enable"
        << QStringList{"enabled", "enabled", "enabled", "enabled"};
}

void TestSimulator::roaming_switch_shows_after_a_delay()
{
    QFETCH(QStringList, before);
    QFETCH(QString, command);
    QFETCH(QStringList, settings);
    sim::DeviceModel model(kSeeds.first(), kStart);
    // Five cycles after each earlier command let its switch take effect before the command under
    // test.
    for (const QString &earlier : before) {
        QVERIFY(model.answer(earlier).isEmpty());
        for (int i = 0; i < 5; ++i)
            model.next_cycle();
    }
    // Split as the simulator program splits a datagram; no part is answered.
    for (const QString &part : sim::split_commands(command.toLatin1()))
        QVERIFY(model.answer(part).isEmpty());
    QStringList seen;
    // Four cycles: the old setting shows in the first two, the new one from the third on.
    for (qsizetype i = 0; i < settings.size(); ++i)
        seen.append(find(model.next_cycle(), "ROAMING").value(2));
    QCOMPARE(seen, settings);
}

// The conversation the program holds to join an open network it has no
// entry for yet, then the tunnel moving onto that network.
void TestSimulator::joining_a_new_wlan_at_the_depot()
{
    // Join time 0 with the other WLAN options at their defaults; no depot flag, so the trip must
    // reach the depot itself.
    sim::DeviceModel model(kSeeds.first(), kStart, sim::DeviceBehaviour{3000, false, sim::WlanBehaviour{0}});
    // Steps the trip until a cycle reports a WLAN connection, which is when the depot's networks
    // are in range.
    while (find(model.next_cycle(), "WLANCON").isEmpty()) {
    }
    const auto payloads = [&model](const QString &command) { return program_view(model.answer(command)); };
    QVERIFY(payloads("SHELL: wlan scan wlan0").contains("02:5a:11:20:00:30 2437 -74 [ESS] Kantine offen"));
    QCOMPARE(payloads("SHELL: wlan select wlan0 0"), QStringList{"OK"});
    QCOMPARE(payloads("SHELL: wlan list wlan0"),
             (QStringList{"network id / ssid / bssid / flags", "0 Depot any [CURRENT]"}));
    // The new entry gets id 1, after the depot's 0.
    QCOMPARE(payloads("SHELL: wlan add wlan0"), QStringList{"1"});
    QCOMPARE(payloads("SHELL: wlan list wlan0").last(), QStringLiteral("1 any [DISABLED]"));
    QCOMPARE(payloads("SHELL: wlan set wlan0 1 ssid '\"Kantine offen\"'"), QStringList{"OK"});
    QCOMPARE(payloads("SHELL: wlan set wlan0 1 key_mgmt NONE"), QStringList{"OK"});
    QCOMPARE(payloads("SHELL: wlan select wlan0 1"), QStringList{"OK"});

    // Join time 0, so the status is complete at once.
    const QString status = payloads("SHELL: wlan status wlan0").value(0);
    QVERIFY2(status.contains(" ssid=Kantine offen id=1 ") && status.contains("wpa_state=COMPLETED")
                 && status.contains("ip_address=198.51.100.131"),
             qPrintable(status));
    QCOMPARE(payloads("SHELL: wlan list wlan0"), (QStringList{"network id / ssid / bssid / flags",
                                                              "0 Depot any [DISABLED]", "1 Kantine offen any [CURRENT]"}));
    // The cycle after the selection reports leaving the old network and joining the new one.
    QCOMPARE(texts_of(wlan_sentences(model.next_cycle())),
             (QStringList{"$GPTXT,WLANCON,wlan0,DISCONNECTED", "$GPTXT,WLANCON,wlan0,CONNECTED"}));
    QCOMPARE(texts_of(wlan_sentences(model.next_cycle())), QStringList{"$GPTXT,DHCPCON,wlan0,198.51.100.131"});
    model.next_cycle();
    // The tunnel shows the new network two cycles after the address.
    QCOMPARE(find(model.next_cycle(), "MIP").value(2), QStringLiteral("wlan0(Kantine offen)"));
}


// Single answers, with the options that change them. Every WLAN command
// takes the device the same moment, so answers keep the commands' order.
void TestSimulator::wlan_answers_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("expected");

    const QString no_device = "wpa_ctrl_open: No such device";
    QTest::newRow("devs") << QStringList{} << "SHELL: wlan devs" << QStringList{"wlan0"};
    QTest::newRow("devs without device") << QStringList{"no-device"} << "SHELL: wlan devs" << QStringList{"ERR"};
    QTest::newRow("status without device")
        << QStringList{"no-device"} << "SHELL: wlan status wlan0" << QStringList{no_device};
    QTest::newRow("status of an unknown device")
        << QStringList{} << "SHELL: wlan status wlan9" << QStringList{no_device};
    QTest::newRow("status away from the depot: its network out of range")
        << QStringList{} << "SHELL: wlan status wlan0" << QStringList{"wpa_state=SCANNING"};
    QTest::newRow("update") << QStringList{} << "SHELL: wlan update wlan0" << QStringList{"OK"};
    QTest::newRow("scan on the road")
        << QStringList{} << "SHELL: wlan scan wlan0"
        << QStringList{"bssid / frequency / signal level / flags / ssid",
                       "3a:1f:0c:77:20:4b 2462 -69 [WPA2-PSK-CCMP][ESS] Bob's Phone",
                       "02:77:40:00:00:01 2412 -81 [ESS] Rastplatz"};
    QTest::newRow("scan fails") << QStringList{"scan-fail"} << "SHELL: wlan scan wlan0" << QStringList{"ERR"};
    QTest::newRow("unknown WLAN command") << QStringList{} << "SHELL: wlan reboot wlan0" << QStringList{"FAIL"};
}

void TestSimulator::wlan_answers()
{
    QFETCH(QStringList, flags);
    QFETCH(QString, command);
    QFETCH(QStringList, expected);
    // The device with the row's flags; no depot flag, so only the road's networks are in range.
    WlanDevice device(flags);
    const QList<sim::Answer> answers = device.model.answer(command);
    QCOMPARE(program_view(answers), expected);
    // Every WLAN answer sentence comes 50 ms after its command.
    QCOMPARE(delays_of(answers), QList<int>(answers.size(), 50));
}

// Every row arrives whole once the continuations are appended; the program
// shows one button per network (the stronger access point of two, no WEP)
// with the key management it will configure.
void TestSimulator::wlan_scan_shows_every_kind_of_network()
{
    WlanDevice device({"depot"});
    // With the depot in range the scan lists all networks of kAllScanRows.
    const QList<QByteArray> sentences = sentences_of(device.model.answer("SHELL: wlan scan wlan0"));
    const QStringList rows = program_view(sentences);
    QCOMPARE(rows, kAllScanRows);
    QStringList kinds;
    for (const QByteArray &sentence : sentences)
        kinds.append(type_of(fields_of(sentence)));
    // Five rows are too long for one sentence and go on in a CONT.
    QCOMPARE(kinds.count("CONT"), 5);
    // The sentence before the first CONT carries the row cut off in "Depot Ga".
    QCOMPARE(text_of(sentences.at(kinds.indexOf("CONT") - 1)),
             QStringLiteral("$GPTXT,SHELL,WLAN,02:5a:11:20:00:10 2412 -71 [WPA2-PSK-CCMP][ESS] Depot Ga"));
    QCOMPARE(text_of(sentences.at(kinds.indexOf("CONT"))), QStringLiteral("$GPTXT,CONT,st"));

    // rows.mid(1) drops the header, which program_buttons would not drop.
    QCOMPARE(program_buttons(rows.mid(1)),
             (QStringList{"Depot / -52 dBm | WPA-PSK", "Depot Gast / -64 dBm | WPA-PSK",
                          "Depot Office / -78 dBm | WPA-EAP", "Kantine offen / -74 dBm | NONE",
                          "Werkstatt / -80 dBm | WPA-PSK", "Bob's Phone / -69 dBm | WPA-PSK",
                          "Rastplatz / -81 dBm | NONE"}));
}

// The entries as "list" shows them, through adding, setting, selecting and
// removing; an entry without SSID is a free one.
void TestSimulator::wlan_network_table()
{
    WlanDevice device({"depot"});
    const QString header = "network id / ssid / bssid / flags";
    QCOMPARE(device("SHELL: wlan list wlan0"), (QStringList{header, "0 Depot any [CURRENT]"}));
    QCOMPARE(device("SHELL: wlan add wlan0"), QStringList{"1"});
    QCOMPARE(device("SHELL: wlan add wlan0"), QStringList{"2"});
    QCOMPARE(device("SHELL: wlan list wlan0"),
             (QStringList{header, "0 Depot any [CURRENT]", "1 any [DISABLED]", "2 any [DISABLED]"}));
    // The SSID with an apostrophe as the program writes it, in hexadecimal.
    QCOMPARE(device("SHELL: wlan set wlan0 1 ssid 426f6227732050686f6e65"), QStringList{"OK"});
    // Two blanks stay two in the entry.
    QCOMPARE(device("SHELL: wlan set wlan0 2 ssid '\"Depot  Gast\"'"), QStringList{"OK"});
    QCOMPARE(device("SHELL: wlan list wlan0"), (QStringList{header, "0 Depot any [CURRENT]",
                                                            "1 Bob's Phone any [DISABLED]",
                                                            "2 Depot  Gast any [DISABLED]"}));
    QCOMPARE(device("SHELL: wlan set wlan0 2 ssid '\"Depot Gast\"'"), QStringList{"OK"});
    // There is no entry 7.
    QCOMPARE(device("SHELL: wlan set wlan0 7 ssid '\"Depot Gast\"'"), QStringList{"FAIL"});
    // An SSID that is neither quoted nor hexadecimal digits is refused.
    QCOMPARE(device("SHELL: wlan set wlan0 2 ssid Depot"), QStringList{"FAIL"});
    // Only known fields can be set.
    QCOMPARE(device("SHELL: wlan set wlan0 2 priority 5"), QStringList{"FAIL"});

    // Selecting an entry without its key leaves the device on no network.
    QCOMPARE(device("SHELL: wlan select wlan0 2"), QStringList{"OK"});
    // Entry 2 has no key, so nothing is current and the depot's entry is disabled.
    QCOMPARE(device("SHELL: wlan list wlan0"), (QStringList{header, "0 Depot any [DISABLED]",
                                                            "1 Bob's Phone any [DISABLED]", "2 Depot Gast any"}));
    QCOMPARE(device("SHELL: wlan remove wlan0 2"), QStringList{"OK"});
    QCOMPARE(device("SHELL: wlan remove wlan0 2"), QStringList{"FAIL"});
    // The removed entry was the selected one, so the device is on no network.
    QCOMPARE(device("SHELL: wlan status wlan0"), QStringList{"wpa_state=DISCONNECTED"});
    QCOMPARE(device("SHELL: wlan add wlan0"), QStringList{"2"});
    QCOMPARE(device("SHELL: wlan select wlan0 0"), QStringList{"OK"});
    // Entry 2 is free again: no SSID.
    QCOMPARE(device("SHELL: wlan list wlan0"), (QStringList{header, "0 Depot any [CURRENT]",
                                                            "1 Bob's Phone any [DISABLED]", "2 any [DISABLED]"}));
}

// A key or EAP credential that does not fit the entry's network is refused
// at once; the passphrase may come as its derived 256-bit key, and an SSID
// or key holding quote characters as hexadecimal digits.
void TestSimulator::wlan_keys_data()
{
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // The WPA passphrase-to-key derivation: PBKDF2 with HMAC-SHA1, the SSID as salt, 4096 rounds,
    // 32 bytes, as 64 lower-case hex digits.
    const auto derived = [](const QString &passphrase, const QString &ssid) {
        return QString::fromLatin1(
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, passphrase.toUtf8(), ssid.toUtf8(), 4096, 32)
                .toHex());
    };
    // Quoted as the program writes values: a single-quoted shell argument around a double-quoted
    // string.
    const QString gast = "'\"Depot Gast\"'";
    const QString bob_hex = "426f6227732050686f6e65";
    QTest::newRow("right passphrase") << gast << "psk" << "'\"gast-passwort\"'" << "OK";
    QTest::newRow("wrong passphrase") << gast << "psk" << "'\"gast-passwor\"'" << "FAIL";
    QTest::newRow("derived key") << gast << "psk" << derived("gast-passwort", "Depot Gast") << "OK";
    // Hex digits in capitals are accepted too.
    QTest::newRow("derived key in capitals") << gast << "psk" << derived("gast-passwort", "Depot Gast").toUpper()
                                             << "OK";
    QTest::newRow("key derived for another SSID") << gast << "psk" << derived("gast-passwort", "Depot") << "FAIL";
    // Without the quotes the passphrase is not taken as one.
    QTest::newRow("passphrase unquoted") << gast << "psk" << "gast-passwort" << "FAIL";
    QTest::newRow("apostrophe SSID in hexadecimal") << bob_hex << "psk" << "'\"bobs-key-123\"'" << "OK";
    QTest::newRow("apostrophe SSID quoted") << "'\"Bob's Phone\"'" << "psk" << "'\"bobs-key-123\"'" << "OK";
    QTest::newRow("apostrophe SSID, wrong key") << bob_hex << "psk" << "'\"bobs-key-124\"'" << "FAIL";
    QTest::newRow("key with quotes, derived")
        << "'\"Werkstatt\"'" << "psk" << derived("werk'statt\"24", "Werkstatt") << "OK";
    QTest::newRow("key with quotes, quoted") << "'\"Werkstatt\"'" << "psk" << "'\"werk'statt\"24\"'" << "OK";
    // A network the device does not know takes any passphrase of usable length.
    QTest::newRow("unknown network, any passphrase") << "'\"Nachbar\"'" << "psk" << "'\"irgendwas\"'" << "OK";
    // A four-character passphrase is refused even there.
    QTest::newRow("passphrase too short") << "'\"Nachbar\"'" << "psk" << "'\"kurz\"'" << "FAIL";
    QTest::newRow("EAP user") << "'\"Depot Office\"'" << "identity" << "'\"techniker\"'" << "OK";
    QTest::newRow("EAP wrong user") << "'\"Depot Office\"'" << "identity" << "'\"Techniker\"'" << "FAIL";
    QTest::newRow("EAP password") << "'\"Depot Office\"'" << "password" << "'\"geheim\"'" << "OK";
    QTest::newRow("EAP wrong password") << "'\"Depot Office\"'" << "password" << "'\"offen\"'" << "FAIL";
    QTest::newRow("key management") << gast << "key_mgmt" << "WPA-PSK" << "OK";
    QTest::newRow("unknown key management") << gast << "key_mgmt" << "WEP" << "FAIL";
}

void TestSimulator::wlan_keys()
{
    QFETCH(QString, ssid);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    WlanDevice device({"depot"});
    // Entry 1 is the one the row configures.
    QCOMPARE(device("SHELL: wlan add wlan0"), QStringList{"1"});
    QCOMPARE(device("SHELL: wlan set wlan0 1 ssid " + ssid), QStringList{"OK"});
    QCOMPARE(device(QStringLiteral("SHELL: wlan set wlan0 1 %1 %2").arg(field, value)), QStringList{expected});
}

// The network given on the command line is on the air with its name's UTF-8
// bytes; it takes them in hexadecimal and the key derived from them.
void TestSimulator::wlan_extra_network()
{
    // Each UTF-8 byte of "Café" as one Latin-1 character, which is how scan rows and the status
    // show the name.
    const QString bytes = QString::fromLatin1("Caf\xc3\xa9");
    WlanDevice device({}, 0, QStringLiteral("Café"), QStringLiteral("kaffee-123"));
    QVERIFY(device("SHELL: wlan scan wlan0").contains("02:5a:11:20:00:99 2472 -60 [WPA2-PSK-CCMP][ESS] " + bytes));
    // The key is derived from the name's UTF-8 bytes, not from its characters.
    const QString key = QString::fromLatin1(
        QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, "kaffee-123", "Caf\xc3\xa9", 4096, 32).toHex());
    const QString set = "SHELL: wlan set wlan0 1 ";
    QCOMPARE(device("SHELL: wlan add wlan0"), QStringList{"1"});
    // The SSID as hexadecimal digits of those bytes.
    QCOMPARE(device(set + "ssid 436166c3a9"), QStringList{"OK"});
    QCOMPARE(device(set + "key_mgmt WPA-PSK"), QStringList{"OK"});
    QCOMPARE(device(set + "psk " + key), QStringList{"OK"});
    QCOMPARE(device(set + "psk '\"kaffee-123\"'"), QStringList{"OK"});
    QCOMPARE(device("SHELL: wlan select wlan0 1"), QStringList{"OK"});
    QVERIFY(device("SHELL: wlan status wlan0").value(0).contains(" ssid=" + bytes + " id=1 "));
}

// Published test vectors of the passphrase-to-key derivation.
void TestSimulator::wlan_derived_key_data()
{
    QTest::addColumn<QString>("passphrase");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("key");

    QTest::newRow("password / IEEE") << "password" << "IEEE"
                                     << "f42c6fc52df0ebef9ebb4b90b38a5f902e83fe1b135a70e23aed762e9710a12e";
    QTest::newRow("ThisIsAPassword / ThisIsASSID")
        << "ThisIsAPassword" << "ThisIsASSID" << "0dc6e368c20ad8b091d39484626366da2481302443ee8419b473201c1b64a0b6";
}

void TestSimulator::wlan_derived_key()
{
    QFETCH(QString, passphrase);
    QFETCH(QString, ssid);
    QFETCH(QString, key);
    // derived_key gives lower-case hex, as the published vectors are written.
    QCOMPARE(sim::WlanModel::derived_key(passphrase, ssid), key);
}

// After the selection the status goes from SCANNING to ASSOCIATING and,
// once the join time is over, to COMPLETED with the address, if the entry
// holds the right credentials. The cycles report leaving the old network,
// then joining the new one and its address a second later.
void TestSimulator::wlan_join_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("completed");

    const QString set = "SHELL: wlan set wlan0 1 ";
    QTest::newRow("PSK network") << QStringList{}
                                 << QStringList{set + "ssid '\"Depot Gast\"'", set + "key_mgmt WPA-PSK",
                                                set + "psk '\"gast-passwort\"'"}
                                 << "bssid=02:5a:11:20:00:11 freq=5200 ssid=Depot Gast id=1 mode=station "
                                    "key_mgmt=WPA2-PSK wpa_state=COMPLETED ip_address=198.51.100.78";
    QTest::newRow("EAP network") << QStringList{}
                                 << QStringList{set + "ssid '\"Depot Office\"'", set + "key_mgmt WPA-EAP",
                                                set + "identity '\"techniker\"'", set + "password '\"geheim\"'"}
                                 << "bssid=02:5a:11:20:00:20 freq=2462 ssid=Depot Office id=1 mode=station "
                                    "key_mgmt=WPA2/IEEE 802.1X/EAP wpa_state=COMPLETED ip_address=198.51.100.24";
    QTest::newRow("open network") << QStringList{}
                                  << QStringList{set + "ssid '\"Kantine offen\"'", set + "key_mgmt NONE"}
                                  << "bssid=02:5a:11:20:00:30 freq=2437 ssid=Kantine offen id=1 mode=station "
                                     "key_mgmt=NONE wpa_state=COMPLETED ip_address=198.51.100.131";
    QTest::newRow("PSK network without its key")
        << QStringList{} << QStringList{set + "ssid '\"Depot Gast\"'", set + "key_mgmt WPA-PSK"} << QString();
    QTest::newRow("PSK network as open one")
        << QStringList{} << QStringList{set + "ssid '\"Depot Gast\"'", set + "key_mgmt NONE"} << QString();
    QTest::newRow("WEP network") << QStringList{} << QStringList{set + "ssid '\"Lager alt\"'", set + "key_mgmt NONE"}
                                 << QString();
    QTest::newRow("joins never complete")
        << QStringList{"never-join"} << QStringList{set + "ssid '\"Kantine offen\"'", set + "key_mgmt NONE"}
        << QString();
}

void TestSimulator::wlan_join()
{
    QFETCH(QStringList, flags);
    QFETCH(QStringList, setup);
    QFETCH(QString, completed);
    constexpr int kJoinMs = 4000;
    // The depot's networks are always in range; the row's flags come on top.
    WlanDevice device(flags + QStringList{"depot"}, kJoinMs);
    // Only rows without flags start joined to the depot network.
    const bool on_depot = flags.isEmpty();
    // The depot network, joined as the device started.
    QCOMPARE(device("SHELL: wlan status wlan0").value(0).contains("ssid=Depot id=0"), on_depot);
    QCOMPARE(device("SHELL: wlan add wlan0"), QStringList{"1"});
    for (const QString &command : setup)
        QCOMPARE(device(command), QStringList{"OK"});
    QCOMPARE(device("SHELL: wlan select wlan0 1"), QStringList{"OK"});

    const auto status_at = [&device](qint64 ms) {
        device.now_ms = ms;
        return device("SHELL: wlan status wlan0").value(0);
    };
    // Right after the selection the device scans.
    QCOMPARE(status_at(0), QStringLiteral("wpa_state=SCANNING"));
    // On the depot, the first cycle reports leaving it.
    QCOMPARE(texts_of(wlan_sentences(device.model.next_cycle())),
             on_depot ? QStringList{"$GPTXT,WLANCON,wlan0,DISCONNECTED"} : QStringList{});
    // SCANNING until half the join time, 1999 ms here; ASSOCIATING from 2000 to 3999 ms.
    QCOMPARE(status_at(kJoinMs / 2 - 1), QStringLiteral("wpa_state=SCANNING"));
    QCOMPARE(status_at(kJoinMs / 2), QStringLiteral("wpa_state=ASSOCIATING"));
    QCOMPARE(status_at(kJoinMs - 1), QStringLiteral("wpa_state=ASSOCIATING"));
    QVERIFY(wlan_sentences(device.model.next_cycle()).isEmpty());
    if (completed.isEmpty()) {
        // It keeps trying.
        for (qint64 ms = kJoinMs; ms < 4 * kJoinMs; ms += kJoinMs / 4)
            QVERIFY(status_at(ms).startsWith("wpa_state="));
        // At 16001 ms scanning again and at 19999 ms associating: the attempt repeats with the
        // same pattern.
        QCOMPARE(status_at(4 * kJoinMs + 1), QStringLiteral("wpa_state=SCANNING"));
        QCOMPARE(status_at(5 * kJoinMs - 1), QStringLiteral("wpa_state=ASSOCIATING"));
        for (int i = 0; i < 5; ++i)
            QVERIFY(wlan_sentences(device.model.next_cycle()).isEmpty());
        // No entry becomes current while the join fails.
        QVERIFY(!device("SHELL: wlan list wlan0").join('|').contains("CURRENT"));
        return;
    }
    // Complete exactly at the join time, 4000 ms.
    QCOMPARE(status_at(kJoinMs), completed);
    // The SSID cut from the status makes the expected list line, such as "1 Depot Gast any
    // [CURRENT]".
    QCOMPARE(device("SHELL: wlan list wlan0").last(), completed.section(" ssid=", 1).section(" id=", 0, 0)
                                                          .prepend("1 ").append(" any [CURRENT]"));
    // CONNECTED in the next cycle, the address in the one after, then nothing more.
    QCOMPARE(texts_of(wlan_sentences(device.model.next_cycle())), QStringList{"$GPTXT,WLANCON,wlan0,CONNECTED"});
    QCOMPARE(texts_of(wlan_sentences(device.model.next_cycle())),
             QStringList{"$GPTXT,DHCPCON,wlan0," + completed.section("ip_address=", 1)});
    QVERIFY(wlan_sentences(device.model.next_cycle()).isEmpty());
    // Selecting it again keeps the connection.
    QCOMPARE(device("SHELL: wlan select wlan0 1"), QStringList{"OK"});
    // A second selection of the joined entry keeps it complete.
    QCOMPARE(status_at(kJoinMs + 1), completed);
}

// --- The simulator program on loopback, as the program sees it -------------

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kCycleTimeoutMs = 10000;
// The program listens here, the simulator at kDeviceAddress; both are loopback.
const QHostAddress kProgramAddress(QStringLiteral("127.0.0.1"));
const QHostAddress kDeviceAddress(QStringLiteral("127.0.0.2"));

// The program's end of one channel: where it receives sentences and how it
// sends commands (over TCP in TCP mode, else as datagrams to the device).
class ProgramSide
{
public:
    explicit ProgramSide(const QString &channel) : channel_(channel)
    {
        // A free UDP port for the program to receive the device's sentences on.
        udp_.bind(kProgramAddress, 0);
        // Listens only to learn a free TCP port at the device address; the server closes when the
        // constructor ends, leaving the port for the simulator.
        QTcpServer probe;
        probe.listen(kDeviceAddress, 0);
        tcp_port_ = probe.serverPort();
    }
    ~ProgramSide()
    {
        if (pty_ >= 0)
            ::close(pty_);
    }

    QStringList simulator_arguments() const
    {
        // The program's UDP port and the free TCP port, passed as SimulatorProcess passes them.
        return {"--channel", channel_, "--udp-port", QString::number(udp_.localPort()), "--tcp-port",
                QString::number(tcp_port_), "--rate", "50", "--cycles", "400", "--seed", "11"};
    }

    bool attach(const QString &pty_path)
    {
        if (channel_ == QLatin1String("tcp")) {
            // In TCP mode the program connects to the port the simulator listens on.
            tcp_.connectToHost(kDeviceAddress, tcp_port_);
            return tcp_.waitForConnected(kStartTimeoutMs);
        }
        if (channel_ == QLatin1String("serial")) {
            // The pty the simulator printed, read-only and non-blocking so received() can drain it
            // without waiting; O_NOCTTY keeps it from becoming this process's controlling
            // terminal.
            pty_ = ::open(QFile::encodeName(pty_path).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
            return pty_ >= 0;
        }
        // UDP needs nothing beyond the bound socket.
        return true;
    }

    // Everything received so far.
    QByteArray received()
    {
        // The whole stream since attaching is kept, so offsets taken earlier stay valid.
        if (channel_ == QLatin1String("udp")) {
            while (udp_.hasPendingDatagrams())
                received_ += udp_.receiveDatagram().data();
        } else if (channel_ == QLatin1String("tcp")) {
            received_ += tcp_.readAll();
        } else {
            char chunk[4096];
            ssize_t count = 0;
            // Reads until nothing is left; with O_NONBLOCK an empty pty returns -1 instead of
            // blocking.
            while ((count = ::read(pty_, chunk, sizeof chunk)) > 0)
                received_.append(chunk, count);
        }
        return received_;
    }

    void send_command(const QByteArray &command)
    {
        if (channel_ == QLatin1String("tcp"))
            tcp_.write(command);
        else
            udp_.writeDatagram(command, kDeviceAddress, udp_.localPort());
    }

private:
    QString channel_;
    QUdpSocket udp_;
    QTcpSocket tcp_;
    quint16 tcp_port_ = 0;
    // -1 until a serial channel is attached; the destructor closes it only then.
    int pty_ = -1;
    QByteArray received_;
};

// One whole cycle from its first sentence to the end-of-cycle marker.
QList<QByteArray> first_whole_cycle(const QByteArray &stream)
{
    // A cycle starts with MGSTA, so a stream that begins mid-cycle skips to the next whole one.
    const qsizetype start = stream.indexOf("$GPTXT,MGSTA,");
    const qsizetype marker = stream.indexOf("$GPTXT,MGSMIA,", start);
    const qsizetype end = stream.indexOf("\r\n", marker);
    // Any of the three missing means no whole cycle yet; the caller waits and tries again.
    if (start < 0 || marker < 0 || end < 0)
        return {};
    // Up to the marker's line end, split at "\n"; trimmed() drops each line's "\r".
    QList<QByteArray> lines = stream.mid(start, end - start).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    return lines;
}

bool checksum_ok(const QByteArray &line)
{
    const qsizetype star = line.lastIndexOf('*');
    // Compares the digits after the last "*" with the checksum of the body between "$" and "*", in
    // capitals and padded: a sum of 3 must read "03".
    return line.startsWith('$') && star > 0
           && line.mid(star + 1) == QByteArray::number(sim::checksum(line.mid(1, star - 1)), 16)
                                        .toUpper()
                                        .rightJustified(2, '0');
}

// The simulator program started for one channel, with the program's end
// attached once it is ready.
class SimulatorRun
{
public:
    SimulatorRun(const QString &channel, const QStringList &extra_arguments) : program(channel)
    {
        // Starts at once; attached() must succeed before program is used.
        process_.start(QStringLiteral(VANTABOX_SIM), program.simulator_arguments() + extra_arguments);
    }
    ~SimulatorRun()
    {
        process_.terminate();
        process_.waitForFinished(kStartTimeoutMs);
    }

    bool attached()
    {
        // The simulator prints READY once its channel is open.
        if (!QTest::qWaitFor([this] { return printed("READY"); }, kStartTimeoutMs))
            return false;
        static const QRegularExpression pty_line(QStringLiteral("^PTY (\\S+)$"), QRegularExpression::MultilineOption);
        // The PTY path is printed only in serial mode; for UDP and TCP the capture is empty and
        // attach() ignores it.
        return program.attach(pty_line.match(QString::fromLocal8Bit(output_)).captured(1));
    }

    bool printed(const QByteArray &line)
    {
        // readAllStandardOutput drains the pipe, so the output gathers here across calls.
        output_ += process_.readAllStandardOutput();
        return output_.contains(line + '\n');
    }

    ProgramSide program;

private:
    QProcess process_;
    QByteArray output_;
};

// Where the given sentences follow one another in the stream, each after
// the one before (other sentences may come between); -1 when one is missing.
qsizetype in_order(const QByteArray &stream, const QList<QByteArray> &sentences, qsizetype from = 0)
{
    // Each search starts after the sentence before it, so a sentence listed twice must occur
    // twice: for {A, B} in "A x B", the offset after B.
    qsizetype at = from;
    for (const QByteArray &sentence : sentences) {
        at = stream.indexOf(sentence, at);
        if (at < 0)
            return -1;
        at += sentence.size();
    }
    return at;
}

QByteArray control_text(const QString &text)
{
    // The device's MXCTL text answer as framed bytes, to search the raw stream for.
    return sim::gptxt(QStringLiteral("MXCTL"), {text});
}

QByteArray gyro_text(const QString &text)
{
    return sim::gptxt(QStringLiteral("SHELL"), {QStringLiteral("GYRO"), text});
}

// The program's decoder over what the simulator sent, line by line as the
// lines arrive: which row read each and what it changed.
class DecodedStream
{
public:
    struct Line
    {
        // Compared with the stream size taken before a command, to pick lines that came after it.
        qsizetype at;  // where it starts in the stream
        QByteArray text;
        QString row;   // empty: no row read it
        Changes changes;
        QStringList reply;
    };

    DecodedStream()
    {
        // Records which row read the line; take() clears it before each decode.
        decoder_.table().set_trace([this](const QString &row, const QStringList &) { row_ = row; });
    }

    // Decodes the whole lines of the stream not decoded yet.
    const std::vector<Line> &take(const QByteArray &stream)
    {
        // Only complete lines: a line still arriving waits for the next call, and each line is
        // decoded once, in stream order.
        for (qsizetype end = stream.indexOf('\n', next_); end >= 0; end = stream.indexOf('\n', next_)) {
            const QByteArray text = stream.mid(next_, end - next_).trimmed();
            row_.clear();
            const Decoded decoded = decoder_.decode_line(QString::fromLatin1(text));
            lines_.push_back({next_, text, row_, decoded.changes, decoded.reply});
            next_ = end + 1;
        }
        return lines_;
    }

    // The decoder's state after every line taken so far.
    const DeviceState &state() const { return decoder_.state(); }

private:
    DeviceDecoder decoder_;
    QString row_;
    std::vector<Line> lines_;
    qsizetype next_ = 0;
};

// The line the decoder reads an answer of this kind from: its row and what
// it changes. None for the kinds that come as no answer of their own.
std::optional<std::pair<QString, Change>> answer_line(CommandAnswer answer)
{
    switch (answer) {
    case CommandAnswer::ControlText: return std::pair{QStringLiteral("$GPTXT,MXCTL"), Change::DrAnswer};
    case CommandAnswer::InputStates: return std::pair{QStringLiteral("$GPTXT,MXCTL"), Change::Inputs};
    case CommandAnswer::WlanText: return std::pair{QStringLiteral("$GPTXT,SHELL,WLAN"), Change::WlanAnswer};
    case CommandAnswer::GyroText: return std::pair{QStringLiteral("$GPTXT,SHELL,GYRO"), Change::GyroAnswer};
    case CommandAnswer::OrientationText:
        return std::pair{QStringLiteral("$GPTXT,SHELL,orientation"), Change::Orientation};
    // These kinds bring no answer line: None confirms nothing, RoamingStatus shows only in the
    // ROAMING status sentences, and AsTyped is resolved to the parsed command's kind first.
    case CommandAnswer::None:
    case CommandAnswer::RoamingStatus:
    case CommandAnswer::AsTyped:
        break;
    }
    return std::nullopt;
}

bool is_answer(const DecodedStream::Line &line)
{
    // A line counts as an answer when its row and one of its change bits match any kind, so an
    // MXCTL line counts on a text answer or on input states.
    for (const CommandAnswer kind : {CommandAnswer::ControlText, CommandAnswer::InputStates, CommandAnswer::WlanText,
                                     CommandAnswer::GyroText, CommandAnswer::OrientationText}) {
        if (line.row == answer_line(kind)->first && (line.changes & answer_line(kind)->second))
            return true;
    }
    return false;
}

// The first answer the device sent from the given place in the stream on.
const DecodedStream::Line *first_answer(const std::vector<DecodedStream::Line> &lines, qsizetype from)
{
    // Lines are in stream order, so this is the earliest answer at or after the offset.
    for (const DecodedStream::Line &line : lines) {
        if (line.at >= from && is_answer(line))
            return &line;
    }
    return nullptr;
}

} // namespace

void TestSimulator::program_receives_cycles_and_sends_commands_data()
{
    QTest::addColumn<QString>("channel");
    // One row per channel.
    QTest::newRow("udp") << "udp";
    QTest::newRow("tcp") << "tcp";
    QTest::newRow("serial") << "serial";
}

void TestSimulator::program_receives_cycles_and_sends_commands()
{
    QFETCH(QString, channel);
    // Made before the simulator starts, as its ports go into the simulator's arguments.
    ProgramSide program(channel);
    QProcess simulator;
    simulator.start(QStringLiteral(VANTABOX_SIM), program.simulator_arguments());
    QByteArray output;
    // Output gathers across calls, as readAllStandardOutput drains it.
    const auto printed = [&](const QByteArray &line) {
        output += simulator.readAllStandardOutput();
        return output.contains(line + '\n');
    };
    QTRY_VERIFY_WITH_TIMEOUT(printed("READY"), kStartTimeoutMs);
    static const QRegularExpression pty_line(QStringLiteral("^PTY (\\S+)$"), QRegularExpression::MultilineOption);
    // The PTY path, empty for UDP and TCP, where attach() does not use it.
    QVERIFY(program.attach(pty_line.match(QString::fromLocal8Bit(output)).captured(1)));

    QTRY_VERIFY_WITH_TIMEOUT(!first_whole_cycle(program.received()).isEmpty(), kCycleTimeoutMs);
    const QList<QByteArray> cycle = first_whole_cycle(program.received());
    // A whole cycle has the eight status sentences, EKF, GGA, VTG and the marker, twelve at least.
    QVERIFY(cycle.size() > 10);
    for (const QByteArray &line : cycle)
        QVERIFY2(checksum_ok(line), line.constData());

    // Two commands in one write; the simulator must split them.
    program.send_command("MXCTL:gpiSHELL: wlan devs");
    // The simulator prints one CMD line for each command it split out.
    QTRY_VERIFY_WITH_TIMEOUT(printed("CMD MXCTL:gpi") && printed("CMD SHELL: wlan devs"), kCycleTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(program.received().contains("$GPTXT,SHELL,WLAN,wlan0*0D\r\n")
                                 && program.received().contains("$GPTXT,MXCTL,1,"),
                             kCycleTimeoutMs);

    // Stopped here so the test checks that it exits.
    simulator.terminate();
    QVERIFY(simulator.waitForFinished(kStartTimeoutMs));
}

// Over UDP the program switches dead reckoning with all its commands at
// once, one datagram each; over TCP two commands may reach the device in
// one piece. Every command gets its answer, in the order sent.
void TestSimulator::dead_reckoning_commands_are_each_answered_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("udp: switched on") << "udp"
                                      << QList<QByteArray>{"MXCTL:ekfenable", "MXCTL:ekfon", "MXCTL:gps_save"}
                                      << QStringList{"Dead Reckoning enabled", "EKF status message enabled.",
                                                     "GPS configuration saved"};
    QTest::newRow("udp: switched off") << "udp" << QList<QByteArray>{"MXCTL:ekfdisable", "MXCTL:gps_save"}
                                       << QStringList{"Dead Reckoning disabled", "GPS configuration saved"};
    QTest::newRow("tcp: run together") << "tcp" << QList<QByteArray>{"MXCTL:ekfonMXCTL:gps_save"}
                                       << QStringList{"EKF status message enabled.", "GPS configuration saved"};
    QTest::newRow("tcp: one by one") << "tcp" << QList<QByteArray>{"MXCTL:ekfdisable", "MXCTL:gps_save"}
                                     << QStringList{"Dead Reckoning disabled", "GPS configuration saved"};
}

void TestSimulator::dead_reckoning_commands_are_each_answered()
{
    QFETCH(QString, channel);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, answers);
    SimulatorRun run(channel, {});
    QVERIFY(run.attached());
    QTRY_VERIFY_WITH_TIMEOUT(!first_whole_cycle(run.program.received()).isEmpty(), kCycleTimeoutMs);

    // Only answers after this offset count.
    const qsizetype before = run.program.received().size();
    for (const QByteArray &write : writes)
        run.program.send_command(write);
    QList<QByteArray> expected;
    for (const QString &answer : answers)
        expected.append(control_text(answer));
    // All answers, in the order of the commands.
    QTRY_VERIFY_WITH_TIMEOUT(in_order(run.program.received(), expected, before) >= 0, kCycleTimeoutMs);
}

// Every command of the program's table, sent to the simulator in table
// order, is answered as its row says: the first answer after it is of the
// kind named, read by the program's decoder (a WLAN command understood,
// not refused); a command the device does not confirm is answered by
// nothing before the next one's answer, and the roaming switch only by the
// status sentences that show it.
void TestSimulator::every_command_is_answered_as_its_row_says()
{
    // A shorter calibration delay keeps the run quick.
    SimulatorRun run(QStringLiteral("udp"), {"--gyro-delay-ms", "100"});
    QVERIFY(run.attached());
    DecodedStream stream;
    QTRY_VERIFY_WITH_TIMEOUT(!first_whole_cycle(run.program.received()).isEmpty(), kCycleTimeoutMs);

    // Table order matters, as sample_command relies on it.
    for (const DeviceCommandRow &row : kDeviceCommands) {
        const QString command = sample_command(row.command);
        // An empty sample means sample_command has no case for the row.
        QVERIFY2(!command.isEmpty(), row.text.data());
        CommandAnswer kind = row.answered_by;
        // The command parsed from the sent text decides which answer to expect.
        if (kind == CommandAnswer::AsTyped) {
            const std::optional<ParsedCommand> typed = parse_device_command(command);
            QVERIFY2(typed, qPrintable(command));
            kind = command_row(typed->command).answered_by;
        }
        // The answer must come after this offset.
        const qsizetype before = run.program.received().size();
        // Decodes everything so far, so the decoder's state shows the old roaming setting before
        // the command is sent.
        stream.take(run.program.received());
        run.program.send_command(command.toLatin1());
        // The stream's own list, not a copy: an answer found in it is read
        // after the call.
        const auto lines = [&]() -> const std::vector<DecodedStream::Line> & {
            return stream.take(run.program.received());
        };

        if (const auto expected = answer_line(kind)) {
            // QTRY evaluates the condition again on each try, so lines() decodes what has arrived
            // since.
            QTRY_VERIFY2_WITH_TIMEOUT(first_answer(lines(), before), qPrintable(command), kCycleTimeoutMs);
            const DecodedStream::Line &answer = *first_answer(lines(), before);
            QCOMPARE(answer.row, expected->first);
            QVERIFY2(answer.changes & expected->second, answer.text.constData());
            if (kind == CommandAnswer::WlanText) {
                // A WLAN answer must not be a refusal or a missing device.
                QVERIFY2(!answer.reply.value(0).contains("FAIL") && !answer.reply.value(0).contains("No such device"),
                         qPrintable(command + " | " + answer.reply.value(0)));
            }
        } else if (kind == CommandAnswer::None) {
            // Answered by nothing: the input states asked for next come first,
            // and they show the output switched.
            run.program.send_command(sample_command(DeviceCommand::Inputs).toLatin1());
            QTRY_VERIFY2_WITH_TIMEOUT(first_answer(lines(), before), qPrintable(command), kCycleTimeoutMs);
            const DecodedStream::Line &answer = *first_answer(lines(), before);
            QCOMPARE(answer.row, answer_line(CommandAnswer::InputStates)->first);
            QVERIFY2(answer.changes & answer_line(CommandAnswer::InputStates)->second, answer.text.constData());
            QCOMPARE(fields_of(answer.text).value(3), row.command == DeviceCommand::OutputOn ? "1" : "0");
        } else {
            QCOMPARE(kind, CommandAnswer::RoamingStatus);
            // The setting the roaming command asks for.
            const auto wanted = row.command == DeviceCommand::RoamingEnable ? NetworkState::RoamingSetting::On
                                                                            : NetworkState::RoamingSetting::Off;
            // Not yet in place, so the wait below shows the command's effect.
            QVERIFY(stream.state().network.roaming_setting != wanted);
            // The comma operator decodes new lines first, then reads the state.
            QTRY_VERIFY2_WITH_TIMEOUT((lines(), stream.state().network.roaming_setting == wanted), qPrintable(command),
                                      kCycleTimeoutMs);
            // Roaming commands bring no answer line of their own.
            QVERIFY2(!first_answer(lines(), before), qPrintable(command));
        }
        // The whole answer is in once a cycle has ended after it.
        const qsizetype answered = run.program.received().size();
        QTRY_VERIFY_WITH_TIMEOUT(run.program.received().indexOf("$GPTXT,MGSMIA,", answered) >= 0, kCycleTimeoutMs);
    }
}

// The calibration answers only after its time: the position, then the saved
// configuration; or the error and nothing saved.
void TestSimulator::gyro_answer_comes_after_the_delay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<QByteArray>("never");

    QTest::newRow("calibrated") << QStringList{"--gyro-delay-ms", "400"}
                                << QList<QByteArray>{gyro_text("calibrated position: 2"),
                                                     gyro_text("GPS configuration saved")}
                                << QByteArray("calibration error");
    QTest::newRow("calibration error") << QStringList{"--gyro-delay-ms", "400", "--gyro-error"}
                                       << QList<QByteArray>{gyro_text("calibration error: device not at rest")}
                                       << QByteArray("GPS configuration saved");
}

void TestSimulator::gyro_answer_comes_after_the_delay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(QByteArray, never);
    // Must match the "400" given in the rows' arguments.
    constexpr qint64 kDelayMs = 400;
    SimulatorRun run(QStringLiteral("udp"), arguments);
    QVERIFY(run.attached());
    QTRY_VERIFY_WITH_TIMEOUT(!first_whole_cycle(run.program.received()).isEmpty(), kCycleTimeoutMs);

    const qsizetype before = run.program.received().size();
    // Started before sending, so the elapsed time includes the whole calibration.
    QElapsedTimer since_sent;
    since_sent.start();
    run.program.send_command("SHELL: gyro");
    QTRY_VERIFY_WITH_TIMEOUT(in_order(run.program.received(), expected, before) >= 0, kCycleTimeoutMs);
    QVERIFY(since_sent.elapsed() >= kDelayMs);
    // A few more cycles: nothing else follows.
    const qsizetype answered = run.program.received().size();
    // Three more cycle ends: time for any stray sentence to show.
    QTRY_VERIFY_WITH_TIMEOUT(run.program.received().mid(answered).count("$GPTXT,MGSMIA,") >= 3, kCycleTimeoutMs);
    const QByteArray after = run.program.received().mid(before);
    QVERIFY(!after.contains(never));
    // Exactly the expected gyro sentences after the command, none repeated.
    QCOMPARE(after.count("$GPTXT,SHELL,GYRO,"), expected.size());
}


namespace {

// The whole lines of a stream from the given offset on.
QList<QByteArray> lines_from(const QByteArray &stream, qsizetype from)
{
    QList<QByteArray> lines = stream.mid(from).split('\n');
    // Split leaves after the last "\n" either an empty part or a line still arriving, as in
    // "a\nb\npart", which gives a and b; the lines keep their "\r".
    lines.removeLast(); // not yet complete, or empty
    return lines;
}

} // namespace

// The WLAN conversation the program holds, on each channel and with the
// options that change it: each command gets its answer (scan rows continued
// in "CONT" sentences right after their row), and a selected network with
// the right key is joined, which the cycles report.
void TestSimulator::wlan_conversation_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("answers"); // per command, its payloads joined by "\n"
    QTest::addColumn<QString>("joined");      // the status once joined; empty: not waited for

    const QString set = "SHELL: wlan set wlan0 1 ";
    // The wrong key is refused first, then the right one is set.
    const QStringList joining = {"SHELL: wlan devs",
                                 "SHELL: wlan update wlan0",
                                 "SHELL: wlan scan wlan0",
                                 "SHELL: wlan add wlan0",
                                 set + "ssid 426f6227732050686f6e65",
                                 set + "key_mgmt WPA-PSK",
                                 set + "psk '\"bobs-key-124\"'",
                                 set + "psk '\"bobs-key-123\"'",
                                 "SHELL: wlan select wlan0 1"};
    // Per command, in order; the scan's rows joined by "\n".
    const QStringList answers = {"wlan0", "OK", kAllScanRows.join('\n'), "1", "OK", "OK", "FAIL", "OK", "OK"};
    const QString joined = "bssid=3a:1f:0c:77:20:4b freq=2462 ssid=Bob's Phone id=1 mode=station key_mgmt=WPA2-PSK "
                           "wpa_state=COMPLETED ip_address=203.0.113.5";
    // Depot in range and joins taking 300 ms.
    const QStringList depot = {"--wlan-depot-in-range", "--wlan-join-ms", "300"};
    // The same conversation on each channel.
    for (const QString channel : {"udp", "tcp", "serial"})
        QTest::newRow(qPrintable(channel)) << channel << depot << joining << answers << joined;
    // The status comes first although the device name is ready sooner.
    QTest::newRow("tcp: two commands run together")
        << "tcp" << depot << QStringList{"SHELL: wlan status wlan0SHELL: wlan devs"}
        << QStringList{"bssid=02:5a:11:20:00:01 freq=2437 ssid=Depot id=0 mode=station key_mgmt=WPA2-PSK "
                       "wpa_state=COMPLETED ip_address=198.51.100.23\nwlan0"}
        << QString();
    // Without the depot flag; these answers come from a device without WLAN.
    QTest::newRow("no WLAN device") << "udp" << QStringList{"--wlan-no-device"}
                                    << QStringList{"SHELL: wlan devs", "SHELL: wlan status wlan0"}
                                    << QStringList{"ERR", "wpa_ctrl_open: No such device"} << QString();
    QTest::newRow("scan fails") << "udp" << QStringList{"--wlan-scan-fail"}
                                << QStringList{"SHELL: wlan devs", "SHELL: wlan update wlan0", "SHELL: wlan scan wlan0"}
                                << QStringList{"wlan0", "OK", "ERR"} << QString();
    QTest::newRow("joins never complete")
        << "udp" << depot + QStringList{"--wlan-never-join"}
        << QStringList{"SHELL: wlan add wlan0", set + "ssid '\"Kantine offen\"'", set + "key_mgmt NONE",
                       "SHELL: wlan select wlan0 1"}
        << QStringList{"1", "OK", "OK", "OK"} << QString();
}

void TestSimulator::wlan_conversation()
{
    QFETCH(QString, channel);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, commands);
    QFETCH(QStringList, answers);
    QFETCH(QString, joined);
    SimulatorRun run(channel, arguments);
    QVERIFY(run.attached());
    QTRY_VERIFY_WITH_TIMEOUT(!first_whole_cycle(run.program.received()).isEmpty(), kCycleTimeoutMs);

    // Encoded as UTF-8, so non-ASCII names reach the device as bytes.
    const auto ask = [&run](const QString &command, qsizetype count = 1) {
        const qsizetype before = run.program.received().size();
        run.program.send_command(command.toUtf8());
        // All of an answer is there once a cycle has ended after it.
        QStringList payloads;
        // Waits for count payloads with the marker as the last complete line; on time-out the
        // empty list makes the caller's comparison fail.
        const bool answered = QTest::qWaitFor(
            [&] {
                const QList<QByteArray> lines = lines_from(run.program.received(), before);
                payloads = program_view(lines);
                // && stops at the count first: with count 1 or more, lines can only be read here
                // once it holds at least one line.
                return payloads.size() >= count && lines.last().startsWith("$GPTXT,MGSMIA,");
            },
            kCycleTimeoutMs);
        return answered ? payloads : QStringList{};
    };
    const qsizetype start = run.program.received().size();
    for (qsizetype i = 0; i < commands.size(); ++i) {
        // The number of payloads the command must bring.
        const QStringList expected = answers.at(i).split('\n');
        QCOMPARE(ask(commands.at(i), expected.size()), expected);
    }

    // A continuation follows its row at once.
    const QList<QByteArray> lines = lines_from(run.program.received(), start);
    // Checks every CONT since the first command: the line before it is a WLAN row or another CONT.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines.at(i).startsWith("$GPTXT,CONT,")) {
            QVERIFY2(lines.at(i - 1).startsWith("$GPTXT,SHELL,WLAN,") || lines.at(i - 1).startsWith("$GPTXT,CONT,"),
                     lines.at(i).constData());
        }
    }
    // CONT appears only in conversations that scan with the depot in range.
    QCOMPARE(run.program.received().mid(start).contains("$GPTXT,CONT,"), answers.contains(kAllScanRows.join('\n')));

    const qsizetype selected = run.program.received().size();
    if (arguments.contains("--wlan-never-join")) {
        // Twenty cycles pass without the device ever reporting a connection.
        QTRY_VERIFY_WITH_TIMEOUT(run.program.received().mid(selected).count("$GPTXT,MGSMIA,") >= 20, kCycleTimeoutMs);
        QVERIFY(!run.program.received().contains("$GPTXT,WLANCON,wlan0,CONNECTED"));
        QVERIFY(ask("SHELL: wlan status wlan0").value(0).startsWith("wpa_state="));
    }
    if (joined.isEmpty())
        return;
    QString status;
    // Each ask waits for a cycle end, so up to a hundred cycles are given to the join.
    for (int tries = 0; tries < 100 && status != joined; ++tries)
        status = ask("SHELL: wlan status wlan0").value(0);
    QCOMPARE(status, joined);
    // Leaving the depot network, joining the new one and getting its address must appear in this
    // order after the conversation began.
    QTRY_VERIFY_WITH_TIMEOUT(in_order(run.program.received(),
                                      {sim::gptxt("WLANCON", {"wlan0", "DISCONNECTED"}),
                                       sim::gptxt("WLANCON", {"wlan0", "CONNECTED"}),
                                       sim::gptxt("DHCPCON", {"wlan0", "203.0.113.5"})},
                                      start)
                                 >= 0,
                             kCycleTimeoutMs);
}

// Runs without a GUI application; the tests need only the event loop.
QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
