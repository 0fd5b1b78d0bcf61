#include "link/demo_playback.h"
#include "support/sentences.h"
#include "link/receive_log.h"
#include "support/paint_checks.h"
#include "support/window_fixture.h"
#include "track/sample_track.h"
#include "track/track_export.h"
#include "track/track_recorder.h"
#include "track/track_summary.h"
#include "track/window/track_chart.h"
#include "track/window/track_window.h"
#include "ui_telvista.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPaintEngine>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolTip>
#include <QTreeWidget>
#include <QProgressBar>
#include <QMessageBox>
#include <QtTest>

#include <cmath>

// The drive recording in the program: fed from the sentence path, shown in
// "Fahrtaufzeichnung" with its summary and chart, exported, and made from a
// receive log.
class TestTrackWindow : public QObject
{
    Q_OBJECT

private slots:
    void live_recording_from_dispatched_sentences();
    void demo_playback_records();
    void channel_change_begins_a_drive();
    void sessions_listed_opened_and_deleted();
    void store_that_cannot_be_used_is_said_once();
    void long_log_shows_progress_and_can_be_cancelled();
    void live_window_redraws_on_its_timer();
    void live_window_says_when_it_shows_the_last_day();
    void summary_of_a_known_track();
    void empty_track();
    void hover_shows_the_nearest_point_as_plain_text_data();
    void hover_shows_the_nearest_point_as_plain_text();
    void map_opens_the_start_without_network();
    void export_writes_every_format();
    void export_failure_says_so();
    void evaluate_log_file();
    void evaluate_missing_log();
    void chart_legend_and_axes_data();
    void chart_legend_and_axes();
    void chart_shows_no_network_in_the_palette_data();
    void chart_shows_no_network_in_the_palette();
    void chart_draws_no_line_across_a_gap();
    void chart_paints_the_whole_day();
    void screenshot();
};

namespace {

const QString kLevel = txt(QStringLiteral("MGSTA"), {QStringLiteral("-71"), QStringLiteral("0"), QStringLiteral("44")});
const QString kFix = with_checksum(QStringLiteral("$GPGGA,100000,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,"));

QString label_text(const QWidget &window, const char *name)
{
    const auto *label = window.findChild<QLabel *>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

QPushButton *button(const QWidget &window, const char *name)
{
    return window.findChild<QPushButton *>(QLatin1String(name));
}

QPalette dark_palette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    return dark;
}

// Points a second apart with the same level, from a local time on.
std::vector<TrackPoint> steady_points(const QDateTime &from, int count, qint64 step_ms = 1000)
{
    std::vector<TrackPoint> points;
    for (int i = 0; i < count; ++i) {
        TrackPoint p;
        p.time_ms = from.toMSecsSinceEpoch() + i * step_ms;
        p.latitude = 47.0;
        p.longitude = 9.0;
        p.fix_quality = 1;
        p.has_level = true;
        p.level_dbm = -70;
        p.network_mode = QStringLiteral("LTE");
        p.operator_name = QStringLiteral("Telvia");
        p.connection = QStringLiteral("CONNECTED");
        points.push_back(p);
    }
    return points;
}

// A copy of the recorded drive with a damaged line and a cut end.
QString damaged_copy(const QString &dir)
{
    QFile in(QStringLiteral(TRACK_LOG));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray log = in.readAll();
    log.insert(log.indexOf("\n", log.size() / 2) + 1, "garbage without a time stamp\n");
    log += "05.03.2026 09:10:00 $GPGGA,091000.00,4741.";
    const QString path = dir + QStringLiteral("/fahrt vom 5. März.txt");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(log) != log.size())
        return QString();
    return path;
}

// The window shows the session a log was read into.
bool evaluated(const TelvistaProbe &probe)
{
    return probe.track_window() && probe.track_window()->isVisible() && !probe.track_window()->live();
}

} // namespace

