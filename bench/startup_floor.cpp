// The floor for the start-up comparison: a Qt window with a UDP socket,
// built the way Telvista builds its own, that ends as soon as its event
// loop runs. Usage: startup_floor PORT   (binds 127.0.0.1:PORT)

#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QUdpSocket>

#include <cstdio>
#include <ctime>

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
    QTimer::singleShot(0, &app, [] {
        timespec cpu {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::fprintf(stderr, "running after %lld us of processor time\n",
                     static_cast<long long>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000);
        QCoreApplication::exit(0);
    });
    return QApplication::exec();
}
