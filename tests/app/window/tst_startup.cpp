/*
 * Checks start-up and shut-down of the main window: the boxes raised when config.txt is missing,
 * wrong or not a plain file, where the configuration is read from and written back to, that
 * start-up boxes do not hold up reception, and that quitting by menu, tray, closing or signal
 * saves the settings once. It also covers the tray, the about box, the help window and when the
 * auxiliary windows are made. Before every test, init removes the saved settings, the working
 * directory's config.txt and the user's one. FakeInteraction records message boxes, modal titles,
 * file-chooser titles and opened URLs instead of showing them, and answers dialogs through queued
 * callbacks or while_modal. Most windows get kLoopbackArgs; tests that read a configuration pass
 * an empty argument list.
 */
#include "app/window/main_window.h"
#include "files/config_file.h"
#include "harness/window_probe.h"
#include "support/fake_interaction.h"
#include "support/query_program.h"
#include "harness/sandbox.h"
#include "support/sentences.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUdpSocket>

#include <atomic>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Without config.txt the defaults would name the device network; the
// command line keeps the window on loopback.
const QStringList kLoopbackArgs = {"telvista", "-devip", "127.0.0.2", "-uip", "127.0.0.1"};

// config.txt in the user's configuration folder.
QString user_config()
{
    // With XDG_CONFIG_HOME unset the variable reads as empty, so the path starts at "/telvista".
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/telvista/config.txt");
}

// The tail of a configuration box: the places looked in, or the file read.
QString places_looked_in()
{
    // The expected order is the working directory's file, then the user's one, then
    // XDG_CONFIG_DIRS with the file name appended once to the whole variable.
    return QStringLiteral("\n\nGesucht in:\n") + QDir::current().absoluteFilePath(QStringLiteral("config.txt"))
           + QLatin1Char('\n') + user_config() + QLatin1Char('\n') + qEnvironmentVariable("XDG_CONFIG_DIRS")
           + QStringLiteral("/telvista/config.txt");
}
QString file_read()
{
    // Only the working directory's file is named when it was found but rejected.
    return QStringLiteral("\n\nDatei: ") + QDir::current().absoluteFilePath(QStringLiteral("config.txt"));
}

// "Änderungen speichern" in the connection options after a change of field:
// the box it raises, if any.
QString save_answer(QMainWindow &window, FakeInteraction &interaction)
{
    // Queued for the next modal dialog: choose TCP, change the port to 4100 and press save.
    interaction.modal_answers << [](QDialog &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonTCP"))->click();
        dialog.findChild<QLineEdit *>(QStringLiteral("editTCPPort"))->setText(QStringLiteral("4100"));
        dialog.findChild<QPushButton *>(QStringLiteral("ButtonSave"))->click();
    };
    // Counting before the trigger tells whether the save raised a new box; an empty result means
    // it did not.
    const qsizetype before = interaction.messages.size();
    form(window).actionVerbindungsoptionen->trigger();
    return interaction.messages.size() > before ? interaction.messages.last().text : QString();
}
// The box expected whenever the configuration was not read from a valid file, so changes cannot be
// written back.
const QString kNotSaved = QStringLiteral("Problem mit der Konfigurationsdatei\n Änderungen werden nicht gespeichert");
}

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missing_config_file();
    void config_file_without_section();
    void config_file_is_read();
    void config_file_from_the_user_folder_is_read_and_saved();
    void config_file_that_is_no_plain_file_data();
    void config_file_that_is_no_plain_file();
    void start_up_boxes_do_not_hold_up_reception_data();
    void start_up_boxes_do_not_hold_up_reception();
    void serial_failure_box_does_not_block();
    void quit_with_the_window_shown_data();
    void quit_with_the_window_shown();
    void window_without_tray();
    void closing_without_tray_saves_and_quits();
    void ending_by_signal_saves_settings_data();
    void ending_by_signal_saves_settings();
    void settings_are_saved_once_when_the_loop_ends();
    void tray_click_reasons();
    void about_box_and_link();
    void about_box_enter_closes_it();
    void help_window_keeps_its_page();
    void auxiliary_windows_are_made_when_first_wanted();

private:
    // Without arguments the window keeps to loopback; pass an empty list to let the configuration
    // decide.
    std::unique_ptr<QMainWindow> make_window(const QStringList &args = kLoopbackArgs);
    FakeInteraction interaction;
};

