#include "app/window/telvista.h"

#include "acceptance/window/acceptance_pdf.h"
#include "acceptance/window/acceptance_window.h"
#include "app/window/interaction.h"
#include "files/replace_file.h"

// "Als PDF speichern" in the report window: the report as a document, in
// one step, or the same message as when the text could not be saved.
void telvista::save_ac_pdf()
{
    const QString name = interaction->save_file_name(ac_window.get(), tr("Als PDF speichern"),
                                                     QStringLiteral("abnahme.pdf"), tr("PDF-Dokument (*.pdf)"));
    const QByteArray document =
        name.isEmpty() ? QByteArray()
                       : acceptance_pdf(ac_window->paragraphs(),
                                        {config.device_ip, acceptance_channel(config), QStringLiteral(TELVISTA_VERSION)});
    if (document.isEmpty() || !replace_file(name, document)) {
        interaction->message(QMessageBox::Information, tr("Abnahmeprotokoll"), tr("Keine Datei erstellt"),
                             ac_window.get());
        debug_append(tr("Inhalt wurde nicht gespeichert"));
    }
}
