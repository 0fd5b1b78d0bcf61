/*
 * Tests the main window's data-file recording: a timer that rewrites a fixed 30-line file of
 * current values, the limits on its period, how write failures are reported, storage in the
 * settings, and the datafiledialog that sets the options. Tests act through a ScriptedInteraction,
 * which records messages and file-chooser proposals and can run a callback inside each modal
 * dialog the way a user would. init clears the settings and writes a config with no data input
 * before each test. cleanup drops the window and removes every *.data file and the kein directory.
 * Data-driven tests that call window_for_rows keep one window for all their rows, and init drops
 * it once another function begins.
 */
#include "app/window/main_window.h"
#include "files/data_file.h"
#include "files/window/datafiledialog.h"
#include "support/fake_interaction.h"
#include "support/file_lines.h"
#include "support/file_size_limit.h"
#include "support/sentences.h"
#include "support/window_fixture.h"
#include "harness/window_probe.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>


namespace {

// Also lets a test act inside a modal dialog, the way the user would, and
// remembers the names the file chooser proposed.
class ScriptedInteraction : public FakeInteraction
{
public:
    // Records each proposed name, then lets the base class give its queued answer.
    QString save_file_name(QWidget *parent, const QString &title, const QString &proposal,
                           const QString &filter) override
    {
        proposals.append(proposal);
        return FakeInteraction::save_file_name(parent, title, proposal, filter);
    }
    // The base run always goes first. When during_modal is set, the callback acts on the dialog,
    // and the dialog's result after the callback is returned instead of the base one.
    int run_modal(QDialog &dialog) override
    {
        const int queued = FakeInteraction::run_modal(dialog);
        if (!during_modal)
            return queued;
        during_modal(dialog);
        return dialog.result();
    }

