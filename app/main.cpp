#include "app/telvista.h"
#include "display/deferred_icon_style.h"
#include "display/icon_files.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new DeferredIconStyle);
    QStringList args = QApplication::arguments();
    if (args.size() == 1)
        args.clear();
    QApplication::setWindowIcon(window_icon(QStringLiteral("Icons/AppIcon.ico")));

    telvista window(args);
    // For start-up measurements: end as soon as the event loop runs, and
    // say how much processor time the whole process took to get there.
    if (qEnvironmentVariableIsSet("TELVISTA_EXIT_WHEN_RUNNING"))
        QTimer::singleShot(0, &app, [] {
            timespec cpu {};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            std::fprintf(stderr, "running after %lld us of processor time\n",
                         static_cast<long long>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000);
            QCoreApplication::exit(0);
        });
    return QApplication::exec();
}
