/*
 * Declares a file-backed IProfilPrive whose values are addressed by file, section and key. Reads
 * take a default, writes and deletions go through the private modifierFichier template for one
 * file path, and listings give the sections of a file or the keys of a section. Calls between
 * ouvrirLectureGroupee and fermerLectureGroupee form a group of reads.
 */
#pragma once

#include "platform/ProfilPrive.h"

#include <memory>

class TProfilPriveFichiers : public IProfilPrive {
public:
    explicit TProfilPriveFichiers(QString dossierWindows);
    // Declared here and defined out of line because m_cache is a unique_ptr to Cache, which is
    // incomplete in this header; its deleter needs the full type where the destructor is compiled.
    ~TProfilPriveFichiers() override;
    // $TAVADMIN_WINDOWS_DIR, else $XDG_CONFIG_HOME/tavadmin/windows.
    static QString dossierWindowsParDefaut();

    QString lire(const QString& fichier, const QString& section, const QString& cle,
                 const QString& defaut) override;
    void ecrire(const QString& fichier, const QString& section, const QString& cle,
                const QString& valeur) override;
    void supprimerCle(const QString& fichier, const QString& section, const QString& cle) override;
    void supprimerSection(const QString& fichier, const QString& section) override;
    QStringList sections(const QString& fichier) override;
    QStringList cles(const QString& fichier, const QString& section) override;
    QString cheminComplet(const QString& fichier) const override;
    void ouvrirLectureGroupee() override;
    void fermerLectureGroupee() override;

private:
    struct Cache;
    template <class F> void modifierFichier(const QString& chemin, F appliquer);

    QString m_dossierWindows;
    // Each file read is kept with its signature and read again once it changed.
    std::unique_ptr<Cache> m_cache;
};