void TestStartup::init()
{
    test_env::clear_settings();
    QFile::remove(QStringLiteral("config.txt"));
    QDir().rmdir(QStringLiteral("config.txt"));  // left by a failed run
    // Also removed so no test reads the user's configuration by accident.
    QFile::remove(user_config());
    // Drops messages, answers and recorded URLs from the previous test.
    interaction = FakeInteraction();
}

std::unique_ptr<QMainWindow> TestStartup::make_window(const QStringList &args)
{
    return make_main_window(args, &interaction);
}

void TestStartup::missing_config_file()
{
    auto window = make_window();
    // Exactly one box, an information box titled "Fehler", listing the places looked in.
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Die Konfigurationsdatei konnte nicht geöffnet werden\n"
                                                          "Es wird die Standartkonfiguration verwendet")
                                               + places_looked_in());
    // The same problem is logged in the debug window.
    QVERIFY(probe(*window).debug_text().toPlainText().contains(
        QStringLiteral("Fehler bei der Konfigurationsdatei\nStandartkonfiguration wird verwendet")));
    // The title ends in the device address given on the command line.
    QCOMPARE(window->windowTitle(), QStringLiteral("Telvista 127.0.0.2"));
    QVERIFY(!form(*window).ButtonPolling->isHidden());
    // Defaults apply: the polling button is shown with its default text.
    QCOMPARE(form(*window).ButtonPolling->text(), QStringLiteral("Schnelle Datenabfrage"));
    // Saving connection options is refused, since there was no file to write to.
    QCOMPARE(save_answer(*window, interaction), kNotSaved);
}

void TestStartup::config_file_without_section()
{
    QFile file(QStringLiteral("config.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A header and a key but no [End] line: the file is rejected as wrong.
    file.write("[Configuration for Telvista]\npolling_text_1 = Daten holen\n");
    file.close();

    auto window = make_window();
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].text,
             QStringLiteral("Falsche Konfigurationsdatei\nEs wird die Standartkonfiguration verwendet") + file_read());
    QVERIFY(probe(*window).debug_text().toPlainText().contains(
        QStringLiteral("Falsche Konfigurationsdatei\nStandartkonfiguration wird verwendet")));
    // The key's text is not applied; the default text stays.
    QCOMPARE(form(*window).ButtonPolling->text(), QStringLiteral("Schnelle Datenabfrage"));
    QCOMPARE(save_answer(*window, interaction), kNotSaved);
}