    QStringList proposals;
    std::function<void(QDialog &)> during_modal;
};

// Looks the dialog's controls up by object name. Any of them may be null, so tests check complete
// first, since click dereferences buttons unchecked.
struct DialogWidgets
{
    explicit DialogWidgets(QDialog &dialog)
        : box(dialog.findChild<QCheckBox *>(QStringLiteral("BoxDatafile"))),
          frame(dialog.findChild<QFrame *>(QStringLiteral("FrameDatafile"))),
          path(dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPath"))),
          path_button(dialog.findChild<QToolButton *>(QStringLiteral("ButtonPath"))),
          interval(dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxInterval"))),
          buttons(dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
    {
    }
    bool complete() const { return box && frame && path && path_button && interval && buttons; }
    void click(QDialogButtonBox::StandardButton which) const { buttons->button(which)->click(); }

    QCheckBox *box;
    QFrame *frame;
    QLineEdit *path;
    QToolButton *path_button;
    QSpinBox *interval;
    QDialogButtonBox *buttons;
};

// What the dialog proposed through request_df_change. The signal passes the
// path as QString&, which QSignalSpy cannot record.
struct OptionRequests
{
    // The lambda copies the path into list and captures this, so the object must stay in place for
    // as long as the dialog can emit.
    explicit OptionRequests(datafiledialog &dialog)
    {
        QObject::connect(&dialog, &datafiledialog::request_df_change,
                         [this](bool on, QString &path, int interval) { list.append({on, path, interval}); });
    }
    struct Request
    {
        bool on;
        QString path;
        int interval;
    };
    QList<Request> list;
};

} // namespace

class TestDataFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase() { window.reset(); }

    void file_layout_with_recording_on();
    void switching_on_writes_at_once_and_off_stops();
    void timer_period_data();
    void timer_period();
    void timer_rewrites_the_file();
    void failure_is_reported_once_per_failure_data();
    void failure_is_reported_once_per_failure();
    void new_options_report_a_failure_again();
    void full_disk_keeps_the_previous_file();

    void first_start_defaults();
    void settings_round_trip_data();
    void settings_round_trip();
    void stored_interval_is_held_in_range_data();
    void stored_interval_is_held_in_range();

    void dialog_form_and_frame_toggle();
    void path_chooser_data();
    void path_chooser();
    void ok_reports_the_options_data();
    void ok_reports_the_options();
    void cancel_reports_nothing();
    void no_recording_into_an_empty_path();
    void menu_action_runs_the_dialog_data();
    void menu_action_runs_the_dialog();

private:
    void make_window();
    // One window for all rows of a test function; each row feeds the state
    // it checks.
    void window_for_rows();
    // Name of the test function whose rows share the current window; empty when the window lives
    // for a single test only.
    QByteArray rows_function;
    void switch_on(const QString &path, int interval);
    // The options as the dialog offers them when opened from the menu.
    ShownDataFile shown();

    // Reassigned in init rather than rebuilt, so a window kept across rows still holds the same
    // address of it and sees the fresh state.
    ScriptedInteraction interaction;
    std::unique_ptr<QMainWindow> window;
};

void TestDataFile::init()
{
    // The window of another function's rows goes before the settings are
    // cleared, as it may store its own when it goes.
    if (!rows_function.isEmpty() && rows_function != QTest::currentTestFunction()) {
        window.reset();
        rows_function.clear();
    }
    // The settings are cleared and the config rewritten before every test and every row.
    test_env::clear_settings();
    test_env::write_loopback_config(QStringLiteral("data_input = none\n"));
    interaction = ScriptedInteraction();
}

void TestDataFile::cleanup()
{
    // A window shared by rows survives until init or cleanupTestCase drops it.
    if (rows_function.isEmpty())
        window.reset();
    QDir work(QDir::currentPath());
    for (const QString &name : work.entryList({QStringLiteral("*.data")}, QDir::Files))
        work.remove(name);
    // Removes what failure_is_reported_once_per_failure and new_options_report_a_failure_again
    // leave behind.
    QDir(QStringLiteral("kein")).removeRecursively();
}

void TestDataFile::make_window()
{
    window = make_main_window(QStringList(), &interaction);
}

void TestDataFile::window_for_rows()
{
    if (!window) {
        make_window();
        rows_function = QTest::currentTestFunction();
    }
}

void TestDataFile::switch_on(const QString &path, int interval)
{
    // change_data_file takes the path as a non-const reference, so a copy is passed.
    QString chosen = path;
    change_data_file(*window, interaction, true, chosen, interval);
}

ShownDataFile TestDataFile::shown()
{
    // shown_data_file opens the dialog itself. The test's callback is set aside so it does not act
    // on that dialog, and it is put back afterwards.
    auto during = std::exchange(interaction.during_modal, nullptr);
    const ShownDataFile options = shown_data_file(*window, interaction);
    interaction.during_modal = std::move(during);
    return options;
}

void TestDataFile::file_layout_with_recording_on()
{
    make_window();
    switch_on(QStringLiteral("layout.data"), 30);

    QStringList lines = file_lines(QStringLiteral("layout.data"));
    // Two header lines, a date line and a time line, then the value lines of empty_df_list from
    // its third entry on, 30 lines in all.
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines[0], QStringLiteral("# Telvista Data File"));
    QCOMPARE(lines[1], QString());

    // Keys are padded with zeros to 24 characters: date is followed by 20 zeros, and gps_speed or
    // longitude by 15.
    const QRegularExpressionMatch date =
        QRegularExpression(QStringLiteral("^date0{20}=(\\d{4}-\\d{2}-\\d{2})$")).match(lines[2]);
    QVERIFY2(date.hasMatch(), qPrintable(lines[2]));
    // A day either way is allowed, for a run that crosses midnight.
    QVERIFY(qAbs(QDate::fromString(date.captured(1), QStringLiteral("yyyy-MM-dd"))
                     .daysTo(QDate::currentDate())) <= 1);
    const QRegularExpressionMatch time =
        QRegularExpression(QStringLiteral("^time0{20}=(\\d{2}:\\d{2}:\\d{2})$")).match(lines[3]);
    QVERIFY2(time.hasMatch(), qPrintable(lines[3]));
    QVERIFY(QTime::fromString(time.captured(1), QStringLiteral("hh:mm:ss")).isValid());
    QCOMPARE(lines.mid(4), empty_df_list().mid(2));

