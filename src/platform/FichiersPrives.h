#pragma once

#include <QString>

// Folders and files that only the program's OS user may touch. A folder shared with other
// users (the system's temporary folder) lets any of them plant a folder or a link where the
// program writes; these helpers refuse what another user made and never write through a link.
namespace FichiersPrives {

// Creates the folder with mode 0700, or takes the existing one when it is a real folder (not
// a link) owned by the running user, whose rights it narrows to 0700. Raises EPlateforme with
// a French message otherwise.
void CreerDossierPrive(const QString& chemin);

// True when the folder is a real folder owned by the running user with no rights for others.
bool EstDossierPrive(const QString& chemin);

// Copies source into a new file beside cible, then renames it over cible: a link or a file
// standing at cible is replaced, never written through. Raises EPlateforme on failure, leaving
// cible as it was.
void CopierParRemplacement(const QString& source, const QString& cible);

// Writes `contenu` into a new file beside `cible`, then renames it over `cible`, for files of a
// folder that others may write into: a link planted at cible is replaced by the new file,
// never followed, and a reader sees the old file or the new one, never half of one. The new
// file keeps the permissions of a regular file it replaces; otherwise it gets those of any new
// file. False with the system's reason in `raison`, leaving cible as it was.
bool EcrireParRemplacement(const QString& cible, const QByteArray& contenu, QString& raison);

} // namespace FichiersPrives
