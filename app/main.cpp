#include "app/telvista.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    if (args.size() == 1)
        args.clear();
    QApplication::setWindowIcon(QIcon(QStringLiteral("Icons/AppIcon.ico")));

    telvista window(args);
    // For start-up measurements: end as soon as the event loop runs.
    if (qEnvironmentVariableIsSet("TELVISTA_EXIT_WHEN_RUNNING"))
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