// Every fix with a position, at most one a second, with the level received
// before it; other sentences make no point.
void TestTrackWindow::live_recording_from_dispatched_sentences()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);
    dispatch_sentence(*w, kFix);  // the same fix again: no point
    dispatch_sentence(*w, txt(QStringLiteral("MCNTI"), {QStringLiteral("26201"), QStringLiteral("LTE"), QStringLiteral("B20")}));
    const std::vector<TrackPoint> &points = probe.track_recorder().points();
    QCOMPARE(points.size(), std::size_t(1));
    // At the fix's own time, 10:00:00 UTC on the date nearest its receipt.
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(points[0].time_ms == fix_instant(10 * 3600 * 1000, before)
            || points[0].time_ms == fix_instant(10 * 3600 * 1000, after));
    QVERIFY(points[0].has_level);
    QCOMPARE(points[0].level_dbm, -71);
    QCOMPARE(points[0].latitude, 48 + 7.038 / 60);
    // The next fix, however soon it arrives.
    dispatch_sentence(*w, with_checksum(QStringLiteral("$GPGGA,100001,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,")));
    QCOMPARE(points.size(), std::size_t(2));
    QCOMPARE(points[1].time_ms - points[0].time_ms, 1000);
}

void TestTrackWindow::demo_playback_records()
{
    WindowFixture w;
    // The drive's log as the receive log the demo plays; its first cycle
    // plays at once.
    QFile::remove(kReceiveLogName);
    QVERIFY(QFile::copy(QStringLiteral(TRACK_LOG), kReceiveLogName));
    TelvistaProbe probe(*w);
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);  // before the demo: the live session's
    probe.form().actionDemo->trigger();
    QCOMPARE(probe.track_recorder().points().size(), std::size_t(1));  // the demo's first cycle alone
    probe.form().actionDemo->trigger();
    QVERIFY(probe.track_recorder().points().empty());  // live again, a session of its own

    // Stored apart, never merged: the live drive and the demo pass.
    QVERIFY(probe.track().store().flush());
    const QList<TrackSession> sessions = probe.track().store().sessions();
    QCOMPARE(sessions.size(), 2);
    QCOMPARE(sessions[0].source, TrackSession::Source::Demo);
    QCOMPARE(sessions[0].points, 1);
    QCOMPARE(sessions[1].source, TrackSession::Source::Live);
    QCOMPARE(sessions[1].points, 1);
    QCOMPARE(sessions[1].device, QStringLiteral("kein Kanal, 127.0.0.2"));  // the fixture opens none
}

// "Verbindungsoptionen" switching to another device ends the drive: the
// next fix is stored apart, under the new device.
void TestTrackWindow::channel_change_begins_a_drive()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);
    ConnectionChange none;
    none.device_ip = QStringLiteral("127.0.0.3");
    change_channel(*w, w.interaction, [&](Dialog &dialog) { emit dialog.request_change(none); });
    QVERIFY(probe.track_recorder().points().empty());
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);

    QVERIFY(probe.track().store().flush());
    const QList<TrackSession> sessions = probe.track().store().sessions();
    QCOMPARE(sessions.size(), 2);
    for (const TrackSession &session : sessions) {
        QCOMPARE(session.source, TrackSession::Source::Live);
        QCOMPARE(session.points, 1);
    }
    QCOMPARE(sessions[0].device, QStringLiteral("kein Kanal, 127.0.0.3"));
    QCOMPARE(sessions[1].device, QStringLiteral("kein Kanal, 127.0.0.2"));
}

namespace {

QTreeWidget *session_list(TrackWindow &window)
{
    return window.findChild<QTreeWidget *>(QStringLiteral("track_sessions"));
}

} // namespace

