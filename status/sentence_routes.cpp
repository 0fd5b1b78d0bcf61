#include "sentence_routes.h"

namespace {

using Fields = QStringList;
using Calls = QList<HandlerCall>;

// "SHELL" replies: field 2 names the workflow they answer.
void route_shell(const Fields &f, Calls &calls)
{
    const qsizetype count = f.size();
    const QString &sub = f.at(2);
    if (sub == QLatin1String("WLAN")) {
        if (count > 4)
            calls.append({Handler::WlanAnswer, {f.at(3) + QLatin1Char(',') + f.at(4)}});
        else if (count > 3)
            calls.append({Handler::WlanAnswer, {f.at(3)}});
    } else if (sub == QLatin1String("GYRO")) {
        if (count > 3)
            calls.append({Handler::GyroAnswer, {f.at(3)}});
    } else if (sub == QLatin1String("orientation")) {
        if (count > 4)
            calls.append({Handler::Orientation, {f.at(3), f.at(4)}});
    }
}

struct TxtRoute
{
    const char *type;
    qsizetype min_count;  // the route applies when count >= min_count
    void (*route)(const Fields &, Calls &);
};

// "$GPTXT" sentences by field 1, first match wins. A matching type with too
// few fields does nothing.
const TxtRoute kTxtRoutes[] = {
    // ADCA: 2 supply voltage mV, 5 analogue input
    {"ADCA", 3, [](const Fields &f, Calls &c) {
         c.append({Handler::SupplyVoltage, {f.at(2)}});
         if (f.size() > 5)
             c.append({Handler::AnalogInput, {f.at(5)}});
     }},
    // INTT: 3 bytes sent, 4 bytes received
    {"INTT", 5, [](const Fields &f, Calls &c) { c.append({Handler::DataTransfer, {f.at(3), f.at(4)}}); }},
    // MGSTA: 2 signal level dBm, 4 modem temperature
    {"MGSTA", 3, [](const Fields &f, Calls &c) {
         c.append({Handler::SignalLevel, {f.at(2)}});
         if (f.size() > 4)
             c.append({Handler::Temperature, {f.at(4)}});
     }},
    // MGSTC: 2 connection state
    {"MGSTC", 3, [](const Fields &f, Calls &c) { c.append({Handler::ConnectionState, {f.at(2)}}); }},
    // MCNTI: 3 network mode
    {"MCNTI", 4, [](const Fields &f, Calls &c) { c.append({Handler::NetworkMode, {f.at(3)}}); }},
    // EKF: 2 report text
    {"EKF", 3, [](const Fields &f, Calls &c) { c.append({Handler::EkfReport, {f.at(2)}}); }},
    // IO: 2, 4, 5, 6 inputs (3 unused)
    {"IO", 7, [](const Fields &f, Calls &c) {
         c.append({Handler::GpioInputs, {f.at(2), f.at(4), f.at(5), f.at(6)}});
     }},
    // MIP: 2 status, 3 device, 7 IPsec status
    {"MIP", 4, [](const Fields &f, Calls &c) {
         c.append({Handler::MobileIp, {f.at(2), f.at(3)}});
         if (f.size() > 7)
             c.append({Handler::Ipsec, {f.at(7)}});
     }},
    // ROAMING: 2, 3, 4
    {"ROAMING", 5, [](const Fields &f, Calls &c) { c.append({Handler::Roaming, {f.at(2), f.at(3), f.at(4)}}); }},
    // GGASTAT: 2 latitude, 3 longitude
    {"GGASTAT", 4, [](const Fields &f, Calls &c) { c.append({Handler::StaticPosition, {f.at(2), f.at(3)}}); }},
    // MXCTL: a short reply to a control command, or the long GPIO reply 2, 5, 6
    {"MXCTL", 3, [](const Fields &f, Calls &c) {
         if (f.size() == 3)
             c.append({Handler::MxctlAnswer, {f.at(2)}});
         else if (f.size() > 6)
             c.append({Handler::GpioLamps, {f.at(2), f.at(5), f.at(6)}});
     }},
    {"SHELL", 3, route_shell},
    // WLANCON: 2, 3
    {"WLANCON", 4, [](const Fields &f, Calls &c) { c.append({Handler::WlanConnection, {f.at(2), f.at(3)}}); }},
    // DHCPCON: 2
    {"DHCPCON", 3, [](const Fields &f, Calls &c) { c.append({Handler::WlanDhcp, {f.at(2)}}); }},
    // CONT: 2 continues the last WLAN scan row
    {"CONT", 3, [](const Fields &f, Calls &c) { c.append({Handler::ScanContinuation, {f.at(2)}}); }},
};

} // namespace

QStringList split_sentence(const QString &line)
{
    QStringList fields = line.split(QLatin1Char(','));
    QString &last = fields.last();
    const qsizetype star = last.indexOf(QLatin1Char('*'));
    if (star >= 0)
        last.truncate(star);
    return fields;
}

bool is_known_sentence(const QStringList &fields)
{
    const QString &type = fields.first();
    return type == QLatin1String("$GPGGA") || type == QLatin1String("$GPVTG") || type == QLatin1String("$GPTXT");
}

QList<HandlerCall> route_sentence(const QStringList &fields)
{
    const QString &type = fields.first();
    if (type == QLatin1String("$GPGGA"))
        return {{Handler::GgaRecord, fields}, {Handler::GgaPosition, fields}};
    if (type == QLatin1String("$GPVTG"))
        return {{Handler::VtgRecord, fields}};
    if (type != QLatin1String("$GPTXT") || fields.size() < 2)
        return {};
    Calls calls;
    for (const TxtRoute &route : kTxtRoutes) {
        if (fields.at(1) != QLatin1String(route.type))
            continue;
        if (fields.size() >= route.min_count)
            route.route(fields, calls);
        break;
    }
    return calls;
}
