#pragma once

#include <QString>
#include <QStringList>

// Where the program looks for the vendor libraries and tools it loads or runs: the card-reader
// library, the shared-record client library and its host, the card tool. Run from its build
// folder: the program's own folder, then the folder of an installed TavAdmin; installed: its own
// installation's folder (see Disposition) alone. Never the current folder nor a search path
// of the system, where whoever can write would have their code run with the administrator's
// rights. Every path given out is absolute, so that loading it searches nothing.
namespace OutilsTiers {

inline constexpr const char* kDossierInstalle = "/usr/lib/tavadmin";

// The folders searched, in order.
QStringList Dossiers();
// The file of that name in the first folder that has it; empty when none has.
QString Trouver(const QString& nom);
// Trouver, or the place the file is expected in the first folder when none has it.
QString Chemin(const QString& nom);
// Tests: another folder in place of the installed one; empty puts back the default.
void DefinirDossierInstalle(const QString& dossier);

} // namespace OutilsTiers
