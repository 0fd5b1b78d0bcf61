#pragma once

#include "gps_track.h"
#include "scenario.h"
#include "wlan_model.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QTime>

namespace sim {

struct Drift;

// One sentence of an answer and how long after the command the device sends
// it: most answers come at once, a calibration only when it is done.
struct Answer
{
    int delay_ms = 0;
    QByteArray sentence;
};

// What the device does besides what its seed decides.
struct DeviceBehaviour
{
    // How long the gyro calibration takes until its result is answered.
    int gyro_delay_ms = 3000;
    // The calibration fails: the device is not at rest.
    bool gyro_error = false;
    WlanBehaviour wlan = {};
};

// The simulated device: its modem, supply, inputs, dead reckoning, GPS and
// WLAN, drifting one simulated second per status cycle along the trip of
// scenario.h. Everything random comes from generators seeded with the one
// seed, so a seed and a start time give the same sentences every run.
class DeviceModel
{
public:
    DeviceModel(quint32 seed, QTime utc_start, const DeviceBehaviour &behaviour = {});

    // Lets one second pass and returns the status cycle, in sending order;
    // the last sentence is the MGSMIA end-of-cycle marker.
    QList<QByteArray> next_cycle();

    // The sentences that answer one command, in order, each with its delay
    // after the command; empty for commands the device does not answer.
    QList<Answer> answer(const QString &command);

private:
    static constexpr double kTicksPerMetre = 40.12;
    // The mounting position code the gyro calibration found (1 to 4).
    static constexpr int kMountingPosition = 2;
    // Cycles until a roaming switch shows in the ROAMING sentences.
    static constexpr int kRoamingSwitchCycles = 3;
    // Each WLAN shell command takes the device a moment. All take the same
    // time, so their answers keep the order of the commands.
    static constexpr int kWlanAnswerMs = 50;

    enum class Fix { None, Gps, Differential, DeadReckoning };
    enum class SensorFault { None, Gyro, WheelTicks };

    void advance();
    void enter_phase();
    void drift_modem();
    void drift_traffic();
    void drift_position();
    void drift_inputs();
    void drift_dead_reckoning();
    void drift_sensor_faults();
    void follow_roaming_switch();
    void follow_wlan();

    bool registered() const;
    bool registering() const;
    bool has_data_service() const;
    bool moving() const;
    Fix fix() const;
    double drift(double value, const Drift &how);
    bool chance(double probability);

    QByteArray signal_status() const;
    QByteArray connection_status() const;
    QByteArray network_info() const;
    QByteArray analog_values() const;
    QByteArray traffic_counters() const;
    QByteArray roaming_status() const;
    QByteArray mobile_ip_status() const;
    QByteArray input_status() const;
    QList<QByteArray> wlan_events() const;
    QList<QByteArray> dead_reckoning_report() const;
    QByteArray static_position() const;
    QByteArray fix_data() const;
    QByteArray course_and_speed() const;
    QByteArray end_of_cycle() const;

    static QList<Answer> wlan_answers(const QList<QByteArray> &sentences);
    QList<Answer> unknown_command(const QString &command);
    QList<Answer> gyro_calibration() const;
    QByteArray input_answer() const;
    QString direction() const;

    const DeviceBehaviour behaviour_;
    QRandomGenerator rng_;
    // Sensor faults draw from a generator of their own, so they leave the
    // rest of the trip as the seed has always made it.
    QRandomGenerator fault_rng_;
    QTime utc_;
    qint64 cycle_ = -1;
    Phase phase_ = Phase::Driving;

    // Modem and mobile network
    double level_ = -75.0;
    int reported_level_ = -75;
    int bit_error_rate_ = 0;
    double modem_temperature_ = 44.0;
    int cell_id_ = 0x2A41C;
    QString roaming_network_;
    bool roaming_enabled_ = true;
    // A requested roaming setting and the cycles until the device applies it
    bool roaming_requested_ = true;
    int roaming_switch_in_ = 0;
    qint64 bytes_sent_ = 0;
    qint64 bytes_received_ = 0;
    int tunnel_lifetime_ = 0;
    int tunnel_registrations_ = 0;

    // Supply, analogue and digital inputs, digital output
    double supply_mv_ = 13850.0;
    double analog_ = 6500.0;
    bool door_open_ = false;
    bool reverse_gear_ = false;
    bool output_on_ = false;

    // Dead reckoning
    bool ekf_enabled_ = true;
    double gyro_temperature_ = 36.0;
    double calibration_ticks_ = 98.2;
    double calibration_gyro_ = 97.0;
    double calibration_bias_ = 95.5;
    SensorFault sensor_fault_ = SensorFault::None;
    SensorFault last_fault_ = SensorFault::None;
    int fault_cycles_left_ = 0;

    // GPS
    GpsTrack track_;
    int satellites_ = 9;
    int dead_reckoning_satellites_ = 0;
    double hdop_ = 1.1;
    double altitude_ = 402.0;
    bool differential_ = false;
    double parked_latitude_ = 0.0;
    double parked_longitude_ = 0.0;

    // WLAN: the joined network and the seconds since, -1 while it has none;
    // whether the network joined before was left in the last second
    WlanModel wlan_;
    QString wlan_ssid_;
    int wlan_seconds_ = -1;
    bool wlan_lost_ = false;
};

} // namespace sim
