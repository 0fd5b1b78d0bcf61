#include "app/telvista.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments();
    if (args.size() == 1)
        args.clear();
    QApplication::setWindowIcon(QIcon(QStringLiteral("Icons/AppIcon.ico")));

    telvista window(args);
    return QApplication::exec();
}
