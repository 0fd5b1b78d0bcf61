/*
 * Received lines end here: one with a wrong checksum only goes to the debug window, and a good one
 * is written to the receive log while logging is on, then dispatched.
 */
#include "app/window/telvista.h"

#include "app/window/interaction.h"
#include "link/device_link.h"
#include "link/receive_log.h"
#include "ui_telvista.h"


void telvista::take_rejected_line(const QString &line)
{
    debug_append(QStringLiteral("Falsche Checksumme im String:") + line + QLatin1Char('\n'));
}

void telvista::take_line(const QString &line)
{
    if (logging_on)
        write_receive_log(line);
    // Demo mode later plays the logged lines into this same dispatcher.
    dispatch_sentence(line);
}

void telvista::write_receive_log(const QString &line)
{
    const QByteArray entry = receive_log_entry(QDateTime::currentDateTime(), line);
    // A successful write resets the failure record, so a later failure can raise the box again.
    if (append_to_receive_log(kReceiveLogName, entry, config.logsize))
        log_failure.reset();
    else if (log_failure.failed())  // reception goes on while the box is open
        interaction->notify(QMessageBox::Critical, tr("Fehler"), tr("Log-Datei kann nicht geschrieben werden"), this);
}