// The window lists the stored drives; "Neue Fahrt" ends the running one, a
// chosen one opens with its own summary, and one is deleted when confirmed.
void TestTrackWindow::sessions_listed_opened_and_deleted()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);
    probe.form().actionFahrtaufzeichnung->trigger();
    TrackWindow *window = probe.track_window();
    QTreeWidget *list = session_list(*window);
    QCOMPARE(list->topLevelItemCount(), 1);
    QVERIFY(list->topLevelItem(0)->text(0).endsWith(QStringLiteral("(läuft)")));
    const qint64 first = probe.track().live_session();

    button(*window, "track_new")->click();
    QVERIFY(probe.track_recorder().points().empty());
    QCOMPARE(label_text(*window, "track_summary"), QStringLiteral("Keine Positionen aufgezeichnet"));
    for (int second = 1; second <= 3; ++second)
        dispatch_sentence(*w, with_checksum(
            QStringLiteral("$GPGGA,10000%1,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,").arg(second)));
    QTRY_COMPARE(list->topLevelItemCount(), 2);
    QTRY_COMPARE(list->topLevelItem(0)->text(3), QStringLiteral("3"));  // the running row grows
    QCOMPARE(list->topLevelItem(1)->text(3), QStringLiteral("1"));
    QVERIFY(!list->topLevelItem(1)->text(0).contains(QStringLiteral("läuft")));

    // The first drive opened: its own point, not the running ones.
    list->setCurrentItem(list->topLevelItem(1));
    button(*window, "track_open")->click();
    QVERIFY(!window->live());
    QCOMPARE(window->points().size(), std::size_t(1));
    QVERIFY(label_text(*window, "track_summary").contains(QStringLiteral("Punkte: 1\n")));

    // Deleted only when confirmed; shown, the window goes back to the live one.
    list->setCurrentItem(list->topLevelItem(1));
    w.interaction.modal_answers = {[](QDialog &box) { box.done(QMessageBox::No); }};
    button(*window, "track_delete")->click();
    QCOMPARE(probe.track().store().sessions().size(), 2);
    list->setCurrentItem(list->topLevelItem(1));
    w.interaction.modal_answers = {[](QDialog &box) { box.done(QMessageBox::Yes); }};
    button(*window, "track_delete")->click();
    QCOMPARE(probe.track().store().session(first).id, 0);
    QCOMPARE(list->topLevelItemCount(), 1);
    QVERIFY(window->live());
    QCOMPARE(window->points().size(), std::size_t(3));
}

// A store that is damaged: said once, not as a box that waits, and the
// drive is still recorded in memory while reception goes on.
void TestTrackWindow::store_that_cannot_be_used_is_said_once()
{
    test_env::clear_settings();
    QDir().mkpath(QFileInfo(TrackStore::default_path()).absolutePath());
    QFile damaged(TrackStore::default_path());
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("no database at all\n").repeated(300));
    damaged.close();
    FakeInteraction interaction;
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    const auto window_made = make_main_window(QStringList(), &interaction);
    QMainWindow &window = *window_made;
    TelvistaProbe probe(window);
    QCOMPARE(interaction.messages.size(), 1);
    QVERIFY(!interaction.messages[0].blocking);
    QVERIFY(interaction.messages[0].text.startsWith(QStringLiteral("Fahrten werden nicht gespeichert.")));
    QVERIFY(probe.debug_text().toPlainText().contains(TrackStore::default_path()));
    dispatch_sentence(window, kLevel);
    dispatch_sentence(window, kFix);
    probe.track().new_drive();  // a new session: nothing said again
    dispatch_sentence(window, with_checksum(QStringLiteral("$GPGGA,100001,4807.0380,N,01131.0000,E,1,08,0.9,545.4,M,46.9,M,,")));
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(probe.track_recorder().points().size(), std::size_t(1));
    QVERIFY(QFileInfo(TrackStore::default_path()).size() == 300 * 19);
}

