#include "app/command_line.h"
#include "app/exit_when_running.h"
#include "app/window/telvista.h"
#include "app/window/translations.h"
#include "display/window/deferred_icon_style.h"
#include "display/window/icon_files.h"
#include "files/data_paths.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// [0] is written by the signal handler, [1] read by the event loop.
int signal_pair[2] = {-1, -1};

void on_signal(int)
{
    const int saved_errno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signal_pair[0], &byte, 1);
    errno = saved_errno;
}

// SIGTERM (a shutdown, `kill`, the run script), SIGINT (Ctrl-C) and SIGHUP
// (the terminal closed) end the program the way its own quit does, settings
// saved. The handler only writes a byte; the event loop, once it sees the
// byte, does the rest. A signal ignored at start (as under nohup) stays
// ignored.
void quit_on_signals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pair) != 0)
        return;
    ::fcntl(signal_pair[0], F_SETFL, ::fcntl(signal_pair[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(signal_pair[1], F_SETFL, ::fcntl(signal_pair[1], F_GETFL) | O_NONBLOCK);
    auto *notifier = new QSocketNotifier(signal_pair[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char bytes[16];
        while (::read(signal_pair[1], bytes, sizeof bytes) > 0) {
        }
        // Not QApplication::quit(): the main window refuses to close while
        // the tray holds the program.
        QCoreApplication::exit(0);
    });

    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (const int code = answer_info_option(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    quit_on_signals(app);
    install_german_qt_translations(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("de.corvanet.telvista"));
    QApplication::setStyle(new DeferredIconStyle);
    QStringList args = QApplication::arguments();
    if (args.size() == 1)
        args.clear();
    QApplication::setWindowIcon(window_icon(find_data_file(QStringLiteral("Icons/AppIcon.ico"))));

    telvista window(args);
    // However the event loop ends ("Beenden", a signal, the session's end),
    // the settings are saved once before the window goes.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &telvista::save_settings_at_end);
#ifndef QT_NO_SESSIONMANAGER
    // The desktop's session may end (or only take a checkpoint) without
    // the program being asked to quit: what is set so far is kept.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.save_settings(); });
#endif
    if (qEnvironmentVariableIsSet("TELVISTA_EXIT_WHEN_RUNNING"))
        exit_when_running(app);
    return QApplication::exec();
}
