/*
 * Drives DemoSwitch through the user's switches and the timer's ticks, with no window. steps turns
 * the DemoEffects each event returns into text lines, in the order the window applies them. A row
 * then compares the effects of its last event with a list, and afterwards checks the demo and
 * logging states. Demo bundles a temporary folder, the ConfigValues the switch reads and the
 * switch over kReceiveLogName in that folder. Its write and remove change the log between events,
 * so a test can make a pass fail or work again while the demo loops.
 */
#include "files/config_values.h"
#include "link/demo_switch.h"
#include "link/receive_log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Demo mode and the receive log without a window: what the user's switches
// and the ticks lead to, step by step in the order the window carries them
// out. The log is a file of this test's own; how it is cut into cycles is
// tested in tst_demo_playback.

namespace {

// Far above any log written here, so no row is capped unless it passes its own limit.
const qint64 kNoLimit = 100000000;
// Three cycles, so a fourth tick after "on" runs past the end and starts over.
const QByteArray kThreeCycles = "A***end of data***B***end of data***C***end of data***";
// Up to the middle of the third cycle.
const qint64 kInsideThird = QByteArray("A***end of data***B***end of data***C").size();

const QString kCannotOpen = QStringLiteral("Fehler: Log-Datei konnte nicht geöffnet werden \n Demo wird nicht ausgeführt");
const QString kCannotOpenLine = QStringLiteral("debug: Fehler: Demo Modus kann nicht ausgeführt werden");

// Every demo pass begins so, whether it goes on to play or fails.
const QStringList kPassBegins = {"restart traffic", "label: * Demo Modus *",
                                 "debug: Demo Modus: Daten kommen aus der Log Datei"};
// The 20 of "start timer" is the demo_rate that Demo sets.
const QStringList kFirstCyclePlays = {"close channel", "begin pass", "play: A", "start timer: 20"};
// The same failure is a waiting box when the user switched the demo on and a notice when a tick
// found it.
const QStringList kMissingFromUser = kPassBegins + QStringList{kCannotOpenLine, "box: " + kCannotOpen};
const QStringList kMissingFromTimer = kPassBegins + QStringList{kCannotOpenLine, "notice: " + kCannotOpen};
// Switching off unchecks nothing: it stops the timer, clears the label and display, and closes and
// reopens the live channel.
const QStringList kSwitchedOff = {"restart traffic", "stop timer",     "label: ",
                                  "reset display",   "close channel", "reopen channel"};

// The effects in the order the window applies them, a line each.
QStringList steps(const DemoEffects &e)
{
    // The order is fixed here, not by DemoEffects, so lists compare equal only if the same effects
    // are set; unset optional fields leave no line.
    QStringList out;
    if (e.restart_traffic)
        out << "restart traffic";
    if (e.stop_timer)
        out << "stop timer";
    if (e.label)
        out << "label: " + *e.label;
    for (const QString &line : e.debug)
        out << "debug: " + line;
    if (e.message)
        out << (e.message->wait ? "box: " : "notice: ") + e.message->title + ": " + e.message->text;
    if (e.uncheck_demo)
        out << "uncheck demo";
    if (e.uncheck_logging)
        out << "uncheck logging";
    if (e.logging)
        out << (*e.logging ? "logging: on" : "logging: off");
    if (e.reset_display)
        out << "reset display";
    if (e.close_channel)
        out << "close channel";
    if (e.reopen_channel)
        out << "reopen channel";
    if (e.begin_pass)
        out << "begin pass";
    if (e.play)
        out << "play: " + *e.play;
    if (e.start_timer)
        out << QStringLiteral("start timer: %1").arg(*e.start_timer);
    return out;
}

// A demo switch over a log in a folder of its own.
struct Demo
{
    QTemporaryDir dir;
    ConfigValues config;
    // Declared after dir and config, so both exist when demo is built from the log path and the
    // config.
    DemoSwitch demo{dir.filePath(kReceiveLogName), config};

