#pragma once

class QCoreApplication;

// Installs Qt's own German texts (standard buttons, file chooser, context
// menus of text fields) from Qt's translation directory, whatever the
// system's language: the program speaks German throughout. The program's
// own texts are German in the source. Returns false when the translation
// files are missing (package qt6-translations-l10n); Qt's English texts
// stay then.
bool install_german_qt_translations(QCoreApplication &app);
