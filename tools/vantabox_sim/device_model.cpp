#include "device_model.h"

#include "sentences.h"

#include <cmath>

namespace sim {

// How a value wanders from second to second: a random step of up to `step`
// either way, a pull of `pull` times the distance back towards `target`,
// and hard limits. Random walks alone would drift off; the pull keeps each
// value near what is usual for it.
struct Drift
{
    double step;
    double target;
    double pull;
    double low;
    double high;
};

namespace {

// Home of the trip: Konstanz, close enough to the Swiss border to roam.
constexpr double kHomeLatitude = 47.6779;
constexpr double kHomeLongitude = 9.1732;

// Signal level in dBm: the target depends on the phase (level_target). Rare
// one-cycle readings anywhere in the range the bars show make every bar
// threshold crossed now and then.
constexpr Drift kLevelDrift{5.5, -75.0, 0.06, -112.0, -38.0};
constexpr double kLevelOutlierChance = 0.04;
constexpr int kLevelOutlierLowDbm = -149;
constexpr int kLevelOutlierHighDbm = -10;
constexpr double kHandoverChance = 0.02;
// Without coverage the modem reads little more than its own noise.
constexpr double kDeadZoneDbm = -116.0;
constexpr double kDeadZoneFloorDbm = -121.0;

// The modem counts its traffic in the program's signed 32-bit range.
constexpr qint64 kCounterModulus = qint64(1) << 31;
constexpr int kMinSentPerSecond = 300;
constexpr int kMaxSentPerSecond = 6000;
constexpr int kMinReceivedPerSecond = 1500;
constexpr int kMaxReceivedPerSecond = 48000;
constexpr double kBurstChance = 0.05;
constexpr int kBurstFactor = 8;
// At the depot the WLAN carries the traffic; the mobile link sees little.
constexpr int kWlanTrafficDivisor = 10;

constexpr int kTunnelLifetimeS = 600;
// Seconds the mobile IP tunnel needs to move onto a newly joined WLAN.
constexpr int kTunnelMoveS = 2;
// The DHCP lease arrives a second after the WLAN association.
constexpr int kDhcpDelayS = 1;

constexpr Drift kModemTemperatureDrift{0.4, 45.0, 0.02, 38.0, 58.0};
// 99 is the modem's "not known" bit error rate; registered it reads 0 to 3.
constexpr int kUnknownBitErrorRate = 99;
constexpr int kWorstBitErrorRate = 3;
constexpr int kLocationArea = 0x1A2B;
// Seconds the modem needs to register with a network it has found.
constexpr int kRegisteringS = 2;

// Supply in mV: the charging voltage while the engine runs, the battery's
// resting voltage while the vehicle is parked.
constexpr Drift kSupplyDrift{40.0, 13850.0, 0.2, 11000.0, 14600.0};
constexpr double kIgnitionOffMv = 12420.0;
constexpr int kRailMv = 3302;
constexpr int kBackupCellMv = 4105;
constexpr double kAnalogMax = 13186.0;
constexpr Drift kAnalogDrift{150.0, kAnalogMax / 2.0, 0.01, 0.0, kAnalogMax};
constexpr double kInputToggleChance = 0.03;

constexpr Drift kGyroTemperatureDrift{0.2, 36.0, 0.02, 30.0, 45.0};
constexpr double kGyroScale = 1.0021;
constexpr double kGyroBias = 0.0031;
constexpr int kTickPeriodMs = 1000;
constexpr double kCalibratedPercent = 99.5;
constexpr double kCalibrationGainPercent = 0.4;
// Now and then a sensor fails for a few seconds: a loose tick cable, a gyro
// that stops answering.
constexpr double kSensorFaultChance = 0.015;
constexpr int kMinFaultCycles = 3;
constexpr int kMaxFaultCycles = 8;
// Mixed into the seed for the sensor faults' own generator.
constexpr quint32 kFaultSeedMix = 0x5E9503F1u;

constexpr int kMinSatellites = 5;
constexpr int kMaxSatellites = 12;
constexpr double kSatelliteChangeChance = 0.1;
// Under dead reckoning a few satellites may still be tracked.
constexpr int kMaxDeadReckoningSatellites = 3;
constexpr Drift kHdopDrift{0.1, 1.1, 0.05, 0.7, 2.5};
constexpr Drift kAltitudeDrift{0.8, 405.0, 0.02, 395.0, 440.0};
constexpr double kGeoidSeparationM = 48.0;
constexpr double kMagneticDeclinationDeg = 3.0;
constexpr double kKnotsPerKmh = 1.0 / 1.852;
constexpr double kDifferentialToggleChance = 0.01;

// Home network, and the three Swiss networks the program names itself.
const QString kHomeNetwork = QStringLiteral("26201");
const QString kHomeOperator = QStringLiteral("\"Telekom.de\"");
const QStringList kSwissNetworks = {QStringLiteral("22801"), QStringLiteral("22802"), QStringLiteral("22803")};

QString number(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString two_digits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString hex(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// An input reads 0 while it is active.
QString input_level(bool active)
{
    return active ? QStringLiteral("0") : QStringLiteral("1");
}

bool has_network(Phase phase)
{
    return phase != Phase::Border && phase != Phase::DeadZone;
}

double level_target(Phase phase)
{
    switch (phase) {
    case Phase::Driving: return kLevelDrift.target;
    case Phase::GpsOutage: return -92.0;
    case Phase::WeakCoverage: return -100.0;
    case Phase::DeadZone: return kDeadZoneDbm;
    case Phase::Border: return -104.0;
    case Phase::Roaming: return -78.0;
    case Phase::Parked: return -88.0;
    case Phase::Depot: return -58.0; // the depot has its own mast nearby
    }
    return kLevelDrift.target;
}

// Radio access technology the modem falls back to as the level drops.
QString network_mode(int level)
{
    if (level >= -85)
        return QStringLiteral("LTE");
    if (level >= -98)
        return QStringLiteral("HSPA+");
    if (level >= -105)
        return QStringLiteral("WCDMA");
    return QStringLiteral("EDGE");
}

QString band_of(const QString &mode)
{
    if (mode == QLatin1String("LTE"))
        return QStringLiteral("B20");
    if (mode == QLatin1String("EDGE"))
        return QStringLiteral("GSM900");
    return QStringLiteral("B1");
}

} // namespace

DeviceModel::DeviceModel(quint32 seed, QTime utc_start, const DeviceBehaviour &behaviour)
    : behaviour_(behaviour), rng_(seed), fault_rng_(seed ^ kFaultSeedMix), utc_(utc_start),
      track_(kHomeLatitude, kHomeLongitude), wlan_(behaviour.wlan)
{
    bytes_sent_ = rng_.bounded(100000, 5000000);
    bytes_received_ = rng_.bounded(1000000, 50000000);
    tunnel_lifetime_ = rng_.bounded(kTunnelLifetimeS);
}

QList<QByteArray> DeviceModel::next_cycle()
{
    advance();
    QList<QByteArray> cycle{signal_status(), connection_status(), network_info(), analog_values(),
                            traffic_counters(), roaming_status(), mobile_ip_status(), input_status()};
    cycle += wlan_events();
    cycle += dead_reckoning_report();
    if (phase_ == Phase::Parked)
        cycle.append(static_position());
    cycle += {fix_data(), course_and_speed(), end_of_cycle()};
    return cycle;
}

void DeviceModel::advance()
{
    ++cycle_;
    phase_ = phase_at(cycle_);
    utc_ = utc_.addSecs(1);
    if (phase_begins(cycle_))
        enter_phase();
    follow_roaming_switch();
    drift_position();
    drift_modem();
    drift_traffic();
    drift_inputs();
    drift_dead_reckoning();
    drift_sensor_faults();
    follow_wlan();
}

void DeviceModel::enter_phase()
{
    if (phase_ == Phase::Roaming)
        roaming_network_ = kSwissNetworks.at(rng_.bounded(int(kSwissNetworks.size())));
    if (phase_ == Phase::Parked) {
        parked_latitude_ = track_.latitude();
        parked_longitude_ = track_.longitude();
    }
}

double DeviceModel::drift(double value, const Drift &how)
{
    const double step = (rng_.generateDouble() * 2.0 - 1.0) * how.step;
    return qBound(how.low, value + step + how.pull * (how.target - value), how.high);
}

bool DeviceModel::chance(double probability)
{
    return rng_.generateDouble() < probability;
}

bool DeviceModel::registered() const
{
    return has_network(phase_);
}

// Coming back into coverage, the modem spends its last seconds without a
// network registering with the one it has found; until it has, the other
// sentences still show none.
bool DeviceModel::registering() const
{
    return !registered() && has_network(phase_at(cycle_ + kRegisteringS));
}

bool DeviceModel::has_data_service() const
{
    return registered() && (phase_ != Phase::Roaming || roaming_enabled_);
}

bool DeviceModel::moving() const
{
    return phase_ != Phase::Parked && phase_ != Phase::Depot;
}

DeviceModel::Fix DeviceModel::fix() const
{
    if (phase_ == Phase::Parked)
        return Fix::None;
    if (phase_ == Phase::GpsOutage)
        return ekf_enabled_ ? Fix::DeadReckoning : Fix::None;
    return differential_ ? Fix::Differential : Fix::Gps;
}

void DeviceModel::drift_modem()
{
    Drift level_drift = kLevelDrift;
    level_drift.target = level_target(phase_);
    if (phase_ == Phase::DeadZone)
        level_drift.low = kDeadZoneFloorDbm;
    level_ = drift(level_, level_drift);
    // No stray strong reading where there is no network to give one.
    const bool outlier = chance(kLevelOutlierChance) && phase_ != Phase::DeadZone;
    reported_level_ = outlier ? rng_.bounded(kLevelOutlierLowDbm, kLevelOutlierHighDbm + 1) : qRound(level_);
    bit_error_rate_ = registered() ? rng_.bounded(kWorstBitErrorRate + 1) : kUnknownBitErrorRate;
    modem_temperature_ = drift(modem_temperature_, kModemTemperatureDrift);
    if (moving() && chance(kHandoverChance))
        cell_id_ = rng_.bounded(0x10000, 0xFFFFF);
}

void DeviceModel::drift_traffic()
{
    if (--tunnel_lifetime_ <= 0) {
        tunnel_lifetime_ = kTunnelLifetimeS;
        ++tunnel_registrations_;
    }
    if (!has_data_service())
        return;
    const int burst = chance(kBurstChance) ? kBurstFactor : 1;
    const int divisor = wlan_seconds_ >= 0 ? kWlanTrafficDivisor : 1;
    bytes_sent_ += qint64(rng_.bounded(kMinSentPerSecond, kMaxSentPerSecond)) * burst / divisor;
    bytes_received_ += qint64(rng_.bounded(kMinReceivedPerSecond, kMaxReceivedPerSecond)) * burst / divisor;
    bytes_sent_ %= kCounterModulus;
    bytes_received_ %= kCounterModulus;
}

void DeviceModel::drift_position()
{
    if (moving())
        track_.drive(rng_);
    else
        track_.stand();
    if (chance(kSatelliteChangeChance))
        satellites_ = qBound(kMinSatellites, satellites_ + (chance(0.5) ? 1 : -1), kMaxSatellites);
    dead_reckoning_satellites_ = rng_.bounded(kMaxDeadReckoningSatellites + 1);
    hdop_ = drift(hdop_, kHdopDrift);
    altitude_ = drift(altitude_, kAltitudeDrift);
    if (chance(kDifferentialToggleChance))
        differential_ = !differential_;
}

void DeviceModel::drift_inputs()
{
    Drift supply_drift = kSupplyDrift;
    if (phase_ == Phase::Parked)
        supply_drift.target = kIgnitionOffMv;
    supply_mv_ = drift(supply_mv_, supply_drift);
    analog_ = drift(analog_, kAnalogDrift);
    // Doors open and the reverse gear goes in only while the vehicle stands.
    door_open_ = !moving() && (door_open_ != chance(kInputToggleChance));
    reverse_gear_ = phase_ == Phase::Depot && (reverse_gear_ != chance(kInputToggleChance));
}

void DeviceModel::drift_dead_reckoning()
{
    gyro_temperature_ = drift(gyro_temperature_, kGyroTemperatureDrift);
    if (!ekf_enabled_ || !moving())
        return;
    // Driving refines the calibration until it is nearly complete.
    for (double *percent : {&calibration_ticks_, &calibration_gyro_, &calibration_bias_})
        *percent = std::min(kCalibratedPercent, *percent + rng_.generateDouble() * kCalibrationGainPercent);
}

void DeviceModel::drift_sensor_faults()
{
    if (fault_cycles_left_ > 0) {
        if (--fault_cycles_left_ == 0)
            sensor_fault_ = SensorFault::None;
        return;
    }
    if (fault_rng_.generateDouble() >= kSensorFaultChance)
        return;
    // The two sensors take turns, so a short run shows both.
    sensor_fault_ = last_fault_ == SensorFault::Gyro ? SensorFault::WheelTicks : SensorFault::Gyro;
    last_fault_ = sensor_fault_;
    fault_cycles_left_ = fault_rng_.bounded(kMinFaultCycles, kMaxFaultCycles + 1);
}

// The modem takes a new roaming setting a few seconds after the command.
void DeviceModel::follow_roaming_switch()
{
    if (roaming_switch_in_ > 0 && --roaming_switch_in_ == 0)
        roaming_enabled_ = roaming_requested_;
}

// Joining another network counts as leaving the old one and a new
// connection, as the device reports it.
void DeviceModel::follow_wlan()
{
    wlan_.set_at_depot(phase_ == Phase::Depot);
    const QString ssid = wlan_.connected_ssid();
    wlan_lost_ = !wlan_ssid_.isEmpty() && ssid != wlan_ssid_;
    wlan_seconds_ = ssid.isEmpty() ? -1 : ssid == wlan_ssid_ ? wlan_seconds_ + 1 : 0;
    wlan_ssid_ = ssid;
}

// MGSTA: level in dBm, bit error rate (not read by the program), modem
// temperature in degrees Celsius.
QByteArray DeviceModel::signal_status() const
{
    return gptxt(QStringLiteral("MGSTA"), {QString::number(reported_level_), QString::number(bit_error_rate_),
                                          QString::number(qRound(modem_temperature_))});
}

// MGSTC: connection state, then location area and cell of the serving cell,
// which the program does not read. The modem knows three states and nothing
// finer: a network without data service (roaming switched off) is still
// REGISTERED; the tunnel and roaming sentences tell the rest.
QByteArray DeviceModel::connection_status() const
{
    QString state = QStringLiteral("REGISTERED");
    if (registering())
        state = QStringLiteral("REGISTERING");
    else if (!registered())
        state = QStringLiteral("DEREGISTERED");
    return gptxt(QStringLiteral("MGSTC"), {state, hex(kLocationArea, 4), hex(cell_id_, 5)});
}

// MCNTI: serving network (MCC and MNC), radio access technology, band. Only
// the technology is read by the program.
QByteArray DeviceModel::network_info() const
{
    if (!registered())
        return gptxt(QStringLiteral("MCNTI"), {QString(), QStringLiteral("NONE"), QString()});
    const QString mode = network_mode(reported_level_);
    const QString network = phase_ == Phase::Roaming ? roaming_network_ : kHomeNetwork;
    return gptxt(QStringLiteral("MCNTI"), {network, mode, band_of(mode)});
}

// ADCA: supply voltage in mV, the 3.3 V rail and the backup cell in mV (not
// read by the program), the analogue input in the dial's 0..13186 scale.
QByteArray DeviceModel::analog_values() const
{
    return gptxt(QStringLiteral("ADCA"), {QString::number(qRound(supply_mv_)), QString::number(kRailMv),
                                         QString::number(kBackupCellMv), QString::number(qRound(analog_))});
}

// INTT: mobile interface, bytes sent and received since the modem started.
QByteArray DeviceModel::traffic_counters() const
{
    return gptxt(QStringLiteral("INTT"),
                 {QStringLiteral("wwan0"), QString::number(bytes_sent_), QString::number(bytes_received_)});
}

// ROAMING: data roaming setting, "roaming" or "home", operator. The home
// operator comes as its quoted name, a foreign one as its network code.
QByteArray DeviceModel::roaming_status() const
{
    QString state = QStringLiteral("home");
    QString network = kHomeOperator;
    if (!registered())
        network = QStringLiteral("Limited Service");
    else if (phase_ == Phase::Roaming) {
        state = QStringLiteral("roaming");
        network = roaming_network_;
    }
    const QString setting = roaming_enabled_ ? QStringLiteral("enabled") : QStringLiteral("disabled");
    return gptxt(QStringLiteral("ROAMING"), {setting, state, network});
}

// MIP: tunnel interface, tunnel status, then registration lifetime left in
// seconds, registrations so far and encapsulation (not read by the program),
// and the IPsec state. Over a WLAN the interface names the network; while the
// tunnel moves onto a newly joined WLAN it is not known yet: "wlan0()".
QByteArray DeviceModel::mobile_ip_status() const
{
    QString device = QStringLiteral("wwan0");
    QString status = QStringLiteral("Connected");
    QString ipsec = QStringLiteral("up");
    if (wlan_seconds_ >= 0) {
        const bool moved = wlan_seconds_ >= kTunnelMoveS;
        device = WlanModel::kDevice + '(' + (moved ? wlan_ssid_ : QString()) + ')';
        if (!moved)
            status = QStringLiteral("Registering");
    } else if (!has_data_service()) {
        status = QStringLiteral("Disconnected");
        ipsec = QStringLiteral("down");
    }
    return gptxt(QStringLiteral("MIP"), {device, status, QString::number(tunnel_lifetime_),
                                        QString::number(tunnel_registrations_), QStringLiteral("GRE"), ipsec});
}

// IO: ignition, the digital output (not read by the program), door contact,
// a spare input that stays inactive, reverse gear. Inputs read 0 while active.
QByteArray DeviceModel::input_status() const
{
    return gptxt(QStringLiteral("IO"), {input_level(phase_ != Phase::Parked), QString::number(int(output_on_)),
                                       input_level(door_open_), input_level(false), input_level(reverse_gear_)});
}

// WLANCON on leaving and joining a network, DHCPCON when the lease arrives.
QList<QByteArray> DeviceModel::wlan_events() const
{
    QList<QByteArray> events;
    if (wlan_lost_)
        events.append(gptxt(QStringLiteral("WLANCON"), {WlanModel::kDevice, QStringLiteral("DISCONNECTED")}));
    if (wlan_seconds_ == 0)
        events.append(gptxt(QStringLiteral("WLANCON"), {WlanModel::kDevice, QStringLiteral("CONNECTED")}));
    if (wlan_seconds_ == kDhcpDelayS)
        events.append(gptxt(QStringLiteral("DHCPCON"), {WlanModel::kDevice, wlan_.address()}));
    return events;
}

// The sensor report, one EKF sentence per line, at most 12 lines after its
// heading. The layouts after the keywords are the device's own: the sensors
// the filter uses, calibration lines ending in the confidence percentage
// after a value (ticks per metre, gyro scale, gyro bias), the temperature
// with its unit behind a second colon, the failed sensor or "-", and the
// wheel ticks counted in the last Period in ms. A temperature of 0 means the
// EKF is off. A failed sensor drops out of the sensors used; failed wheel
// ticks count nothing.
QList<QByteArray> DeviceModel::dead_reckoning_report() const
{
    const double temperature = ekf_enabled_ ? gyro_temperature_ : 0.0;
    const bool ticks_ok = sensor_fault_ != SensorFault::WheelTicks;
    const bool gyro_ok = sensor_fault_ != SensorFault::Gyro;
    const int ticks =
        ticks_ok ? qRound(track_.speed_kmh() / 3.6 * kTicksPerMetre * kTickPeriodMs / 1000.0) : 0;
    QStringList used;
    if (ticks_ok)
        used.append(QStringLiteral("ticks"));
    if (gyro_ok)
        used.append(QStringLiteral("gyro"));
    QString failure = QStringLiteral("-");
    if (!ticks_ok)
        failure = QStringLiteral("wheel ticks");
    else if (!gyro_ok)
        failure = QStringLiteral("gyro");
    const QStringList lines = {
        QStringLiteral("Sensor Data"),
        QStringLiteral("Sensor Data Used: ") + used.join(QLatin1Char(' ')),
        QStringLiteral("Temperature: %1:C").arg(number(temperature, 1)),
        QStringLiteral("Scale Factor Ticks: %1 %2%").arg(number(kTicksPerMetre, 2), number(calibration_ticks_, 2)),
        QStringLiteral("Scale Factor Gyro: %1 %2%").arg(number(kGyroScale, 4), number(calibration_gyro_, 2)),
        QStringLiteral("Bias Gyro: %1 %2%").arg(number(kGyroBias, 4), number(calibration_bias_, 2)),
        QStringLiteral("Direction:") + direction(),
        QStringLiteral("Sensor Failure:") + failure,
        QStringLiteral("Speed Ticks:%1").arg(ticks),
        QStringLiteral("Period:%1").arg(kTickPeriodMs),
    };
    QList<QByteArray> report;
    for (const QString &line : lines)
        report.append(gptxt(QStringLiteral("EKF"), {line}));
    return report;
}

QString DeviceModel::direction() const
{
    return reverse_gear_ ? QStringLiteral("Backward") : QStringLiteral("Forward");
}

// GGASTAT: the position stored when the vehicle was parked, decimal degrees.
QByteArray DeviceModel::static_position() const
{
    return gptxt(QStringLiteral("GGASTAT"), {number(parked_latitude_, 6), number(parked_longitude_, 6)});
}

// NMEA GGA. Without a fix the position is empty and "00" satellites are in
// use, which keeps a static position on the program's screen.
QByteArray DeviceModel::fix_data() const
{
    const QString time = utc_.toString(QStringLiteral("hhmmss")) + QStringLiteral(".00");
    const Fix current = fix();
    if (current == Fix::None) {
        return sentence(QStringLiteral("GPGGA"), {time, {}, {}, {}, {}, QStringLiteral("0"), QStringLiteral("00"),
                                                  QStringLiteral("99.99"), {}, {}, {}, {}, {}, {}});
    }
    const bool dead_reckoning = current == Fix::DeadReckoning;
    const int quality = dead_reckoning ? 6 : current == Fix::Differential ? 2 : 1;
    const int in_use = dead_reckoning ? dead_reckoning_satellites_ : satellites_;
    return sentence(QStringLiteral("GPGGA"),
                    {time, nmea_latitude(track_.latitude()), hemisphere_ns(track_.latitude()),
                     nmea_longitude(track_.longitude()), hemisphere_ew(track_.longitude()), QString::number(quality),
                     two_digits(in_use), number(hdop_, 2), number(altitude_, 1), QStringLiteral("M"),
                     number(kGeoidSeparationM, 1), QStringLiteral("M"), {}, {}});
}

// NMEA VTG: true and magnetic course, speed in knots and km/h, mode
// (A autonomous, D differential, E estimated by dead reckoning, N no fix).
QByteArray DeviceModel::course_and_speed() const
{
    const Fix current = fix();
    if (current == Fix::None) {
        return sentence(QStringLiteral("GPVTG"), {{}, QStringLiteral("T"), {}, QStringLiteral("M"), {},
                                                  QStringLiteral("N"), {}, QStringLiteral("K"), QStringLiteral("N")});
    }
    const double magnetic = std::fmod(track_.course() - kMagneticDeclinationDeg + 360.0, 360.0);
    const QString mode = current == Fix::DeadReckoning ? QStringLiteral("E")
                         : current == Fix::Differential ? QStringLiteral("D")
                                                        : QStringLiteral("A");
    const auto padded = [](double value) { return QStringLiteral("%1").arg(value, 5, 'f', 1, QLatin1Char('0')); };
    return sentence(QStringLiteral("GPVTG"),
                    {padded(track_.course()), QStringLiteral("T"), padded(magnetic), QStringLiteral("M"),
                     padded(track_.speed_kmh() * kKnotsPerKmh), QStringLiteral("N"), padded(track_.speed_kmh()),
                     QStringLiteral("K"), mode});
}

// MGSMIA closes every cycle. The program looks only at its type; the device
// puts the modem's IMEI and the SIM's IMSI there.
QByteArray DeviceModel::end_of_cycle() const
{
    return gptxt(QStringLiteral("MGSMIA"), {QStringLiteral("353627080123456"), QStringLiteral("262011234567890")});
}

} // namespace sim