// A log read in the background: the window shows how far it is, "Abbrechen"
// stops it, and nothing of it is kept.
void TestTrackWindow::long_log_shows_progress_and_can_be_cancelled()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    QTemporaryDir dir;
    QFile in(QStringLiteral(TRACK_LOG));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray one = in.readAll();
    const QString path = dir.filePath(QStringLiteral("lang.txt"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    for (int i = 0; i < 400; ++i)
        out.write(one);
    out.close();
    w.interaction.file_names = {path};
    probe.form().actionLogAuswerten->trigger();
    QTRY_VERIFY(probe.track_window() && probe.track_window()->isVisible());
    TrackWindow *window = probe.track_window();
    QProgressBar *progress = window->findChild<QProgressBar *>(QStringLiteral("track_progress"));
    QVERIFY(progress->isVisible());
    QVERIFY(!button(*window, "track_evaluate")->isEnabled());  // one log at a time
    button(*window, "track_cancel")->click();
    QTRY_VERIFY(!progress->isVisible());
    QVERIFY(window->live());
    QVERIFY(probe.debug_text().toPlainText().contains(QStringLiteral("Auswertung der Log-Datei lang.txt abgebrochen")));
    for (const TrackSession &session : probe.track().store().sessions())
        QVERIFY(session.source != TrackSession::Source::Log);
    QVERIFY(button(*window, "track_evaluate")->isEnabled());
}

// Opened from the menu, the window shows the live recording; what arrives
// later is shown by its timer, not by the sentence.
void TestTrackWindow::live_window_redraws_on_its_timer()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    probe.form().actionFahrtaufzeichnung->trigger();
    TrackWindow *window = probe.track_window();
    QVERIFY(window && window->isVisible());
    QVERIFY(window->live());
    QCOMPARE(label_text(*window, "track_summary"), QStringLiteral("Keine Positionen aufgezeichnet"));
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);
    QCOMPARE(label_text(*window, "track_summary"), QStringLiteral("Keine Positionen aufgezeichnet"));
    QTRY_VERIFY_WITH_TIMEOUT(label_text(*window, "track_summary").contains(QStringLiteral("Punkte: 1\n")),
                             TrackWindow::kRefreshMs * 3);
}

// Memory keeps the last day of a longer drive: the window says so instead
// of passing it for the whole.
void TestTrackWindow::live_window_says_when_it_shows_the_last_day()
{
    TrackRecorder recorder;
    DeviceState state;
    state.gps.fix_quality = 1;
    state.gps.latitude = 47.5;
    state.gps.longitude = 9.5;
    constexpr qint64 kDay = 24 * 3600 * 1000;
    TrackWindow window;
    window.show_live(recorder);
    QVERIFY(label_text(window, "track_problem").isEmpty());
    const qint64 count = qint64(TrackRecorder::kMaxPoints) + 1;
    for (qint64 second = 0; second < count; ++second) {
        state.gps.fix_time_ms = int(second * 1000 % kDay);
        recorder.take(state, Change::Fix, 10 * kDay + second * 1000);
    }
    window.refresh();
    const QString note = label_text(window, "track_problem");
    QVERIFY2(note.contains(QStringLiteral("länger als 24 Stunden")), qPrintable(note));
    QVERIFY2(note.contains(QString::number(count)), qPrintable(note));
    QVERIFY(label_text(window, "track_summary").contains(QStringLiteral("Punkte: %1\n").arg(recorder.points().size())));
}

void TestTrackWindow::summary_of_a_known_track()
{
    const std::vector<TrackPoint> points = sample_track::points();
    TrackWindow window;
    window.show_log(&points, QStringLiteral("beispiel.txt"), QString());
    const QString summary = label_text(window, "track_summary");
    // 296 steps of a second and three pauses of twenty.
    QVERIFY2(summary.contains(QStringLiteral("Dauer: 0:05:56\n")), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("Punkte: 300\n")));
    // The dead zone: points 100 to 129 without a level, up to point 130.
    QVERIFY(summary.contains(QStringLiteral("Längste Strecke ohne Netz: 0:00:30")));
    QVERIFY(summary.contains(QStringLiteral("  UMTS: ")));
    QVERIFY(window.windowTitle().contains(QStringLiteral("beispiel.txt")));
    QVERIFY(button(window, "track_map")->isEnabled());
}

void TestTrackWindow::empty_track()
{
    const std::vector<TrackPoint> none;
    TrackWindow window;
    window.show_log(&none, QStringLiteral("leer.txt"), QString());
    QCOMPARE(label_text(window, "track_summary"), QStringLiteral("Keine Positionen aufgezeichnet"));
    QVERIFY(!button(window, "track_map")->isEnabled());
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.chart()->point_at(100), -1);
    QVERIFY(!window.chart()->grab().isNull());  // paints without points
}

void TestTrackWindow::hover_shows_the_nearest_point_as_plain_text_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("level") << 10 << QStringList{QStringLiteral("Signal: -56 dBm (Stufe "), QStringLiteral("Netzmodus: LTE"),
                                               QStringLiteral("Betreiber: Telvia")};
    QTest::newRow("dead zone") << 110 << QStringList{QStringLiteral("Signal: kein Pegel"),
                                                    QStringLiteral("Signalklasse: kein Netz"),
                                                    QStringLiteral("Netzmodus: keine Daten")};
    QTest::newRow("device text") << 60 << QStringList{QStringLiteral("Betreiber: ") + sample_track::kAwkwardOperator};
    QTest::newRow("roaming") << 270 << QStringList{QStringLiteral("Roaming: ja")};
}

