#pragma once

#include "app/window/telvista.h"
#include "files/window/connection_dialog.h"
#include "files/window/datafiledialog.h"
#include "support/fake_interaction.h"
#include "support/window_probe.h"
#include "support/test_env.h"

#include <QAction>
#include <QTimer>

#include <memory>

// A main window on loopback with no channel open and no stored settings,
// whose message boxes and browser starts land in `interaction`.
struct WindowFixture
{
    FakeInteraction interaction;
    std::unique_ptr<telvista> window;

    enum Mode { Normal, Extended };  // Extended: opened in extended mode

    explicit WindowFixture(const QString &config_lines = QString(), Mode mode = Normal)
    {
        test_env::clear_settings();
        if (mode == Extended)
            test_env::store_extended_mode();
        test_env::write_loopback_config(QStringLiteral("data_input = none\n") + config_lines);
        window = std::make_unique<telvista>(QStringList(), nullptr, &interaction);
    }

    telvista *operator->() const { return window.get(); }
    telvista &operator*() const { return *window; }
    QString df(DfLine line) const { return probe(*window).decoder().state().data_file.at(int(line)).section(QLatin1Char('='), 1); }
};

// The timer runs out now, as it would after its time.
inline void run_out(QTimer &timer)
{
    QMetaObject::invokeMethod(&timer, "timeout");
}

// "Verbindungsoptionen" opened from the menu; `request` asks the dialog for
// a change of channel, as its "Übernehmen" does.
template <typename Request>
void change_channel(telvista &window, FakeInteraction &interaction, Request request)
{
    interaction.while_modal = [&](QDialog &dialog) { request(static_cast<Dialog &>(dialog)); };
    window.findChild<QAction *>(QStringLiteral("actionVerbindungsoptionen"))->trigger();
    interaction.while_modal = nullptr;
}

// "Datenfile abspeichern" opened from the menu and left with these choices.
inline void change_data_file(telvista &window, FakeInteraction &interaction, bool on, QString path, int interval)
{
    interaction.while_modal = [&](QDialog &dialog) {
        emit static_cast<datafiledialog &>(dialog).request_df_change(on, path, interval);
    };
    window.findChild<QAction *>(QStringLiteral("actionDatafile"))->trigger();
    interaction.while_modal = nullptr;
}
