#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <ctime>

// For start-up measurements: ends the application as soon as its event loop
// runs, and says on standard error how much processor time the whole
// process took to get there. Header only, so that the bare Qt program the
// start-up is measured against shares it without linking the program.
inline void exit_when_running(QCoreApplication &app)
{
    QTimer::singleShot(0, &app, [] {
        timespec cpu {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "running after %lld us of processor time\n",
                     static_cast<long long>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000);
        QCoreApplication::exit(0);
    });
}