// Moving the mouse over the chart shows the values of the point nearest in
// time; the operator the device reported is text, never markup.
void TestTrackWindow::hover_shows_the_nearest_point_as_plain_text()
{
    QFETCH(int, index);
    QFETCH(QStringList, expected);
    const std::vector<TrackPoint> points = sample_track::points();
    TrackWindow window;
    window.show_log(&points, QStringLiteral("beispiel.txt"), QString());
    window.resize(1000, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TrackChart *chart = window.chart();
    int x = -1;
    for (int at = 0; at < chart->width() && x < 0; ++at)
        if (chart->point_at(at) == index)
            x = at;
    QVERIFY2(x >= 0, "no column shows the point");
    QTest::mouseMove(chart, QPoint(x, chart->height() / 3));
    const QString text = chart->hover_text();
    QCOMPARE(text, chart->point_text(index));
    for (const QString &part : expected)
        QVERIFY2(text.contains(part), qPrintable(text));
    QVERIFY(text.contains(QDateTime::fromMSecsSinceEpoch(points[std::size_t(index)].time_ms).toString(QStringLiteral("hh:mm:ss"))));
    QVERIFY(QToolTip::isVisible());
    QVERIFY(!QToolTip::text().contains(QStringLiteral("<b>")));  // shown as the characters it is
}

void TestTrackWindow::map_opens_the_start_without_network()
{
    WindowFixture w;
    w.interaction.file_names = {QStringLiteral(TRACK_LOG)};
    TelvistaProbe(*w).form().actionLogAuswerten->trigger();
    QTRY_VERIFY(evaluated(TelvistaProbe(*w)));
    TrackWindow *window = TelvistaProbe(*w).track_window();
    QPushButton *map = button(*window, "track_map");
    QVERIFY(map->isEnabled());
    map->click();
    // The valley of the recorded drive begins at 47.682407 N, 9.161318 E.
    QCOMPARE(w.interaction.urls, QList<QUrl>{QUrl(QStringLiteral("https://maps.google.com/?q=47.6824+9.16132"))});
}

void TestTrackWindow::export_writes_every_format()
{
    WindowFixture w;
    QTemporaryDir dir;
    w.interaction.file_names = {QStringLiteral(TRACK_LOG), dir.filePath(QStringLiteral("fahrt.gpx"))};
    TelvistaProbe probe(*w);
    probe.form().actionLogAuswerten->trigger();
    QTRY_VERIFY(evaluated(probe));
    button(*probe.track_window(), "track_export")->click();
    // Written while reception goes on; the files named when done.
    QTRY_COMPARE(w.interaction.messages.size(), 1);
    const std::vector<TrackPoint> &points = probe.track_window()->points();
    QVERIFY(points.size() > 10);
    const SignalThresholds thresholds = signal_thresholds(probe.link().config());
    const std::pair<const char *, QByteArray> expected[] = {
        {"fahrt.gpx", track_gpx(points, thresholds)},
        {"fahrt.kml", track_kml(points, thresholds)},
        {"fahrt.csv", track_csv(points, thresholds)},
    };
    for (const auto &[name, content] : expected) {
        QFile file(dir.filePath(QLatin1String(name)));
        QVERIFY2(file.open(QIODevice::ReadOnly), name);
        QCOMPARE(file.readAll(), content);
    }
    // The GeoPackage beside them, no temporary file left, and the files named.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    QCOMPARE(w.interaction.messages.size(), 1);
    for (const char *name : {"fahrt.gpx", "fahrt.kml", "fahrt.csv", "fahrt.gpkg"})
        QVERIFY2(w.interaction.messages[0].text.contains(dir.filePath(QLatin1String(name))), name);
}

void TestTrackWindow::export_failure_says_so()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    QTemporaryDir dir;
    // A folder that cannot be made: its parent is a file.
    QFile blocker(dir.filePath(QStringLiteral("keine_mappe")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);
    w.interaction.file_names = {dir.filePath(QStringLiteral("keine_mappe/fahrt"))};
    probe.form().actionFahrtExportieren->trigger();
    QTRY_COMPARE(w.interaction.messages.size(), 1);
    QVERIFY(w.interaction.messages[0].text.startsWith(QStringLiteral("Fahrt konnte nicht exportiert werden")));
    QVERIFY(probe.debug_text().toPlainText().contains(QStringLiteral("Fahrt konnte nicht exportiert werden")));

    // Nothing recorded: nothing to choose a file for.
    WindowFixture empty;
    TelvistaProbe(*empty).form().actionFahrtExportieren->trigger();
    QVERIFY(empty.interaction.chooser_titles.isEmpty());
    QCOMPARE(empty.interaction.messages.size(), 1);
}

// A damaged log: the track of what could be read, the line about the rest
// on the window and in the debug window; closed, the window is live again.
void TestTrackWindow::evaluate_log_file()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    QTemporaryDir dir;
    const QString path = damaged_copy(dir.path());
    QVERIFY(!path.isEmpty());
    dispatch_sentence(*w, kLevel);
    dispatch_sentence(*w, kFix);
    w.interaction.file_names = {path};
    probe.form().actionLogAuswerten->trigger();
    // Read on a thread of its own while reception goes on.
    QTRY_VERIFY(evaluated(probe));
    TrackWindow *window = probe.track_window();
    QVERIFY(!window->live());
    QVERIFY(window->windowTitle().contains(QStringLiteral("fahrt vom 5. März.txt")));
    QCOMPARE(window->points().size(), std::size_t(60));
    QVERIFY(label_text(*window, "track_summary").contains(QStringLiteral("Punkte: 60\n")));
    const QString problem = label_text(*window, "track_problem");
    QVERIFY2(problem.contains(QStringLiteral("1 Zeile der Log-Datei nicht lesbar")) && problem.contains(QStringLiteral("abgeschnitten")),
             qPrintable(problem));
    QVERIFY(probe.debug_text().toPlainText().contains(problem));
    QVERIFY(w.interaction.messages.isEmpty());

    button(*window, "track_close")->click();
    QVERIFY(window->live());
    QCOMPARE(window->points().size(), std::size_t(1));  // the live recording's
}

