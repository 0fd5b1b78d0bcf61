#include "app/exit_when_running.h"
#include "app/telvista.h"
#include "display/deferred_icon_style.h"
#include "display/icon_files.h"
#include "files/data_paths.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setStyle(new DeferredIconStyle);
    QStringList args = QApplication::arguments();
    if (args.size() == 1)
        args.clear();
    QApplication::setWindowIcon(window_icon(find_data_file(QStringLiteral("Icons/AppIcon.ico"))));

    telvista window(args);
    if (qEnvironmentVariableIsSet("TELVISTA_EXIT_WHEN_RUNNING"))
        exit_when_running(app);
    return QApplication::exec();
}