    // A value stays in the file at later writes until a new one replaces it.
    dispatch_sentence(*window, with_checksum(QStringLiteral("$GPVTG,,T,,M,,N,") + QStringLiteral("42.5") + QStringLiteral(",K")));
    run_out(probe(*window).df_timer());
    run_out(probe(*window).df_timer());
    lines = file_lines(QStringLiteral("layout.data"));
    QCOMPARE(lines.size(), 30);
    QCOMPARE(lines[14], QStringLiteral("gps_speed000000000000000=42.5"));
    QCOMPARE(lines[13], QStringLiteral("longitude000000000000000="));
    QVERIFY(interaction.messages.isEmpty());
}

void TestDataFile::switching_on_writes_at_once_and_off_stops()
{
    make_window();
    // Recording is off at start: no timer is running and no default file exists.
    QVERIFY(!probe(*window).df_timer().isActive());
    QVERIFY(!QFile::exists(QStringLiteral("telvista.data")));

    // df_changed must fire exactly once for the switch.
    QSignalSpy changed(&probe(*window).data_file(), &DataFileController::df_changed);
    switch_on(QStringLiteral("sofort.data"), 600);
    QCOMPARE(changed.size(), 1);
    // Written before any event was processed, not only after the first period.
    QCOMPARE(file_lines(QStringLiteral("sofort.data")).size(), 30);
    const ShownDataFile options = shown();
    QVERIFY(options.on);
    QCOMPARE(options.path, QStringLiteral("sofort.data"));
    QCOMPARE(options.interval, 600);
    QVERIFY(probe(*window).df_timer().isActive());

    // One timer run before switching off, so the file has been rewritten at least once.
    run_out(probe(*window).df_timer());

    QString path = QStringLiteral("sofort.data");
    change_data_file(*window, interaction, false, path, 600);
    QVERIFY(!probe(*window).df_timer().isActive());
    QCOMPARE(file_lines(QStringLiteral("sofort.data")).size(), 30);  // the last file stays
    // and nothing else of the recording
    QCOMPARE(QDir().entryList({QStringLiteral("*sofort*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("sofort.data")});
}

void TestDataFile::timer_period_data()
{
    // Seconds given and the timer interval expected. Values below 1 are held at 1 s and values
    // above 99999 at 99999 s. For example, 2147484 s would be 2147484000 ms, more than the largest
    // int of 2147483647, and it still gives the largest period.
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("smallest") << 1 << 1000;
    QTest::newRow("default") << 30 << 30000;
    QTest::newRow("largest") << 99999 << 99999000;
    QTest::newRow("0 is held at the smallest") << 0 << 1000;
    QTest::newRow("negative is held at the smallest") << -1 << 1000;
    QTest::newRow("beyond the largest") << 2147484 << 99999000;
}

void TestDataFile::timer_period()
{
    QFETCH(int, seconds);
    QFETCH(int, milliseconds);
    // All rows share one window, so each row first records at 12 s and switches off; every row
    // then sets the period from scratch.
    window_for_rows();
    // Recording at another period before, then switched off.
    switch_on(QStringLiteral("takt.data"), 12);
    QString path = QStringLiteral("takt.data");
    change_data_file(*window, interaction, false, path, 12);
    QVERIFY(!probe(*window).df_timer().isActive());

    switch_on(QStringLiteral("takt.data"), seconds);
    QVERIFY(probe(*window).df_timer().isActive());
    QCOMPARE(probe(*window).df_timer().interval(), milliseconds);
}

void TestDataFile::timer_rewrites_the_file()
{
    make_window();
    // With a 1 s period, the removed file must reappear within 3 s.
    switch_on(QStringLiteral("takt.data"), 1);
    QVERIFY(QFile::remove(QStringLiteral("takt.data")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("takt.data")), 3000);
    QTRY_COMPARE(file_lines(QStringLiteral("takt.data")).size(), 30);
}

void TestDataFile::failure_is_reported_once_per_failure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("repair");  // a directory whose creation makes the path writable
    // A path under a missing directory, a path that is itself a directory, and an empty path all
    // fail. Only the first can be repaired, by creating its directory.
    QTest::newRow("missing directory") << "kein/verzeichnis/telvista.data" << "kein/verzeichnis";
    QTest::newRow("path is a directory") << "kein" << QString();
    QTest::newRow("empty path") << QString() << QString();
}

void TestDataFile::failure_is_reported_once_per_failure()
{
    QFETCH(QString, path);
    QFETCH(QString, repair);
    // The kein directory is made before the window exists, so the very first write already meets a
    // directory.
    if (path == QStringLiteral("kein"))
        QVERIFY(QDir().mkpath(path));

    make_window();
    switch_on(path, 1);
    // The write at switch-on fails and is reported once, without blocking, while the timer keeps
    // running.
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Datenfile kann nicht geschrieben werden"));
    QVERIFY(!interaction.messages[0].blocking);  // raised from the timer and at start-up
    QVERIFY(probe(*window).df_timer().isActive());  // a failure does not stop recording

    // Two more failing runs add no message.
    run_out(probe(*window).df_timer());
    run_out(probe(*window).df_timer());
    QCOMPARE(interaction.messages.size(), 1);

    if (repair.isEmpty())
        return;
    // Creating the directory lets the next run write the whole file without a message.
    QVERIFY(QDir().mkpath(repair));
    run_out(probe(*window).df_timer());
    QCOMPARE(file_lines(path).size(), 30);
    QCOMPARE(interaction.messages.size(), 1);

    // Failing again after a successful write is a new failure.
    QVERIFY(QDir(QStringLiteral("kein")).removeRecursively());
    run_out(probe(*window).df_timer());
    QCOMPARE(interaction.messages.size(), 2);
    run_out(probe(*window).df_timer());
    QCOMPARE(interaction.messages.size(), 2);
}

void TestDataFile::new_options_report_a_failure_again()
{
    // A confirmed switch resets the reporting, so a second failing path gives a second message
    // even though the first still fails.
    make_window();
    switch_on(QStringLiteral("kein/a.data"), 30);
    QCOMPARE(interaction.messages.size(), 1);
    // The user confirms another path that fails as well: that deserves an answer.
    switch_on(QString(), 30);
    QCOMPARE(interaction.messages.size(), 2);
}

// A write that fails only when the data reaches the disk is reported, and
// readers keep the complete previous file in the meantime.
void TestDataFile::full_disk_keeps_the_previous_file()
{
    make_window();
    switch_on(QStringLiteral("voll.data"), 30);
    QCOMPARE(file_lines(QStringLiteral("voll.data")).size(), 30);
    dispatch_sentence(*window, with_checksum(QStringLiteral("$GPVTG,,T,,M,,N,") + QStringLiteral("42.5") + QStringLiteral(",K")));
    {
        // A limit smaller than the 30-line file, held only inside the braces: both runs fail, and
        // the message comes only once.
        FileSizeLimit full(100);
        QVERIFY(full.active());
        run_out(probe(*window).df_timer());
        run_out(probe(*window).df_timer());
    }
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Datenfile kann nicht geschrieben werden"));
    QVERIFY(!interaction.messages[0].blocking);
    QStringList lines = file_lines(QStringLiteral("voll.data"));
    QCOMPARE(lines.size(), 30);
    // The file still holds what was written before the limit, so the 42.5 speed sent before it is
    // not in it.
    QCOMPARE(lines[14], QStringLiteral("gps_speed000000000000000="));
    // Nothing but the data file is left in the directory.
    QCOMPARE(QDir().entryList({QStringLiteral("*voll.data*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("voll.data")});

    // Room again: the next write succeeds, and a new failure is reported anew.
    run_out(probe(*window).df_timer());
    lines = file_lines(QStringLiteral("voll.data"));
    // value gives an empty string if the file came back shorter, so the check fails instead of
    // indexing past the end.
    QCOMPARE(lines.value(14), QStringLiteral("gps_speed000000000000000=42.5"));
    QCOMPARE(interaction.messages.size(), 1);
    {
        // After a successful write, a new limit counts as a new failure.
        FileSizeLimit full(100);
        run_out(probe(*window).df_timer());
    }
    QCOMPARE(interaction.messages.size(), 2);
}

// With no stored settings, recording is off, the path is telvista.data and the interval 30 s;
// there is no timer, no file, and the menu action is unchecked.
void TestDataFile::first_start_defaults()
{
    make_window();
    const ShownDataFile options = shown();
    QVERIFY(!options.on);
    QCOMPARE(options.path, QStringLiteral("telvista.data"));
    QCOMPARE(options.interval, 30);
    QVERIFY(!probe(*window).df_timer().isActive());
    QVERIFY(!QFile::exists(QStringLiteral("telvista.data")));
    QVERIFY(!form(*window).actionDatafile->isChecked());
}

void TestDataFile::settings_round_trip_data()
{
    QTest::addColumn<bool>("on");
    QTest::newRow("recording on") << true;
    QTest::newRow("recording off") << false;
}

void TestDataFile::settings_round_trip()
{
    QFETCH(bool, on);
    make_window();
    QString path = QStringLiteral("runde.data");
    // The options are saved and then reloaded by a new window. The file is removed in between, so
    // its existence shows whether the new window wrote at start.
    change_data_file(*window, interaction, on, path, 7);
    save_settings(*window);
    window.reset();
    QFile::remove(path);

    make_window();
    const ShownDataFile options = shown();
    QCOMPARE(options.on, on);
    QCOMPARE(options.path, path);
    QCOMPARE(options.interval, 7);
    QCOMPARE(QFile::exists(path), on);  // recording resumes with the first write at start
    QCOMPARE(probe(*window).df_timer().isActive(), on);
    if (on)
        QCOMPARE(probe(*window).df_timer().interval(), 7000);
    QVERIFY(interaction.messages.isEmpty());
}

void TestDataFile::stored_interval_is_held_in_range_data()
{
    // Stored values and the interval in seconds each must yield. Out-of-range numbers, including
    // ones past int, are held at 1 or 99999. Text that is no number, an empty string and nan fall
    // back to 30.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("interval");
    QTest::newRow("in range") << QVariant(QStringLiteral("7")) << 7;
    QTest::newRow("0") << QVariant(QStringLiteral("0")) << 1;
    QTest::newRow("negative") << QVariant(-5) << 1;
    QTest::newRow("largest") << QVariant(QStringLiteral("99999")) << 99999;
    QTest::newRow("milliseconds beyond int") << QVariant(QStringLiteral("2147484")) << 99999;
    QTest::newRow("beyond int") << QVariant(QStringLiteral("99999999999999999999")) << 99999;
    QTest::newRow("not a number") << QVariant(QStringLiteral("oft")) << 30;
    QTest::newRow("empty") << QVariant(QString()) << 30;
    QTest::newRow("nan") << QVariant(QStringLiteral("nan")) << 30;
}

// Whatever the settings hold, recording runs at an interval of 1 to 99999 s,
// and the dialog offers that interval.
void TestDataFile::stored_interval_is_held_in_range()
{
    QFETCH(QVariant, stored);
    QFETCH(int, interval);
    {
        QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
        settings.setValue(QStringLiteral("df_status"), true);
        settings.setValue(QStringLiteral("df_path"), QStringLiteral("takt.data"));
        settings.setValue(QStringLiteral("df_interval"), stored);
    }
    make_window();
    QVERIFY(probe(*window).df_timer().isActive());
    QCOMPARE(probe(*window).df_timer().interval(), interval * 1000);

    int offered = 0;
    // Runs inside the dialog that the menu action below opens: it records the offered interval and
    // confirms without changing anything.
    interaction.during_modal = [&](QDialog &dialog) {
        DialogWidgets w(dialog);
        QVERIFY(w.complete());
        offered = w.interval->value();
        w.click(QDialogButtonBox::Ok);
    };
    form(*window).actionDatafile->trigger();
    QCOMPARE(offered, interval);
    QCOMPARE(shown().interval, interval);
    // Confirming the offered value keeps the same period.
    QCOMPARE(probe(*window).df_timer().interval(), interval * 1000);
}

void TestDataFile::dialog_form_and_frame_toggle()
{
    // A dialog built on its own, not through the window.
    datafiledialog dialog(interaction);
    DialogWidgets w(dialog);
    QVERIFY(w.complete());
    // Unchecked on creation, so the frame holding the path and interval starts disabled; the box
    // then toggles it.
    QCOMPARE(dialog.size(), QSize(373, 142));
    QVERIFY(!w.box->isChecked());
    QVERIFY(!w.frame->isEnabled());
    QCOMPARE(w.interval->minimum(), 1);
    QCOMPARE(w.interval->maximum(), 99999);
    QVERIFY(w.buttons->button(QDialogButtonBox::Ok));
    QVERIFY(w.buttons->button(QDialogButtonBox::Cancel));

    w.box->click();
    QVERIFY(w.frame->isEnabled());
    w.box->click();
    QVERIFY(!w.frame->isEnabled());
}

void TestDataFile::path_chooser_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("expected");
    // file_names queues the chooser's answers. An empty queue plays a cancelled chooser, which
    // empties the path.
    QTest::newRow("cancelled") << QStringList() << QString();
    QTest::newRow("chosen") << QStringList{"/tmp/fahrt 1.data"} << "/tmp/fahrt 1.data";
}

void TestDataFile::path_chooser()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, expected);
    interaction.file_names = answers;
    datafiledialog dialog(interaction);
    DialogWidgets w(dialog);
    QVERIFY(w.complete());
    dialog.set_values(true, QStringLiteral("alt.data"), 30);

    w.path_button->click();
    QCOMPARE(interaction.chooser_titles, QStringList{QStringLiteral("Pfad angeben")});
    // The proposal is telvista.data, not the alt.data the dialog was filled with.
    QCOMPARE(interaction.proposals, QStringList{QStringLiteral("telvista.data")});
    QCOMPARE(w.path->text(), expected);
}

void TestDataFile::ok_reports_the_options_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("interval");
    // Switching off is accepted with any path, even an empty one.
    QTest::newRow("on") << true << "fahrt.data" << 1;
    QTest::newRow("off keeps the path") << false << "/var/tmp/x.data" << 99999;
    QTest::newRow("off with an empty path") << false << QString() << 30;
}

void TestDataFile::ok_reports_the_options()
{
    QFETCH(bool, on);
    QFETCH(QString, path);
    QFETCH(int, interval);
    datafiledialog dialog(interaction);
    DialogWidgets w(dialog);
    QVERIFY(w.complete());
    // Filled with the opposite state and other values, so the request can only carry what the
    // widgets were given.
    dialog.set_values(!on, QStringLiteral("vorher.data"), 12);
    OptionRequests requests(dialog);

    w.box->setChecked(on);
    w.path->setText(path);
    w.interval->setValue(interval);
    w.click(QDialogButtonBox::Ok);

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Exactly one request, carrying the widget values.
    QCOMPARE(requests.list.size(), 1);
    QCOMPARE(requests.list[0].on, on);
    QCOMPARE(requests.list[0].path, path);
    QCOMPARE(requests.list[0].interval, interval);
}

void TestDataFile::cancel_reports_nothing()
{
    datafiledialog dialog(interaction);
    DialogWidgets w(dialog);
    QVERIFY(w.complete());
    OptionRequests requests(dialog);
    // Changes are made and then cancelled: the dialog is rejected and nothing is requested.
    w.box->setChecked(true);
    w.path->setText(QStringLiteral("neu.data"));
    w.click(QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(requests.list.isEmpty());
}

// A cancelled path chooser empties the path: OK then refuses to switch
// recording on, says why and keeps the dialog open, and the options stay as
// they were, also for the next start.
void TestDataFile::no_recording_into_an_empty_path()
{
    make_window();
    // The path the window offers before the dialog runs, used to show that it is kept.
    const QString old_path = shown().path;
    int opened = 0;
    interaction.during_modal = [&](QDialog &dialog) {
        DialogWidgets w(dialog);
        QVERIFY(w.complete());
        // Shown so that isVisible and focusWidget mean something inside the callback.
        dialog.show();
        w.box->setChecked(true);
        w.path_button->click();  // cancelled
        QCOMPARE(w.path->text(), QString());
        w.click(QDialogButtonBox::Ok);
        QVERIFY(dialog.isVisible());
        QCOMPARE(interaction.messages.size(), 1);
        QCOMPARE(interaction.messages[0].icon, QMessageBox::Information);
        QCOMPARE(interaction.messages[0].title, QStringLiteral("Datenfile abspeichern"));
        QCOMPARE(interaction.messages[0].text, QStringLiteral("Kein Speicherort angegeben\nBitte einen Speicherort für "
                                                              "das Datenfile wählen oder das Speichern ausschalten."));
        QVERIFY(interaction.messages[0].blocking);
        // Focus goes to the empty path field.
        QCOMPARE(dialog.focusWidget(), w.path);
        ++opened;
        // The first opening gives up with Cancel. The second opening, after the messages were
        // cleared, meets the same refusal and then supplies a path.
        if (opened == 1) {
            w.click(QDialogButtonBox::Cancel);
        } else {
            // Given a path, the same OK takes the options.
            w.path->setText(QStringLiteral("neu.data"));
            w.click(QDialogButtonBox::Ok);
            QVERIFY(!dialog.isVisible());
        }
    };
    form(*window).actionDatafile->trigger();
    QCOMPARE(opened, 1);
    const ShownDataFile kept = shown();
    QVERIFY(!kept.on);
    QCOMPARE(kept.path, old_path);
    QVERIFY(!form(*window).actionDatafile->isChecked());
    // The settings are saved and a new window started without clearing the messages, so a count
    // still at 1 shows the new window reported no failure.
    save_settings(*window);
    make_window();
    QCOMPARE(interaction.messages.size(), 1);  // no failure at the next start

    interaction.messages.clear();
    form(*window).actionDatafile->trigger();
    QCOMPARE(opened, 2);
    // Confirmed with a path, recording writes the file at once; the one message left is the
    // refusal from before.
    QCOMPARE(file_lines(QStringLiteral("neu.data")).size(), 30);
    const ShownDataFile taken = shown();
    QVERIFY(taken.on);
    QCOMPARE(taken.path, QStringLiteral("neu.data"));
    QCOMPARE(interaction.messages.size(), 1);
}

void TestDataFile::menu_action_runs_the_dialog_data()
{
    // Each start state is switched by the dialog, then confirmed or cancelled; all four rows share
    // one window.
    QTest::addColumn<bool>("start_on");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("switch on") << false << true;
    QTest::newRow("switch on, cancelled") << false << false;
    QTest::newRow("switch off") << true << true;
    QTest::newRow("switch off, cancelled") << true << false;
}

void TestDataFile::menu_action_runs_the_dialog()
{
    QFETCH(bool, start_on);
    QFETCH(bool, confirm);
    window_for_rows();
    QString old_path = QStringLiteral("vorher.data");
    const int old_interval = 12;
    change_data_file(*window, interaction, start_on, old_path, old_interval);
    // The file exists only if recording was on, so only then does removing it succeed.
    QCOMPARE(QFile::remove(old_path), start_on);
    interaction.modal_titles.clear();  // the dialog that set the start up

    bool handed_in = false;
    interaction.during_modal = [&](QDialog &dialog) {
        DialogWidgets w(dialog);
        QVERIFY(w.complete());
        // The dialog's parent is the main window, and it opens with the current options, its frame
        // enabled only when recording is on.
        QCOMPARE(dialog.parent(), window.get());
        QCOMPARE(w.box->isChecked(), start_on);
        QCOMPARE(w.frame->isEnabled(), start_on);
        QCOMPARE(w.path->text(), old_path);
        QCOMPARE(w.interval->value(), old_interval);
        handed_in = true;

        w.box->setChecked(!start_on);
        w.path->setText(QStringLiteral("menu.data"));
        w.interval->setValue(5);
        w.click(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    };
    // Runs the dialog modally; during_modal checks what the dialog was handed and changes all
    // three options.
    form(*window).actionDatafile->trigger();

    QCOMPARE(interaction.modal_titles, QStringList{QStringLiteral("Datenfile abspeichern")});
    QVERIFY(handed_in);
    const bool now_on = confirm ? !start_on : start_on;
    QCOMPARE(form(*window).actionDatafile->isChecked(), now_on);
    QCOMPARE(probe(*window).df_timer().isActive(), now_on);
    // menu.data appears only when OK switches recording on.
    QCOMPARE(QFile::exists(QStringLiteral("menu.data")), confirm && now_on);
    // vorher.data was removed above and is not written again in any row.
    QVERIFY(!QFile::exists(QStringLiteral("vorher.data")));
    QVERIFY(interaction.messages.isEmpty());
    const ShownDataFile after = shown();
    QCOMPARE(after.on, now_on);
    // Cancel keeps the old path and interval; OK takes menu.data and 5 s.
    QCOMPARE(after.path, confirm ? QStringLiteral("menu.data") : old_path);
    QCOMPARE(after.interval, confirm ? 5 : old_interval);
}

// As with any Q_OBJECT class declared in a source file, the test class needs the moc include that
// follows.
TELVISTA_TEST_MAIN(TestDataFile)
#include "tst_data_file.moc"
