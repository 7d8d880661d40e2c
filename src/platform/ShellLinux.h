#pragma once

#include "platform/Shell.h"

class TShellLinux : public IShell {
public:
    // The mount table tells which folders are network shares (cheminUNC).
    explicit TShellLinux(QString fichierMontages = QStringLiteral("/proc/mounts"));

    QString dossierApplication() override;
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
};
