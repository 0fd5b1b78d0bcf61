#pragma once

#include "app/window/main_window.h"
#include "files/window/connection_dialog.h"
#include "files/window/datafiledialog.h"
#include "support/fake_interaction.h"
#include "harness/window_probe.h"
#include "support/test_env.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

// A main window on loopback with no channel open and no stored settings,
// whose message boxes and browser starts land in `interaction`.
struct WindowFixture
{
    FakeInteraction interaction;
    std::unique_ptr<QMainWindow> window;

    enum Mode { Normal, Extended };  // Extended: opened in extended mode

    explicit WindowFixture(const QString &config_lines = QString(), Mode mode = Normal)
    {
        test_env::clear_settings();
        if (mode == Extended)
            test_env::store_extended_mode();
        test_env::write_loopback_config(QStringLiteral("data_input = none\n") + config_lines);
        window = make_main_window(QStringList(), &interaction);
    }

    QMainWindow *operator->() const { return window.get(); }
    QMainWindow &operator*() const { return *window; }
    QString df(DfLine line) const { return probe(*window).decoder().state().data_file.at(int(line)).section(QLatin1Char('='), 1); }
};

// One window for all rows of a data-driven test function: made for its first
// row, gone when another function starts (call start_function() from the
// test class's init()). Each row feeds the state it checks, so that it cannot
// pass on what the row before left.
class RowsWindow
{
public:
    void start_function()
    {
        if (function_ != QTest::currentTestFunction())
            window_.reset();
    }
    WindowFixture &window()
    {
        if (!window_) {
            window_ = std::make_unique<WindowFixture>();
            function_ = QTest::currentTestFunction();
        }
        return *window_;
    }
    void drop() { window_.reset(); }

private:
    std::unique_ptr<WindowFixture> window_;
    QByteArray function_;
};

// The timer runs out now, as it would after its time.
inline void run_out(QTimer &timer)
{
    QMetaObject::invokeMethod(&timer, "timeout");
}

// "Verbindungsoptionen" opened from the menu; `request` asks the dialog for
// a change of channel, as its "Übernehmen" does.
template <typename Request>
void change_channel(QMainWindow &window, FakeInteraction &interaction, Request request)
{
    interaction.while_modal = [&](QDialog &dialog) { request(static_cast<Dialog &>(dialog)); };
    window.findChild<QAction *>(QStringLiteral("actionVerbindungsoptionen"))->trigger();
    interaction.while_modal = nullptr;
}

// "Datenfile abspeichern" opened from the menu and left with these choices.
inline void change_data_file(QMainWindow &window, FakeInteraction &interaction, bool on, QString path, int interval)
{
    interaction.while_modal = [&](QDialog &dialog) {
        emit static_cast<datafiledialog &>(dialog).request_df_change(on, path, interval);
    };
    window.findChild<QAction *>(QStringLiteral("actionDatafile"))->trigger();
    interaction.while_modal = nullptr;
}

// What "Verbindungsoptionen" shows when opened from the menu; it is left
// without a change. Only the chosen channel's fields are filled.
struct ShownConnection
{
    QString channel;  // "udp", "tcp", "serial", or empty when none is chosen
    QString device_ip, udp_host, udp_port, tcp_port, serial_port, baud_rate;
    // The remembered entries each field's completer offers.
    QStringList ips, udp_ips, udp_ports, tcp_ports;
};

inline ShownConnection shown_connection(QMainWindow &window, FakeInteraction &interaction)
{
    ShownConnection shown;
    const auto offered = [](QLineEdit *edit) {
        const auto *model = edit->completer() ? qobject_cast<QStringListModel *>(edit->completer()->model()) : nullptr;
        return model ? model->stringList() : QStringList();
    };
    auto saved = std::exchange(interaction.while_modal, [&](QDialog &dialog) {
        const auto edit = [&](const char *name) { return dialog.findChild<QLineEdit *>(QLatin1String(name)); };
        const auto box = [&](const char *name) { return dialog.findChild<QComboBox *>(QLatin1String(name)); };
        const auto radio = [&](const char *name) { return dialog.findChild<QRadioButton *>(QLatin1String(name)); };
        if (radio("radioButtonUDP")->isChecked())
            shown.channel = QStringLiteral("udp");
        else if (radio("radioButtonTCP")->isChecked())
            shown.channel = QStringLiteral("tcp");
        else if (radio("radioButtonSerial")->isChecked())
            shown.channel = QStringLiteral("serial");
        shown.device_ip = edit("editTCPIP")->text();
        shown.udp_host = edit("editUDPHost")->text();
        shown.udp_port = edit("editUDPPort")->text();
        shown.tcp_port = edit("editTCPPort")->text();
        shown.serial_port = box("BoxSerialPort")->currentText();
        shown.baud_rate = box("BoxBaudRate")->currentText();
        shown.ips = offered(edit("editTCPIP"));
        shown.udp_ips = offered(edit("editUDPHost"));
        shown.udp_ports = offered(edit("editUDPPort"));
        shown.tcp_ports = offered(edit("editTCPPort"));
        dialog.reject();
    });
    window.findChild<QAction *>(QStringLiteral("actionVerbindungsoptionen"))->trigger();
    interaction.while_modal = std::move(saved);
    return shown;
}

// What "Datenfile abspeichern" offers when opened from the menu; it is left
// with "Abbrechen".
struct ShownDataFile
{
    bool on = false;
    QString path;
    int interval = 0;
};

inline ShownDataFile shown_data_file(QMainWindow &window, FakeInteraction &interaction)
{
    ShownDataFile shown;
    auto saved = std::exchange(interaction.while_modal, [&](QDialog &dialog) {
        shown.on = dialog.findChild<QCheckBox *>(QStringLiteral("BoxDatafile"))->isChecked();
        shown.path = dialog.findChild<QLineEdit *>(QStringLiteral("lineEditPath"))->text();
        shown.interval = dialog.findChild<QSpinBox *>(QStringLiteral("spinBoxInterval"))->value();
        dialog.reject();
    });
    window.findChild<QAction *>(QStringLiteral("actionDatafile"))->trigger();
    interaction.while_modal = std::move(saved);
    return shown;
}
