#include "files/window/debug_controller.h"

#include "app/window/interaction.h"
#include "app/window_placement.h"
#include "files/debug_file.h"
#include "files/replace_file.h"
#include "ui_telvista.h"

#include <QAction>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// The window empties itself after this many lines so it cannot grow forever.
constexpr int kDebugLineLimit = 5000;
constexpr int kDebugWindowWidth = 350;
// Longer lines are cut, so that a flood of long lines cannot eat the memory.
constexpr qsizetype kDebugLineMaxLength = 1000;

// The text as a new paragraph at the end, never read as markup: device text
// would otherwise be rendered as HTML, pictures and files included.
void append_plain(QTextEdit *edit, const QString &text)
{
    QScrollBar *scroll = edit->verticalScrollBar();
    const bool at_bottom = scroll->value() >= scroll->maximum();
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    if (!edit->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
    if (at_bottom)
        scroll->setValue(scroll->maximum());
}

} // namespace

DebugController::DebugController(const WindowParts &parts, QObject *parent) : QObject(parent), parts_(parts)
{
    setObjectName(QStringLiteral("debug"));
    connect(parts_.ui.actionDebugfenster, &QAction::triggered, this, &DebugController::open_debugwindow);
    // The window is made when first opened, and connected then.
    debug_window.when_made([this](QWidget *window) {
        connect(window->findChild<QPushButton *>(QStringLiteral("debug_save")), &QPushButton::clicked, this,
                &DebugController::save_debug_content);
        connect(window->findChild<QPushButton *>(QStringLiteral("debug_close")), &QPushButton::clicked, window,
                &QWidget::close);
    });
    connect(this, &DebugController::debug_full, this, &DebugController::clear_debug);
}

QWidget *DebugController::create_debug_window()
{
    auto *window = new QWidget;
    window->setWindowTitle(tr("Debugfenster Telvista"));
    debug_text = new QTextEdit(window);
    debug_text->setReadOnly(true);
    auto *save = new QPushButton(tr("Inhalt speichern"), window);
    save->setObjectName(QStringLiteral("debug_save"));
    auto *close = new QPushButton(tr("Schliessen"), window);
    close->setObjectName(QStringLiteral("debug_close"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(debug_text);
    layout->addLayout(buttons);
    window->move(parts_.window.pos().x() + parts_.window.width(), parts_.window.pos().y());
    return window;
}

QTextEdit *DebugController::debug_edit()
{
    debug_window.get();
    return debug_text;
}

// While the window is hidden, which is most of the time, lines wait in a
// list and go into the window in one step when it opens: laying out every
// line of a busy device as it comes would cost more than the rest of the
// receive path.
void DebugController::debug_append(const QString &text)
{
    QString line = text.size() > kDebugLineMaxLength
                       ? text.left(kDebugLineMaxLength)
                             + tr(" [... %1 Zeichen gekürzt]").arg(text.size() - kDebugLineMaxLength)
                       : text;
    if (debug_window.shown()) {
        flush_debug();
        append_plain(debug_text, line);
    } else {
        debug_pending.append(std::move(line));
    }
    ++debug_lines;
    if (debug_lines >= kDebugLineLimit)
        emit debug_full();
}

void DebugController::flush_debug()
{
    QTextEdit *edit = debug_edit();
    if (debug_pending.isEmpty())
        return;
    append_plain(edit, debug_pending.join(QLatin1Char('\n')));
    debug_pending.clear();
}

void DebugController::clear_debug()
{
    debug_pending.clear();
    if (debug_window.made()) {
        debug_text->clear();
        append_plain(debug_text, tr("Inhalt wurde gelöscht"));
    } else {
        debug_pending.append(tr("Inhalt wurde gelöscht"));
    }
    debug_lines = 0;
}

void DebugController::open_debugwindow()
{
    debug_window->resize(kDebugWindowWidth, parts_.window.height());
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    debug_window->move(side_window_position(desktop, parts_.window.geometry(), debug_window->size()));
    flush_debug();
    debug_window->show();
    debug_window->raise();
    debug_window->activateWindow();
}

void DebugController::save_debug_content()
{
    const QString name = parts_.interaction.save_file_name(debug_window.get(), tr("Inhalt speichern"),
                                                           QStringLiteral("debug.txt"), tr("Text (*.txt)"));
    flush_debug();
    const QByteArray content = debug_file_content(QDateTime::currentDateTime(), debug_text->toPlainText());
    // In one step: a disk that fills up leaves the previous file whole.
    if (!replace_file(name, content)) {
        parts_.interaction.message(QMessageBox::Information, tr("Debug Fenster"), tr("Keine Datei erstellt"),
                                   debug_window.get());
        debug_append(tr("Inhalt wurde nicht gespeichert"));
    }
}
