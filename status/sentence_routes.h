#pragma once

#include <QList>
#include <QStringList>

// The handlers a status sentence can be routed to.
enum class Handler {
    GgaRecord,        // whole field list
    GgaPosition,      // whole field list
    VtgRecord,        // whole field list
    SupplyVoltage,
    AnalogInput,
    DataTransfer,
    SignalLevel,
    Temperature,
    ConnectionState,
    NetworkMode,
    EkfReport,
    GpioInputs,
    MobileIp,
    Ipsec,
    Roaming,
    StaticPosition,
    MxctlAnswer,
    GpioLamps,
    WlanAnswer,
    GyroAnswer,
    Orientation,      // acceptance test or orientation window, decided by the window
    WlanConnection,
    WlanDhcp,
    ScanContinuation, // only while a WLAN scan runs, decided by the window
};

struct HandlerCall
{
    Handler handler;
    QStringList args;

    bool operator==(const HandlerCall &other) const
    {
        return handler == other.handler && args == other.args;
    }
};

// Splits an accepted line at "," (empty fields kept) and cuts the checksum
// off the last field.
QStringList split_sentence(const QString &line);

// True for the sentence types the program knows: "$GPGGA", "$GPVTG", "$GPTXT".
bool is_known_sentence(const QStringList &fields);

// The handler calls for one sentence, in the order they must run. Unknown
// types, unknown "$GPTXT" sub-types and too short sentences give none.
QList<HandlerCall> route_sentence(const QStringList &fields);
