#pragma once

#include "app/window/on_demand.h"
#include "app/window/window_parts.h"

#include <QObject>

class AcceptanceWindow;
class GyroController;
class QTimer;
struct AcceptanceData;

// "Abnahmetest durchführen": refused while the connection, the data link,
// the signal or the GPS are not good enough; otherwise the device is asked
// for its mounting position, and its answer brings the report, which can
// be saved as text or as a protocol to sign.
class AcceptanceController : public QObject
{
    Q_OBJECT

public:
    AcceptanceController(const WindowParts &parts, GyroController &gyro, QObject *parent);
    ~AcceptanceController() override;

    // The report of a snapshot, shown in its window.
    void build_acceptance_report(const AcceptanceData &data);

public slots:
    void check_acceptance_test();
    void ac_abort();
    void save_ac_content();
    void save_ac_pdf();

signals:
    void ac_start(int ms);

private:
    friend class TelvistaProbe;

    void collect_acceptance_data(const QString &orientation);
    void show_acceptance_window();
    static AcceptanceWindow *create_ac_window();

    WindowParts parts_;
    GyroController &gyro_;
    OnDemand<AcceptanceWindow> ac_window{&create_ac_window};
    QTimer *ac_timer = nullptr;  // the test waits this long for the device
};