void TestTrackWindow::evaluate_missing_log()
{
    WindowFixture w;
    TelvistaProbe probe(*w);
    w.interaction.file_names = {QStringLiteral("gibt_es_nicht.txt")};
    probe.form().actionLogAuswerten->trigger();
    QCOMPARE(w.interaction.messages.size(), 1);
    QVERIFY(!w.interaction.messages[0].blocking);
    QVERIFY(w.interaction.messages[0].text.contains(QStringLiteral("gibt_es_nicht.txt")));
    QVERIFY(probe.debug_text().toPlainText().contains(QStringLiteral("gibt_es_nicht.txt")));
    QVERIFY(!probe.track_window() || !probe.track_window()->isVisible());
}

void TestTrackWindow::chart_legend_and_axes_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QStringList>("expected");
    const QDateTime morning(QDate(2026, 3, 1), QTime(9, 5));
    const QDateTime late(QDate(2026, 3, 1), QTime(23, 30));
    QTest::newRow("a morning") << morning << QStringList{QStringLiteral("Ortszeit, 01.03.2026"), QStringLiteral("09:10")};
    QTest::newRow("over midnight") << late << QStringList{QStringLiteral("Ortszeit, 01.03.2026 – 02.03.2026"),
                                                          QStringLiteral("23:50"), QStringLiteral("02.03. 00:00")};
}

