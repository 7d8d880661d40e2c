#pragma once

#include <QString>

// Qt's own texts (standard dialogs of colours, fonts and files, the context menus of text
// fields, the buttons of its dialogs) in French, from Qt's translations of the system
// (Debian's qt6-translations-l10n). Returns false when the file is missing or unreadable: the
// program then starts all the same, with Qt's texts in English.
bool InstallerTraductionsQt();
// The same from another folder (the tests give one without the file).
bool InstallerTraductionsQt(const QString& dossier);
