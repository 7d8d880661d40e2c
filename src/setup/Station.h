#pragma once

#include "setup/OptionsSetup.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The station the tool writes: the two registry hives and the Windows folder in the station's
// folder, and the practice's shared folder with taravel.ini and the document folders. The
// files are written through the program's own platform layers, so they are what it reads.
namespace Station {

struct TEmplacements {
    QString station;
    QString partage;

    QString fichierUtilisateur() const;
    QString fichierLocal() const;
    QString dossierWindows() const;
    QString fichierIni() const;
    QString dossierModeles() const;
};

// The files the station would overwrite that exist already.
QStringList FichiersExistants(const TEmplacements& e);

// The station is written into private folders of unique name inside its two final folders, and
// moved into place only when the whole run has worked; so a failed run never leaves half a
// station, and the files that hold the database password (taravel.ini, 0600) are never
// readable by others on the way.
class TPoste {
public:
    explicit TPoste(TEmplacements e);
    ~TPoste();
    TPoste(const TPoste&) = delete;
    TPoste& operator=(const TPoste&) = delete;

    // Writes everything into the private folders; avecModeles adds the demo letter templates.
    // groupe, when given, may read taravel.ini.
    void Preparer(const TCible& cible, bool avecModeles, const QString& groupe);
    // Moves the prepared files into place, replacing the files of the same name.
    void Installer();
    // Removes the private folders and what the run created at the final places (folders that
    // did not exist, files that were new). Returns the paths removed, for the report.
    QStringList Annuler();

private:
    void creerDossier(const QString& chemin);
    void deplacer(const QString& source, const QString& cible);

    TEmplacements m_final;
    std::unique_ptr<QTemporaryDir> m_etapeStation, m_etapePartage;
    QStringList m_crees; // in creation order
};
} // namespace Station