// The chart names its axes, both bands and every class, "kein Netz" among
// them; the time axis names the day, and the day a label begins.
void TestTrackWindow::chart_legend_and_axes()
{
    QFETCH(QDateTime, from);
    QFETCH(QStringList, expected);
    std::vector<TrackPoint> points = steady_points(from, 3600, 1000);
    points[100].connection = QStringLiteral("DEREGISTERED");
    points[101].network_mode = QStringLiteral("UMTS");
    TrackChart chart;
    chart.resize(720, 360);
    chart.set_points(&points);
    TextRecorder recorder(chart.size());
    chart.render(&recorder);
    const QStringList texts = recorder.texts();
    expected << QStringLiteral("Signalpegel in dBm") << QStringLiteral("-80 dBm") << QStringLiteral("Signal")
             << QStringLiteral("Netz") << QStringLiteral("Signal:") << QStringLiteral("Stufe 1–2")
             << QStringLiteral("Stufe 3") << QStringLiteral("Stufe 4–6") << QStringLiteral("kein Pegel")
             << QStringLiteral("kein Netz") << QStringLiteral("Netz:") << QStringLiteral("LTE") << QStringLiteral("UMTS");
    for (const QString &text : std::as_const(expected))
        QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" not among: ") + texts.join(QStringLiteral(" | "))));
    QCOMPARE(texts.filter(QStringLiteral("02.03.")).size(), expected.filter(QStringLiteral("02.03.")).size());
}

void TestTrackWindow::chart_shows_no_network_in_the_palette_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The stretch without network has its colour beneath the plot, and the
// curve stands out from the base in a light and in a dark theme alike.
void TestTrackWindow::chart_shows_no_network_in_the_palette()
{
    QFETCH(bool, dark);
    const std::vector<TrackPoint> points = sample_track::points();
    TrackChart chart;
    if (dark)
        chart.setPalette(dark_palette());
    chart.resize(720, 360);
    chart.set_points(&points);
    const QImage image = chart.grab().toImage();
    const QColor base = chart.palette().base().color();
    const QRgb no_network = QColor::fromRgb(signal_class_rgb(SignalClass::NoNetwork)).rgb();
    int no_network_pixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            no_network_pixels += image.pixel(x, y) == no_network;
    QVERIFY2(no_network_pixels > 100, qPrintable(QString::number(no_network_pixels)));
    // The middle of the plot, away from its frame and labels: only the
    // curve may stand out there.
    const QRect middle(image.width() * 3 / 10, image.height() / 8, image.width() * 4 / 10, image.height() * 3 / 8);
    QVERIFY2(pixels_standing_out(image, middle, base) > 100, qPrintable(QString::number(pixels_standing_out(image, middle, base))));
}

// The same rule of gaps as the summary and the files: eight seconds
// without a fix break the curve.
void TestTrackWindow::chart_draws_no_line_across_a_gap()
{
    const QDateTime from(QDate(2026, 3, 1), QTime(9, 5));
    std::vector<TrackPoint> points = steady_points(from, 10);
    for (TrackPoint &p : steady_points(from.addSecs(17), 10))
        points.push_back(p);
    TrackChart chart;
    chart.resize(720, 360);
    chart.set_points(&points);
    const QImage image = chart.grab().toImage();
    const QColor base = chart.palette().base().color();
    // Seconds 9 to 17 of 26 lie between about 40 % and 68 % of the width.
    const QRect pause(image.width() * 50 / 100, image.height() / 8, image.width() * 8 / 100, image.height() / 2);
    QCOMPARE(pixels_standing_out(image, pause, base), 0);
    const QRect before(image.width() * 20 / 100, image.height() / 8, image.width() * 8 / 100, image.height() / 2);
    QVERIFY(pixels_standing_out(image, before, base) > 0);
}