void TestStartup::config_file_is_read()
{
    test_env::write_loopback_config(
        QStringLiteral("polling_rate = 5\r\npolling_button = no\r\npolling_text_1 = Daten holen\r\n"
                       "snmp_process = true\r\n"));
    // An empty argument list, so addresses come from the file.
    auto window = make_window({});
    // A valid file raises no box.
    QVERIFY(interaction.messages.isEmpty());
    // Polled every 5 ms: two ticks come long before the default's first.
    QSignalSpy ticks(&polling(*window), &SnmpPolling::tick);
    form(*window).actionPolling->trigger();
    // The first trigger starts polling; 900 ms leaves room for two ticks at 5 ms.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 900);
    // The second trigger stops polling again.
    form(*window).actionPolling->trigger();
    // polling_button = no hides the button while its text still follows polling_text_1.
    QVERIFY(form(*window).ButtonPolling->isHidden());
    QCOMPARE(form(*window).ButtonPolling->text(), QStringLiteral("Daten holen"));
    // The action in the menu takes the configured text too.
    QCOMPARE(form(*window).actionPolling->text(), QStringLiteral("Daten holen"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Telvista 127.0.0.2"));
    QCOMPARE(form(*window).gpio_analog->maximum(), 13186);
}

// Started from a folder without config.txt (from the desktop), the program
// reads the user's one, and "Änderungen speichern" rewrites that file rather
// than making a new one in the working directory.
void TestStartup::config_file_from_the_user_folder_is_read_and_saved()
{
    QVERIFY(QDir().mkpath(QFileInfo(user_config()).path()));
    QFile file(user_config());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A complete file with [End]; tcp_port 4000 is what the save must replace.
    file.write("[Configuration for Telvista]\ndevice_ip = 127.0.0.2\nudp_ip = 127.0.0.1\n"
               "data_input = none\ntcp_port = 4000\npolling_rate = 5\n[End]\n");
    file.close();

    auto window = make_window({});
    QVERIFY(interaction.messages.isEmpty());
    // Device address from the user's file.
    QCOMPARE(window->windowTitle(), QStringLiteral("Telvista 127.0.0.2"));  // not the built-in address

    interaction.modal_answers << [](QDialog &dialog) {
        dialog.findChild<QRadioButton *>(QStringLiteral("radioButtonTCP"))->click();
        dialog.findChild<QLineEdit *>(QStringLiteral("editTCPPort"))->setText(QStringLiteral("4100"));
        dialog.findChild<QPushButton *>(QStringLiteral("ButtonSave"))->click();
    };
    form(*window).actionVerbindungsoptionen->trigger();
    // Saving succeeds without a box.
    QVERIFY(interaction.messages.isEmpty());
    // No new file appears in the working directory.
    QVERIFY(!QFile::exists(QStringLiteral("config.txt")));
    // The same QFile was closed after writing; reopened, it reads what the save wrote.
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    // The trailing space after each value makes sure the value ends there, so a line such as
    // "tcp_port = 41000" would not match.
    QVERIFY2(saved.contains("data_input = tcp ") && saved.contains("tcp_port = 4100 "), saved.constData());
}

// Only a regular file of sane size is read. A FIFO would hold up the start
// until somebody writes to it: should the constructor wait on one, a helper
// writes a valid section into it, so the test fails instead of hanging.
void TestStartup::config_file_that_is_no_plain_file_data()
{
    QTest::addColumn<QString>("kind");
    // Each row names a kind of path that must be rejected instead of read.
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("larger than the limit") << "large";
    QTest::newRow("directory") << "directory";
}

void TestStartup::config_file_that_is_no_plain_file()
{
    QFETCH(QString, kind);
    // A valid section used as the FIFO's content and as both ends of the large file.
    const QByteArray valid = "[Configuration for Telvista]\npolling_text_1 = Daten holen\n[End]\n";
    // built is set once the constructor has returned; rescued records that the helper had to
    // write.
    std::atomic<bool> built{false};
    std::atomic<bool> rescued{false};
    std::thread rescue;
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo("config.txt", 0600), 0);
        // Opening a FIFO for writing without blocking fails while no one has it open for reading,
        // so a successful open means the constructor is reading and waiting.
        rescue = std::thread([&built, &rescued, &valid] {
            while (!built) {
                const int fd = ::open("config.txt", O_WRONLY | O_NONBLOCK);  // fails while nobody reads
                if (fd >= 0) {
                    rescued = true;
                    // Writes the valid section and closes, which lets a waiting constructor go on;
                    // the test then fails on rescued.
                    [[maybe_unused]] const ssize_t n = ::write(fd, valid.constData(), valid.size());
                    ::close(fd);
                    return;
                }
                // Retries every 20 ms until the window is built.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    } else if (kind == QLatin1String("large")) {
        QFile file(QStringLiteral("config.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(valid);
        // The filler puts the file over kMaxConfigFileBytes while it still begins with a valid
        // section.
        file.write(QByteArray(kMaxConfigFileBytes, '#'));
        file.write(valid);
        file.close();
    } else {
        // A directory named config.txt.
        QVERIFY(QDir().mkdir(QStringLiteral("config.txt")));
    }

    auto window = make_window();
    // Stops the helper's loop before it is joined.
    built = true;
    if (rescue.joinable())
        rescue.join();
    if (kind == QLatin1String("directory"))
        QDir().rmdir(QStringLiteral("config.txt"));
    QVERIFY2(!rescued, "the constructor waited for a writer of the FIFO");

    QCOMPARE(form(*window).ButtonPolling->text(), QStringLiteral("Schnelle Datenabfrage"));
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].text,
             QStringLiteral("Falsche Konfigurationsdatei\nEs wird die Standartkonfiguration verwendet") + file_read());
    // The box for a rejected file does not block.
    QVERIFY(!interaction.messages[0].blocking);
    QVERIFY(probe(*window).debug_text().toPlainText().contains(
        QStringLiteral("Falsche Konfigurationsdatei\nStandartkonfiguration wird verwendet")));
    QCOMPARE(save_answer(*window, interaction), kNotSaved);
}

// Boxes raised while the window is built are shown without waiting for OK:
// the channel is open when the constructor returns and takes data at once.
void TestStartup::start_up_boxes_do_not_hold_up_reception_data()
{
    QTest::addColumn<QByteArray>("config");  // empty: no config.txt
    QTest::addColumn<QString>("config_box");
    QTest::newRow("no config.txt") << QByteArray()
                                   << "Die Konfigurationsdatei konnte nicht geöffnet werden\n"
                                      "Es wird die Standartkonfiguration verwendet" + places_looked_in();
    QTest::newRow("config.txt without a section") << QByteArray("udp_port = 1\n")
                                                  << "Falsche Konfigurationsdatei\n"
                                                     "Es wird die Standartkonfiguration verwendet" + file_read();
}

void TestStartup::start_up_boxes_do_not_hold_up_reception()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, config_box);
    // An empty row means no config.txt at all.
    if (!config.isEmpty()) {
        QFile file(QStringLiteral("config.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(config);
    }
    {
        QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
        // Data-file recording is switched on with a path in a folder that does not exist, which
        // raises the second box.
        settings.setValue(QStringLiteral("df_status"), true);
        settings.setValue(QStringLiteral("df_path"), QStringLiteral("kein/verzeichnis/telvista.data"));
    }
    QUdpSocket device;
    QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QUdpSocket free_port;  // a free port on the program's side
    QVERIFY(free_port.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    // The port is taken and released at once so the program can bind it.
    const quint16 port = free_port.localPort();
    free_port.close();

    // The program listens on the freed port.
    auto window = make_window(kLoopbackArgs + QStringList{QStringLiteral("-uport"), QString::number(port)});
    // The UDP channel is open as soon as the constructor returns.
    QVERIFY(probe(*window).link().udp_active());
    // The configuration box comes first, then the data-file box, and neither blocks.
    QCOMPARE(interaction.messages.size(), 2);
    QCOMPARE(interaction.messages[0].text, config_box);
    QCOMPARE(interaction.messages[1].text, QStringLiteral("Datenfile kann nicht geschrieben werden"));
    for (const FakeInteraction::Message &box : interaction.messages)
        QVERIFY2(!box.blocking, qPrintable(box.text));

    // Sent from the device address to the program's port.
    device.writeDatagram(wire("$GPTXT,ADCA,12000,a,b,700"), QHostAddress(QStringLiteral("127.0.0.1")), port);
    // QTRY_COMPARE runs the event loop until the datagram is read and the gauge shows 700 from the
    // sentence.
    QTRY_COMPARE(form(*window).gpio_analog->value(), 700);
}

void TestStartup::serial_failure_box_does_not_block()
{
    // A serial port that does not exist, so opening fails.
    test_env::write_loopback_config(QStringLiteral("data_input = serial\nserial_port = /dev/kein-port\n"));
    auto window = make_window({});
    // Serial stays the chosen channel although opening it failed.
    QVERIFY(probe(*window).link().serial_active());
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].text,
             QStringLiteral("Serielle Schnittstelle konnte nicht geöffnet werden\n Bitte überprüfen Sie Ihre Einstellungen"));
    // The failure box does not block.
    QVERIFY(!interaction.messages[0].blocking);
}

// With a tray host, closing the window only hides it; "Beenden" from the
// window's menu or the tray's must still end the program with the window
// shown, and save the settings first.
namespace {
// Shows a widget when the watched window gets a close event.
class ShowOnClose : public QObject
{
public:
    // The widget is not owned; it must outlive the filter.
    explicit ShowOnClose(QWidget *widget) : widget(widget) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Every close event shows the widget again.
        if (event->type() == QEvent::Close)
            widget->show();
        // Returning false lets the close event still reach the window.
        return false;
    }

private:
    QWidget *widget;
};
} // namespace

void TestStartup::quit_with_the_window_shown_data()
{
    QTest::addColumn<bool>("from_tray");
    QTest::newRow("window menu") << false;
    QTest::newRow("tray menu") << true;
}

void TestStartup::quit_with_the_window_shown()
{
    QFETCH(bool, from_tray);
    auto window = make_window();
    // Forced, so closing only hides the window as it would with a tray host.
    probe(*window).set_tray_available(true);  // as with a tray host
    // The tray host shows its balloon while the window closes to the tray, a
    // top-level window of its own that nobody closes (offscreen there is none).
    QWidget balloon(nullptr, Qt::ToolTip);
    ShowOnClose balloon_on_close(&balloon);
    // The balloon is shown whenever the window gets a close event.
    window->installEventFilter(&balloon_on_close);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Ticked after start, so a saved true proves the settings were written on quitting.
    probe(*window).display_check(PanelsController::Panel::Mip)->setChecked(true);

    QAction *beenden = form(*window).actionBeenden;
    if (from_tray) {
        const QList<QAction *> entries = probe(*window).tray_icon().contextMenu()->actions();
        // The tray menu has three entries, and "Beenden" is the last.
        QCOMPARE(entries.size(), 3);
        beenden = entries.last();
        QCOMPARE(beenden->text(), QStringLiteral("Beenden"));
    }
    // Triggered once the event loop below is running.
    QTimer::singleShot(0, beenden, &QAction::trigger);
    QTimer give_up;  // the loop would otherwise run on with the window hidden
    give_up.setSingleShot(true);
    // Exit code 1 makes the comparison below fail instead of hanging.
    connect(&give_up, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    give_up.start(5000);
    // Only "Beenden" ends the loop with 0 here.
    QCOMPARE(QApplication::exec(), 0);

    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    QCOMPARE(settings.value(QStringLiteral("show_mip")).toBool(), true);
}

// Without a system tray (as here, offscreen) the window is the only way in.
void TestStartup::window_without_tray()
{
    // The offscreen platform offers no tray, which this test relies on.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    auto window = make_window();
    QVERIFY(window->isVisible());
    // Quitting is not left to Qt's last-window rule.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
}

void TestStartup::closing_without_tray_saves_and_quits()
{
    auto window = make_window();
    probe(*window).display_check(PanelsController::Panel::Mip)->setChecked(true);
    // The close is accepted and saves the settings on the way.
    QVERIFY(window->close());
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    QCOMPARE(settings.value(QStringLiteral("show_mip")).toBool(), true);
}

void TestStartup::ending_by_signal_saves_settings_data()
{
    QTest::addColumn<int>("signal");
    // Each row sends one signal to the running program.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// The program itself, ended as a shutdown or the run script ends it: it
// quits normally and has saved its settings.
void TestStartup::ending_by_signal_saves_settings()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QDir home(dir.path());
    // The program gets its own configuration, runtime and working folders under a temporary
    // directory.
    for (const char *sub : {"config", "runtime", "work"})
        QVERIFY(home.mkpath(QLatin1String(sub)));
    // Owner-only rights for the runtime folder, as Qt expects of XDG_RUNTIME_DIR.
    QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(home.filePath("work/config.txt"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[Configuration for Telvista]\ndevice_ip = 127.0.0.2\nudp_ip = 127.0.0.1\ndata_input = none\n[End]\n");
    config.close();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen and with every XDG folder in the temporary directory, the program touches none of
    // the user's files.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.filePath("work"));
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The program path comes from the build through TELVISTA_PROGRAM.
    program.start(QStringLiteral(TELVISTA_PROGRAM), {"-devip", "127.0.0.2", "-uip", "127.0.0.1"});
    QVERIFY(program.waitForStarted());

    // Sent once the program handles the signal (before, it would only die).
    const auto catches = [&] {
        QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1) != 0;
        }
        return false;
    };
    // Waits up to 10 s for the handler to be installed.
    QTRY_VERIFY_WITH_TIMEOUT(catches(), 10000);
    QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
    // The program must end by itself, normally and with exit code 0.
    QVERIFY(program.waitForFinished(15000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    // The settings file under the temporary XDG_CONFIG_HOME, read in INI format.
    QSettings saved(home.filePath("config/Corvanet/Telvista.conf"), QSettings::IniFormat);
    QVERIFY2(QFile::exists(saved.fileName()), qPrintable(saved.fileName()));
    // Keys written by the save are there with the values they had.
    QCOMPARE(saved.value("df_interval").toInt(), 30);
    QCOMPARE(saved.value("extend").toString(), QStringLiteral("false"));
}

// The application's quit saves the settings (as main connects it), once:
// after "Beenden" has saved them, the end of the loop writes nothing more.
void TestStartup::settings_are_saved_once_when_the_loop_ends()
{
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    // Two rounds: the loop ended directly, and ended through "Beenden".
    for (const bool beenden : {false, true}) {
        test_env::clear_settings();
        auto window = make_window();
        // Fetched anew on each call, so both lambdas act on the current window's check.
        const auto mip = [&] { return probe(*window).display_check(PanelsController::Panel::Mip); };
        mip()->setChecked(true);
        // Changed between "Beenden" and the end of the loop: not saved again.
        QMetaObject::Connection late
            = connect(qApp, &QCoreApplication::aboutToQuit, window.get(), [&] { mip()->setChecked(false); });
        QMetaObject::Connection save
            = connect(qApp, &QCoreApplication::aboutToQuit, window.get(), [&window] {
                  // Calls save_settings_at_end by name, so it must stay invokable through the
                  // meta-object system.
                  QMetaObject::invokeMethod(window.get(), "save_settings_at_end", Qt::DirectConnection);
              });
        // With "Beenden" the settings are saved while Mip is ticked and the end save adds nothing,
        // so true stays; without it only the end save runs, after the untick, so false is written.
        if (beenden)
            QTimer::singleShot(0, form(*window).actionBeenden, &QAction::trigger);
        else
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCOMPARE(QApplication::exec(), 0);
        disconnect(late);
        disconnect(save);
        // Rereads the file written by the window's own settings object.
        settings.sync();
        QVERIFY(settings.contains(QStringLiteral("show_mip")));
        QCOMPARE(settings.value(QStringLiteral("show_mip")).toBool(), beenden);
    }
}

void TestStartup::tray_click_reasons()
{
    auto window = make_window();
    // Hidden, so only the tray can bring the window back.
    window->hide();
    QSystemTrayIcon &tray = probe(*window).tray_icon();
    emit tray.activated(QSystemTrayIcon::DoubleClick);
    emit tray.activated(QSystemTrayIcon::Context);
    emit tray.activated(QSystemTrayIcon::MiddleClick);
    // Double, context and middle clicks leave the window hidden.
    QVERIFY(window->isHidden());
    emit tray.activated(QSystemTrayIcon::Trigger);
    // Only a plain click shows it.
    QVERIFY(window->isVisible());
    QCOMPARE(probe(*window).tray_icon().toolTip(), QStringLiteral("Telvista"));
}

void TestStartup::about_box_and_link()
{
    auto window = make_window();
    // Called while the box is modal: presses the link.
    interaction.while_modal = [](QDialog &box) {
        box.findChild<QPushButton *>(QStringLiteral("about_link"))->click();
    };
    form(*window).actionAbout->trigger();
    // Reset so later dialogs in this test are not touched.
    interaction.while_modal = nullptr;
    QCOMPARE(interaction.modal_titles, QStringList{QStringLiteral("Über Telvista")});
    QCOMPARE(interaction.urls.size(), 1);
    // The link goes out over https through the URL opener.
    QCOMPARE(interaction.urls[0].scheme(), QStringLiteral("https"));
}

// Enter closes the box, with the focus wherever the box put it and with it
// on the link, and opens no browser; every text fits its label. With a
// folder for pictures (the Xvfb run of tray_e2e.sh) the box is kept as one.
void TestStartup::about_box_enter_closes_it()
{
    // Pictures copied from the resources folder, so the box is built with them.
    QVERIFY(sandbox::copy_pictures(QStringLiteral(RESOURCES_DIR)));
    auto window = make_window();
    // Collects the object names of texts that do not fit.
    QStringList clipped;  // texts that do not fit where they are shown
    QList<int> results;
    for (const bool focus_on_link : {false, true}) {
        interaction.while_modal = [&](QDialog &box) {
            // Shown and exposed, so sizes and geometry are real.
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            auto *link = box.findChild<QPushButton *>(QStringLiteral("about_link"));
            QVERIFY(link);
            QCOMPARE(link->text(), QStringLiteral("www.corvanet.de"));
            QCOMPARE(box.findChild<QLabel *>(QStringLiteral("about_name"))->text(),
                     QStringLiteral("Telvista\nVersion 2.6.0"));
            QList<QWidget *> texts{link};
            for (QLabel *label : box.findChildren<QLabel *>())
                texts << label;
            for (const QWidget *text : texts) {
                // A text counts as clipped when it is narrower or lower than its size hint, or
                // when it reaches outside the box.
                if (text->width() < text->sizeHint().width() || text->height() < text->sizeHint().height()
                    || !box.rect().contains(text->geometry()))
                    clipped << text->objectName();
            }
            const QString folder = qEnvironmentVariable("TELVISTA_ARTIFACTS");
            // A picture of the box is saved only in the first round, and only when the artifacts
            // folder is set.
            if (!folder.isEmpty() && !focus_on_link)
                QVERIFY(box.grab().save(QDir(folder).filePath(QStringLiteral("about_box.png"))));
            if (focus_on_link)
                link->setFocus();
            // Return goes to the focused widget, or to the box when nothing has focus.
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Return);
            // The box's result if Return closed it, else -1.
            results << (box.isHidden() ? box.result() : -1);
        };
        form(*window).actionAbout->trigger();
    }
    // Return accepts the box in both rounds, also with the link focused.
    QCOMPARE(results, QList<int>({QDialog::Accepted, QDialog::Accepted}));
    // No browser was opened by Return.
    QVERIFY(interaction.urls.isEmpty());
    QCOMPARE(clipped, QStringList());
}

void TestStartup::help_window_keeps_its_page()
{
    // The help page is read from the working directory.
    QFile page(QStringLiteral("Beschreibung_Telvista.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Hilfe</h1><p>Bedienung</p></body></html>");
    page.close();

    auto window = make_window();
    QTextBrowser *help = probe(*window).help_window();
    QCOMPARE(help->windowTitle(), QStringLiteral("Hilfe Telvista"));
    QVERIFY(help->isHidden());
    form(*window).actionBeschreibung->trigger();
    QVERIFY(help->isVisible());
    // Closing only hides the help window; the next trigger shows it again with the same page.
    help->close();
    QVERIFY(help->isHidden());
    form(*window).actionBeschreibung->trigger();
    QVERIFY(help->isVisible());
    QVERIFY(help->toPlainText().contains(QStringLiteral("Bedienung")));
}

// The auxiliary windows do not exist before they are first wanted; then
// they are made with their connections.
void TestStartup::auxiliary_windows_are_made_when_first_wanted()
{
    auto window = make_window();
    // Counts top-level widgets with the given title.
    const auto titled = [](const QString &title) {
        int count = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            count += top->windowTitle() == title;
        return count;
    };
    QCOMPARE(titled(QStringLiteral("Debugfenster Telvista")), 0);
    // None of these window types exists before it is wanted.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        const QByteArray type = top->metaObject()->className();
        QVERIFY2(type != "QTextBrowser" && type != "DrWindow" && type != "OriWidget" && type != "AcceptanceWindow",
                 type.constData());
    }

    form(*window).actionDebugfenster->trigger();
    // The debug window is made once, on its first trigger.
    QCOMPARE(titled(QStringLiteral("Debugfenster Telvista")), 1);
    // The chooser gets an empty name, so nothing is written.
    interaction.file_names = QStringList{QString()};
    probe(*window).debug_text().window()->findChild<QPushButton *>(QStringLiteral("debug_save"))->click();
    // The debug window's save button is connected to the file chooser.
    QCOMPARE(interaction.chooser_titles, QStringList{QStringLiteral("Inhalt speichern")});

    // Links in the help window go to the URL opener.
    emit probe(*window).help_window()->anchorClicked(QUrl(QStringLiteral("https://www.corvanet.de/")));
    QCOMPARE(interaction.urls, QList<QUrl>{QUrl(QStringLiteral("https://www.corvanet.de/"))});

    interaction.file_names = QStringList{QString()};
    emit probe(*window).ac_window().save_requested();
    // The acceptance window's save request opens a second chooser.
    QCOMPARE(interaction.chooser_titles.size(), 2);

    // Starting orientation with 1000 starts the orientation timer.
    emit probe(*window).gyro().ori_start(1000);
    QVERIFY(probe(*window).orientation_timer().isActive());
    emit probe(*window).position_window().close_requested();
    // A close request from the position window stops it again.
    QVERIFY(!probe(*window).orientation_timer().isActive());
}

TELVISTA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
