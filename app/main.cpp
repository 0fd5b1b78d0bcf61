#include "app/command_line.h"
#include "app/exit_when_running.h"
#include "app/telvista.h"
#include "app/translations.h"
#include "display/deferred_icon_style.h"
#include "display/icon_files.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (const int code = answer_info_option(argc, argv); code >= 0)
        return code;
    QApplication app(argc, argv);
    install_german_qt_translations(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("de.corvanet.telvista"));
    QApplication::setStyle(new DeferredIconStyle);
    QStringList args = QApplication::arguments();
    if (args.size() == 1)
        args.clear();
    QApplication::setWindowIcon(window_icon(QStringLiteral("Icons/AppIcon.ico")));

    telvista window(args);
    if (qEnvironmentVariableIsSet("TELVISTA_EXIT_WHEN_RUNNING"))
        exit_when_running(app);
    return QApplication::exec();
}