// A day at a point a second, with a pause now and then, is painted whole:
// every hour where its time lies on the axis, at its own level. The first
// hour is strong, the last weak and the hours between middling, so a chart
// that dropped or squeezed either end of the day, or an hour between, shows.
void TestTrackWindow::chart_paints_the_whole_day()
{
    constexpr qint64 kMinute = 60 * 1000;
    constexpr qint64 kHour = 60 * kMinute;
    std::vector<TrackPoint> points =
        steady_points(QDateTime(QDate(2026, 3, 2), QTime(0, 0)), int(TrackRecorder::kMaxPoints));
    qint64 paused = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i % 5000 == 4999)
            paused += kMinute;
        points[i].time_ms += paused;
    }
    const qint64 first = points.front().time_ms;
    const qint64 last = points.back().time_ms;
    for (TrackPoint &p : points)
        p.level_dbm = p.time_ms - first < kHour ? -60 : last - p.time_ms < kHour ? -110 : -85;

    TrackWindow window;
    window.show_log(&points, QStringLiteral("tag.txt"), QString());
    window.resize(1280, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TrackChart &chart = *window.chart();
    QCOMPARE(chart.shown_range(), qMakePair(first, last));
    const QImage image = chart.grab().toImage();
    const QColor base = chart.palette().base().color();
    const QRect plot = chart.plot_rect();

    // The level axis runs from -45 dBm at the top to -125 dBm at the bottom.
    const auto rows = [&plot](double from_share, double to_share) {
        return qMakePair(plot.top() + int(plot.height() * from_share), plot.top() + int(plot.height() * to_share));
    };
    const QList<QPair<QString, QPair<int, int>>> levels{
        {QStringLiteral("strong"), rows(0.02, 0.3)},     // -60 dBm lies at 0.19
        {QStringLiteral("middling"), rows(0.4, 0.6)},    // -85 dBm at 0.5
        {QStringLiteral("weak"), rows(0.7, 0.98)}};      // -110 dBm at 0.81
    // How many columns of an hour's inner 50 minutes show the curve at each
    // level, and how many would if the hour showed only `level`:
    // "strong 30/30 middling 0/30 weak 0/30".
    const auto shown_in = [&](qint64 hour_from, const QString &level) {
        int left = plot.right(), right = plot.left();
        for (int x = plot.left() + 2; x < plot.right() - 1; ++x) {  // clear of the frame
            const qint64 t = chart.time_at(x);
            if (t >= hour_from + 5 * kMinute && t <= hour_from + kHour - 5 * kMinute) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        const int width = std::max(0, right - left + 1);
        QStringList shown, expected;
        for (const auto &[name, band] : levels) {
            int covered = 0;
            for (int x = left; x <= right; ++x)
                covered += pixels_standing_out(image, QRect(QPoint(x, band.first), QPoint(x, band.second)), base) > 0;
            shown << QStringLiteral("%1 %2/%3").arg(name).arg(covered).arg(width);
            expected << QStringLiteral("%1 %2/%3").arg(name).arg(name == level ? width : 0).arg(width);
        }
        // 50 minutes are some 30 columns of the chart in this window.
        if (width < 20)
            expected << QStringLiteral("(at least 20 columns)");
        return qMakePair(shown.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')));
    };

    const auto first_hour = shown_in(first, QStringLiteral("strong"));
    QCOMPARE(first_hour.first, first_hour.second);
    int hours_between = 0;
    for (qint64 hour = first + kHour; hour + kHour <= last - kHour; hour += kHour, ++hours_between) {
        const auto shown = shown_in(hour, QStringLiteral("middling"));
        QCOMPARE(shown.first, shown.second);
    }
    QCOMPARE(hours_between, 22);
    const auto last_hour = shown_in(last - kHour, QStringLiteral("weak"));
    QCOMPARE(last_hour.first, last_hour.second);
}

// The window with the recorded drive, for a person to look at.
void TestTrackWindow::screenshot()
{
    const QString artifacts = qEnvironmentVariable("TELVISTA_ARTIFACTS");
    if (artifacts.isEmpty())
        QSKIP("TELVISTA_ARTIFACTS is not set");
    WindowFixture w;
    const QString log = qEnvironmentVariable("TELVISTA_TRACK_LOG", QStringLiteral(TRACK_LOG));
    w.interaction.file_names = {log};
    TelvistaProbe(*w).form().actionLogAuswerten->trigger();
    QTRY_VERIFY(evaluated(TelvistaProbe(*w)));
    TrackWindow *window = TelvistaProbe(*w).track_window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(200);
    QVERIFY(window->grab().toImage().save(artifacts + QStringLiteral("/track_window.png")));
    const QPalette light = QApplication::palette();
    QApplication::setPalette(dark_palette());
    QTest::qWait(50);
    const bool saved = window->grab().toImage().save(artifacts + QStringLiteral("/track_window_dark.png"));
    QApplication::setPalette(light);
    QVERIFY(saved);
}

TELVISTA_TEST_MAIN(TestTrackWindow)
#include "tst_track_window.moc"
