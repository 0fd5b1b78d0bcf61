#pragma once

#include "app/window/on_demand.h"
#include "app/window/window_parts.h"

#include <QObject>

class QTextBrowser;
class QUrl;

// "Beschreibung" opens the help page in a window of its own; "Über" shows
// the program's name, version and the maker's web site.
class HelpController : public QObject
{
    Q_OBJECT

public:
    HelpController(const WindowParts &parts, QObject *parent);
    ~HelpController() override;

    QTextBrowser *help_window() const { return help_window_.made(); }

public slots:
    void about();
    void open_about_link();
    void show_help();

private:
    friend class TelvistaProbe;

    QTextBrowser *create_help_window();
    void follow_help_link(const QUrl &url);

    WindowParts parts_;
    OnDemand<QTextBrowser> help_window_{[this] { return create_help_window(); }};
};
