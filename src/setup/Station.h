#pragma once

#include "setup/OptionsSetup.h"

#include <QString>
#include <QStringList>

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
// Removes them (with --remplacer), so that the hives start empty.
void SupprimerFichiers(const TEmplacements& e);
// Writes the station; avecModeles also writes the demo letter templates.
void Ecrire(const TEmplacements& e, const TCible& cible, bool avecModeles);

} // namespace Station
