#include "app/window/telvista.h"

#include "acceptance/window/acceptance_details_dialog.h"
#include "acceptance/window/acceptance_pdf.h"
#include "acceptance/window/acceptance_window.h"
#include "app/window/interaction.h"
#include "files/replace_file.h"

#include <QRegularExpression>

namespace {

// "abnahme_<serial>.pdf" when the serial number is fit for a file name, so
// that the protocols of a fleet do not overwrite each other.
QString proposed_pdf_name(const QString &serial)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,40}$"));
    if (!plain.match(serial).hasMatch() || serial.startsWith(QLatin1Char('.')))
        return QStringLiteral("abnahme.pdf");
    return QStringLiteral("abnahme_%1.pdf").arg(serial);
}

} // namespace

// "Als PDF speichern" in the report window: first who and what the protocol
// is about, then the file; written in one step. A cancel anywhere and a
// failed write give the same message as when the text could not be saved.
void telvista::save_ac_pdf()
{
    AcceptanceDetailsDialog dialog(remembered_acceptance_details(), ac_window.get());
    QString name;
    QByteArray document;
    if (interaction->run_modal(dialog) == QDialog::Accepted) {
        const AcceptanceDetails details = dialog.details();
        remember_acceptance_details(details);
        name = interaction->save_file_name(ac_window.get(), tr("Als PDF speichern"), proposed_pdf_name(details.serial),
                                           tr("PDF-Dokument (*.pdf)"));
        if (!name.isEmpty()) {
            AcceptancePdfInfo info;
            info.device_ip = config.device_ip;
            info.channel = acceptance_channel(config);
            info.version = QStringLiteral(TELVISTA_VERSION);
            info.details = details;
            info.min_signal = config.ac_signal;
            info.limits = {config.ac_dr, config.ac_voltage};
            document = acceptance_pdf(ac_window->paragraphs(), info);
        }
    }
    if (document.isEmpty() || !replace_file(name, document)) {
        interaction->message(QMessageBox::Information, tr("Abnahmeprotokoll"), tr("Keine Datei erstellt"),
                             ac_window.get());
        debug_append(tr("Inhalt wurde nicht gespeichert"));
    }
}
