// The floor for the start-up comparison: a Qt window with a UDP socket,
// built the way Telvista builds its own, that ends as soon as its event
// loop runs. Usage: startup_floor PORT   (binds 127.0.0.1:PORT)

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMainWindow>
#include <QUdpSocket>

#include "app/exit_when_running.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Telvista 127.0.0.2"));
    window.setCentralWidget(new QLabel(QStringLiteral("Signalstärke")));
    QUdpSocket socket;
    const quint16 port = argc > 1 ? quint16(QString::fromLocal8Bit(argv[1]).toUInt()) : 0;
    socket.bind(QHostAddress(QStringLiteral("127.0.0.1")), port);
    window.show();
    exit_when_running(app);
    return QApplication::exec();
}
