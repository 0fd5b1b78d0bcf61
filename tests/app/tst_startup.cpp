/*
 * Builds the real telvista window with a `FakeInteraction`, which records message boxes, modal
 * dialog titles and opened links instead of showing them. `init` runs before each test: it clears
 * the stored settings, removes config.txt from the working directory and resets the fake. Every
 * test therefore starts with no configuration file unless it writes one. `make_window` passes the
 * loopback arguments by default. The tests cover falling back to defaults, reading the file, tray
 * clicks, saving on close, the about box and the help window.
 */
#include "app/telvista.h"
#include "support/fake_interaction.h"
#include "support/test_env.h"
#include "ui_telvista.h"

#include <QCheckBox>
#include <QTextBrowser>
#include <QTextEdit>

namespace {
// Without config.txt the defaults would name the device network; the
// command line keeps the window on loopback.
const QStringList kLoopbackArgs = {"telvista", "-devip", "127.0.0.2", "-uip", "127.0.0.1"};
}

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void missing_config_file();
    void config_file_without_section();
    void config_file_is_read();
    void window_without_tray();
    void closing_without_tray_saves_and_quits();
    void tray_click_reasons();
    void about_box_and_link();
    void help_window_keeps_its_page();

private:
    std::unique_ptr<telvista> make_window(const QStringList &args = kLoopbackArgs);
    // The window receives this object's address. As a member it outlives every window a test
    // makes, and the tests read what it recorded.
    FakeInteraction interaction;
};

void TestStartup::init()
{
    test_env::clear_settings();
    // With config.txt gone, a test sees the missing-file path unless it writes its own file.
    QFile::remove(QStringLiteral("config.txt"));
    // A fresh fake gives each test empty message and link lists to count.
    interaction = FakeInteraction();
}

std::unique_ptr<telvista> TestStartup::make_window(const QStringList &args)
{
    return std::make_unique<telvista>(args, nullptr, &interaction);
}

void TestStartup::missing_config_file()
{
    auto window = make_window();
    // `config_ok` is false when the window fell back to its built-in configuration.
    QVERIFY(!window->config_ok);
    // A missing file gives exactly one information box. The debug window gets a second, shorter
    // wording of the same fault.
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].icon, QMessageBox::Information);
    QCOMPARE(interaction.messages[0].title, QStringLiteral("Fehler"));
    QCOMPARE(interaction.messages[0].text, QStringLiteral("Die Konfigurationsdatei konnte nicht geöffnet werden\n"
                                                          "Es wird die Standartkonfiguration verwendet"));
    QVERIFY(window->debug_text->toPlainText().contains(
        QStringLiteral("Fehler bei der Konfigurationsdatei\nStandartkonfiguration wird verwendet")));
    // The fallback configuration uses a polling rate of 1000, not anything from a file.
    QCOMPARE(window->config.polling_rate, 1000);
    // The title carries the device address from -devip in the loopback arguments.
    QCOMPARE(window->windowTitle(), QStringLiteral("Telvista 127.0.0.2"));
}

void TestStartup::config_file_without_section()
{
    QFile file(QStringLiteral("config.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file opens but is refused as the wrong file, so its polling_rate of 5 is not taken and
    // the default 1000 stays.
    file.write("[Configuration for Telvista]\npolling_rate = 5\n");
    file.close();

    auto window = make_window();
    QVERIFY(!window->config_ok);
    QCOMPARE(interaction.messages.size(), 1);
    QCOMPARE(interaction.messages[0].text,
             QStringLiteral("Falsche Konfigurationsdatei\nEs wird die Standartkonfiguration verwendet"));
    QVERIFY(window->debug_text->toPlainText().contains(
        QStringLiteral("Falsche Konfigurationsdatei\nStandartkonfiguration wird verwendet")));
    QCOMPARE(window->config.polling_rate, 1000);
}

void TestStartup::config_file_is_read()
{
    // The entries use CRLF line endings, which must still be read. The polling rate of 5 proves
    // it.
    test_env::write_loopback_config(QStringLiteral("polling_rate = 5\r\npolling_button = no\r\n"));
    // No arguments at all: the title's address must then come from the written loopback config.
    auto window = make_window({});
    QVERIFY(window->config_ok);
    QVERIFY(interaction.messages.isEmpty());
    QCOMPARE(window->config.polling_rate, 5);
    QCOMPARE(window->windowTitle(), QStringLiteral("Telvista 127.0.0.2"));
    QCOMPARE(window->ui->gpio_analog->maximum(), 13186);
}

// Without a system tray (as here, offscreen) the window is the only way in.
void TestStartup::window_without_tray()
{
    // The test depends on the offscreen platform having no tray. If one existed, the checks below
    // would not apply.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    auto window = make_window();
    QVERIFY(window->isVisible());
    // With no tray, the window is shown at once and `quitOnLastWindowClosed` is false.
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
}

void TestStartup::closing_without_tray_saves_and_quits()
{
    auto window = make_window();
    // Showing the Mip panel should be saved as `show_mip` when the window closes.
    window->display_check(telvista::Panel::Mip)->setChecked(true);
    QVERIFY(window->close());
    // Reads back from the same organisation and application names that the window writes under.
    QSettings settings(QStringLiteral("Corvanet"), QStringLiteral("Telvista"));
    QCOMPARE(settings.value(QStringLiteral("show_mip")).toBool(), true);
}

void TestStartup::tray_click_reasons()
{
    auto window = make_window();
    window->hide();
    // Of the activation reasons, only `Trigger` brings the hidden window back. Double-click,
    // context and middle click leave it hidden.
    window->tray_icon_clicked(QSystemTrayIcon::DoubleClick);
    window->tray_icon_clicked(QSystemTrayIcon::Context);
    window->tray_icon_clicked(QSystemTrayIcon::MiddleClick);
    QVERIFY(window->isHidden());
    window->tray_icon_clicked(QSystemTrayIcon::Trigger);
    QVERIFY(window->isVisible());
    QCOMPARE(window->tray_icon->toolTip(), QStringLiteral("Telvista"));
}

void TestStartup::about_box_and_link()
{
    auto window = make_window();
    window->about();
    // The about box is run as a modal through the fake, which records only its title.
    QCOMPARE(interaction.modal_titles, QStringList{QStringLiteral("Über Telvista")});
    window->open_about_link();
    QCOMPARE(interaction.urls.size(), 1);
    // The link goes through the fake too: one URL is recorded and nothing is opened.
    QCOMPARE(interaction.urls[0].scheme(), QStringLiteral("https"));
}

void TestStartup::help_window_keeps_its_page()
{
    // The help page is written into the working directory before the window is built.
    QFile page(QStringLiteral("Beschreibung_Telvista.html"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Hilfe</h1><p>Bedienung</p></body></html>");
    page.close();

    auto window = make_window();
    QTextBrowser *help = window->help_window;
    QCOMPARE(help->windowTitle(), QStringLiteral("Hilfe Telvista"));
    QVERIFY(help->isHidden());
    window->ui->actionBeschreibung->trigger();
    QVERIFY(help->isVisible());
    // Closing the help window only hides it. The same pointer is shown again by the next trigger
    // and still holds the page.
    help->close();
    QVERIFY(help->isHidden());
    window->ui->actionBeschreibung->trigger();
    QVERIFY(help->isVisible());
    QVERIFY(help->toPlainText().contains(QStringLiteral("Bedienung")));
}

TELVISTA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
