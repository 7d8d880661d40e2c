#pragma once

#include <QString>
#include <QStringList>

// Shell and system information of the station.
class IShell {
public:
    virtual ~IShell() = default;
    virtual QString dossierApplication() = 0; // without final separator
    virtual QString dossierTemporaire() = 0;  // without final separator
    virtual QString nomOrdinateur() = 0;      // at most 15 characters
    virtual QString cheminUNC(const QString& chemin) = 0;
    // Version numbers of the running executable (major, minor, release, build); false when
    // the executable carries none.
    virtual bool versionExecutable(int& majeur, int& mineur, int& revision, int& build) = 0;
    // 8 for Windows Vista and later, 7 XP, ...; 0 off Windows.
    virtual int versionWindows() = 0;
    virtual QString executableAssocie(const QString& extension) = 0;
    // Starts a program with elevated rights; raises EPlateforme on failure.
    virtual void lancerEnAdministrateur(const QString& fichier, const QString& parametres) = 0;
    // Opens a file, folder or address with its associated program.
    virtual bool ouvrir(const QString& document) = 0;
    // Starts a program detached.
    virtual bool lancer(const QString& programme, const QStringList& arguments) = 0;
    // Removes a file (a link itself, never its target); false when it could not be removed.
    virtual bool supprimerFichier(const QString& chemin) = 0;
};
