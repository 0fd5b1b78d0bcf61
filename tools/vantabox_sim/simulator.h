#pragma once

#include "device_model.h"
#include "sim_options.h"

#include <QElapsedTimer>
#include <QTimer>

namespace sim {

class SimLink;

// Drives the device model over one link: a status cycle per period, an
// answer to each command, at once or after the model's delay, and the end
// after the requested number of cycles.
class Simulator : public QObject
{
    Q_OBJECT

public:
    Simulator(const SimOptions &options, SimLink &link);

    // Opens the link, announces READY and starts the cycles.
    bool start(QString &error);

private:
    void send_cycle();
    void take_commands(const QByteArray &data);
    void send_answers(const QList<Answer> &answers);
    void send_all(const QList<QByteArray> &sentences);
    void finish();

    const SimOptions options_;
    DeviceModel model_;
    SimLink &link_;
    QTimer cycle_timer_;
    QElapsedTimer since_first_cycle_;
    qint64 cycles_sent_ = 0;
    bool finishing_ = false;
};

} // namespace sim
