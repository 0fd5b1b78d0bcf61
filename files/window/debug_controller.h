#pragma once

#include "app/window/on_demand.h"
#include "app/window/window_parts.h"

#include <QObject>
#include <QStringList>

class QTextEdit;
class QWidget;

// The debug window: every line the program has to say about the channel,
// the device and its own files, kept while the window is hidden and shown
// when it opens; emptied every 5000 lines.
class DebugController : public QObject
{
    Q_OBJECT

public:
    DebugController(const WindowParts &parts, QObject *parent);

    // The debug window if it was made, else null.
    QWidget *made_window() const { return debug_window.made(); }

public slots:
    // Appends one line to the debug window.
    void debug_append(const QString &text);
    void open_debugwindow();
    void clear_debug();
    void save_debug_content();

signals:
    void debug_full();

private:
    friend class TelvistaProbe;

    QWidget *create_debug_window();
    QTextEdit *debug_edit();
    void flush_debug();

    WindowParts parts_;
    int debug_lines = 0;
    OnDemand<QWidget> debug_window{[this] { return create_debug_window(); }};
    QTextEdit *debug_text = nullptr;  // in the debug window, once it is made
    QStringList debug_pending;        // lines not yet in the hidden debug window
};
