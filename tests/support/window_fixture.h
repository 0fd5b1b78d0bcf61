#pragma once

#include "app/window/telvista.h"
#include "support/fake_interaction.h"
#include "support/window_probe.h"
#include "support/test_env.h"

#include <memory>

// A main window on loopback with no channel open and no stored settings,
// whose message boxes and browser starts land in `interaction`.
struct WindowFixture
{
    FakeInteraction interaction;
    std::unique_ptr<telvista> window;

    explicit WindowFixture(const QString &config_lines = QString())
    {
        test_env::clear_settings();
        test_env::write_loopback_config(QStringLiteral("data_input = none\n") + config_lines);
        window = std::make_unique<telvista>(QStringList(), nullptr, &interaction);
    }

    telvista *operator->() const { return window.get(); }
    telvista &operator*() const { return *window; }
    QString df(DfLine line) const { return probe(*window).df_list().at(int(line)).section(QLatin1Char('='), 1); }
};