    explicit Demo(qint64 limit = kNoLimit)
    {
        config.demo_rate = 20;
        // logsize is an int; kNoLimit, 100000000, fits in it.
        config.logsize = int(limit);
    }
    bool write(const QByteArray &bytes)
    {
        QFile file(dir.filePath(kReceiveLogName));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    bool remove() { return QFile::remove(dir.filePath(kReceiveLogName)); }
    // "on", "off" ("Demo"), "log on", "log off" ("Speichern"), "tick".
    QStringList run(const QString &event)
    {
        // Anything that is neither "tick" nor a "log ..." event goes to demo_requested, and only
        // "on" means true, so "off" switches the demo off.
        if (event == QLatin1String("tick"))
            return steps(demo.tick());
        if (event.startsWith(QLatin1String("log ")))
            return steps(demo.logging_requested(event == QLatin1String("log on")));
        return steps(demo.demo_requested(event == QLatin1String("on")));
    }
};

} // namespace

class TestDemoSwitch : public QObject
{
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void failure_from_the_timer_is_reported_once();
};

void TestDemoSwitch::events_data()
{
    // The text "missing" means the log file is not written at all.
    QTest::addColumn<QByteArray>("log");  // "missing": there is none
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QStringList>("expected");  // the steps of the last event
    QTest::addColumn<bool>("demo_on");
    QTest::addColumn<bool>("logging");

    const QByteArray missing("missing");
    // With logging on, the demo is refused in a box and its checkbox unchecked; logging stays on.
    const QStringList refused_while_logging{
        "box: Fehler: Demo Modus kann nicht ausgeführt werden\nwährend Daten aufgezeichnet werden", "uncheck demo"};
    const QStringList logging_refused{"box: Fehler: Demo Modus \nDaten können nicht gespeichert werden",
                                      "uncheck logging"};
    const QString capped = QStringLiteral("debug: Demo Modus: Log-Datei ist größer als %1 Bytes, nur ihr Anfang wird abgespielt");

    QTest::newRow("on: the channel closes, the first cycle plays")
        << kThreeCycles << kNoLimit << QStringList{"on"} << kPassBegins + kFirstCyclePlays << true << false;
    QTest::newRow("a tick plays the next cycle")
        << kThreeCycles << kNoLimit << QStringList{"on", "tick"} << QStringList{"play: B"} << true << false;
    // "on" plays A and the ticks play B and C; the third tick starts a whole new pass, with the
    // channel closed again.
    QTest::newRow("after the last cycle the log starts over")
        << kThreeCycles << kNoLimit << QStringList{"on", "tick", "tick", "tick"} << kPassBegins + kFirstCyclePlays
        << true << false;
    QTest::newRow("off: display reset, channel opened afresh")
        << kThreeCycles << kNoLimit << QStringList{"on", "tick", "off"} << kSwitchedOff << false << false;
    QTest::newRow("off after a log that could not play")
        << missing << kNoLimit << QStringList{"on", "off"} << kSwitchedOff << false << false;

    QTest::newRow("logging on") << kThreeCycles << kNoLimit << QStringList{"log on"} << QStringList{"logging: on"}
                                << false << true;
    QTest::newRow("logging off") << kThreeCycles << kNoLimit << QStringList{"log on", "log off"}
                                 << QStringList{"logging: off"} << false << false;
    QTest::newRow("demo refused while logging") << kThreeCycles << kNoLimit << QStringList{"log on", "on"}
                                                << refused_while_logging << false << true;
    QTest::newRow("logging refused in demo") << kThreeCycles << kNoLimit << QStringList{"on", "log on"}
                                             << logging_refused << true << false;
    // A demo whose log could not play still counts as on, so logging is refused.
    QTest::newRow("logging refused in a demo that could not play")
        << missing << kNoLimit << QStringList{"on", "log on"} << logging_refused << true << false;
    QTest::newRow("logging after the demo") << kThreeCycles << kNoLimit << QStringList{"on", "off", "log on"}
                                            << QStringList{"logging: on"} << false << true;
    QTest::newRow("demo after logging") << kThreeCycles << kNoLimit << QStringList{"log on", "log off", "on"}
                                        << kPassBegins + kFirstCyclePlays << true << false;

    // The demo stays on and is tried again at the next tick; the live channel stays open.
    QTest::newRow("missing log: a box for the user")
        << missing << kNoLimit << QStringList{"on"} << kMissingFromUser << true << false;
    // The tick after the box says the same in a notice.
    QTest::newRow("missing log: the tick after the box notifies")
        << missing << kNoLimit << QStringList{"on", "tick"} << kMissingFromTimer << true << false;
    QTest::newRow("empty log") << QByteArray() << kNoLimit << QStringList{"on"}
                               << kPassBegins + QStringList{"debug: Fehler: Leere Log-Datei", "box: Fehler: Leere Log-Datei"}
                               << true << false;
    // Markers only give no cycle, which counts as an empty log.
    QTest::newRow("markers only") << QByteArray("***end of data******end of data***") << kNoLimit << QStringList{"on"}
                                  << kPassBegins + QStringList{"debug: Fehler: Leere Log-Datei", "box: Fehler: Leere Log-Datei"}
                                  << true << false;

    // The limit of 37 bytes ends just after "C"; the capped debug line comes between the pass
    // lines and the first cycle.
    QTest::newRow("truncated: said, the beginning plays")
        << kThreeCycles << kInsideThird << QStringList{"on"}
        << kPassBegins + QStringList{capped.arg(kInsideThird)} + kFirstCyclePlays << true << false;
    // "on" plays A and the first tick plays B; the cut C is skipped, so the second tick starts
    // over.
    QTest::newRow("truncated: the cut cycle is not played")
        << kThreeCycles << kInsideThird << QStringList{"on", "tick", "tick"}
        << kPassBegins + QStringList{capped.arg(kInsideThird)} + kFirstCyclePlays << true << false;
    // With a limit of 0 the cut is said first, and then nothing is left to play.
    QTest::newRow("truncated to nothing: said, then empty")
        << kThreeCycles << qint64(0) << QStringList{"on"}
        << kPassBegins + QStringList{capped.arg(0), "debug: Fehler: Leere Log-Datei", "box: Fehler: Leere Log-Datei"}
        << true << false;
}

void TestDemoSwitch::events()
{
    QFETCH(QByteArray, log);
    QFETCH(qint64, limit);
    QFETCH(QStringList, events);
    QFETCH(QStringList, expected);
    QFETCH(bool, demo_on);
    QFETCH(bool, logging);

    Demo d(limit);
    if (log != "missing")
        QVERIFY(d.write(log));
    // Only the last event's lines are kept; earlier ones only bring the switch to its state.
    QStringList last;
    for (const QString &event : events)
        last = d.run(event);
    QCOMPARE(last, expected);
    QCOMPARE(d.demo.demo_on(), demo_on);
    QCOMPARE(d.demo.logging(), logging);
}

// A log that fails while the demo loops is tried at every tick but told
// once, in a notification, until a pass has worked again or the demo was
// switched off. The user is told in a box each time.
void TestDemoSwitch::failure_from_the_timer_is_reported_once()
{
    Demo d;
    QVERIFY(d.write("A"));
    QCOMPARE(d.run("on"), kPassBegins + kFirstCyclePlays);

    // The log goes away while the demo loops: the first failing tick is told in a notice, and the
    // next one only begins a pass.
    QVERIFY(d.remove());
    QCOMPARE(d.run("tick"), kMissingFromTimer);
    QCOMPARE(d.run("tick"), kPassBegins);
    QVERIFY(d.write(QByteArray()));
    QCOMPARE(d.run("tick"), kPassBegins);  // empty now: a failure all the same

    // A working pass plays B and ends the run of failures, so the next missing log is told again.
    QVERIFY(d.write("B"));
    QCOMPARE(d.run("tick"), (kPassBegins + QStringList{"close channel", "begin pass", "play: B", "start timer: 20"}));
    QVERIFY(d.remove());
    QCOMPARE(d.run("tick"), kMissingFromTimer);
    QCOMPARE(d.run("tick"), kPassBegins);

    // Switching off also ends the run: "on" shows a box, and the tick after it still gives one
    // notice before falling silent.
    QCOMPARE(d.run("off"), kSwitchedOff);
    QCOMPARE(d.run("on"), kMissingFromUser);
    QCOMPARE(d.run("tick"), kMissingFromTimer);
    QCOMPARE(d.run("tick"), kPassBegins);
}

QTEST_APPLESS_MAIN(TestDemoSwitch)
#include "tst_demo_switch.moc"
