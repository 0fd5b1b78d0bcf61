#pragma once

#include "acceptance/acceptance.h"
#include "files/config_values.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The acceptance report as a PDF document for the customer to sign: a
// title, which box in which vehicle for whom and by whom, the date and time
// of the test, the device's address and the channel it was watched on, the
// overall result, every section with its rows, the limit a value was held
// against and a verdict set off by colour, lines for both signatures, and
// the program's version at the foot.

// Who and what the protocol is about, as asked before it is made. Every box
// leaves the works with the same address, so only the serial number tells
// one from another.
struct AcceptanceDetails
{
    QString serial;
    QString vehicle;  // licence plate, or whatever names the vehicle
    QString customer;
    QString technician;
};

struct AcceptancePdfInfo
{
    QString device_ip;  // used when the report names no device
    QString channel;    // as acceptance_channel() gives it
    QString version;    // the program's
    AcceptanceDetails details;
    // The limits the test held the values against (config.txt's).
    int min_signal = AcceptanceStart().min_signal;
    AcceptanceLimits limits;
};

// The channel the program receives on, for people: "TCP, Port 13179",
// "UDP, Port 13179", "Seriell, COM7, 38400 Baud", or the setting as it is.
QString acceptance_channel(const ConfigValues &config);

// One row of the report: label, shown value and verdict; a heading has
// only a label.
struct AcceptanceRow
{
    QString label;
    QString value;
    QString verdict;
    bool heading = false;
    QString section;  // the heading above the row
};

// The report's paragraphs (as acceptance_report() makes them) as rows; the
// first paragraph's device and date lines go to `device` and `date`.
QList<AcceptanceRow> acceptance_rows(const QStringList &paragraphs, QString *device, QString *date);

// The document, A4; empty when Qt could not make one.
QByteArray acceptance_pdf(const QStringList &paragraphs, const AcceptancePdfInfo &info);
