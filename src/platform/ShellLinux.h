#pragma once

#include "platform/Shell.h"

#include <memory>

class QTemporaryDir;

class TShellLinux : public IShell {
public:
    // The mount table tells which folders are network shares (cheminUNC).
    explicit TShellLinux(QString fichierMontages = QStringLiteral("/proc/mounts"));
    ~TShellLinux() override;

    QString dossierApplication() override;
    // $XDG_RUNTIME_DIR when it is the user's private folder; else a folder of unique name
    // created 0700 in the system's temporary folder for the life of this object.
    QString dossierTemporaire() override;
    QString nomOrdinateur() override;
    QString cheminUNC(const QString& chemin) override;
    bool versionExecutable(int& majeur, int& mineur, int& revision, int& build) override;
    int versionWindows() override;
    QString executableAssocie(const QString& extension) override;
    void lancerEnAdministrateur(const QString& fichier, const QString& parametres) override;
    bool ouvrir(const QString& document) override;
    bool lancer(const QString& programme, const QStringList& arguments) override;
    bool supprimerFichier(const QString& chemin) override;

private:
    QString m_fichierMontages;
    std::unique_ptr<QTemporaryDir> m_dossierUnique;
};
