#pragma once

#include <QString>

class TCMedecins;

// The users file "User.dat" read by the laboratory-results receiving module: one line per user
// of the list, in the list's order, "code TAB nom TAB prenom TAB -1|0 (practitioner) TAB
// inactif", each ended by CR LF, in Windows-1252. Users not yet saved (code 0) are left out.
namespace UserDat {
inline const QString NomFichier = QStringLiteral("User.dat");

// The text of the file (before encoding).
QString Contenu(TCMedecins& medecins);
// Writes the file into dossier (a path with or without its final separator), replacing the
// previous one only once the new one is complete. False with a French message in erreur when
// the folder is missing or cannot be written; the previous file is then left as it was.
bool Ecrire(const QString& dossier, TCMedecins& medecins, QString& erreur);
} // namespace UserDat
