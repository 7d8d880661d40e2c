#pragma once

#include <QString>
#include <QStringList>

// Private-profile (.ini) files with Windows semantics: sections and keys without regard to
// case, values trimmed, Windows-1252 text, a missing file reads as empty. A bare file name
// designates the file of the station's Windows folder. Writes replace the file atomically.
// Failures to read an existing file or to write raise EPlateforme with a French message.
class IProfilPrive {
public:
    virtual ~IProfilPrive() = default;
    virtual QString lire(const QString& fichier, const QString& section, const QString& cle,
                         const QString& defaut) = 0;
    virtual void ecrire(const QString& fichier, const QString& section, const QString& cle,
                        const QString& valeur) = 0;
    virtual void supprimerCle(const QString& fichier, const QString& section,
                              const QString& cle) = 0;
    virtual void supprimerSection(const QString& fichier, const QString& section) = 0;
    virtual QStringList sections(const QString& fichier) = 0;
    virtual QStringList cles(const QString& fichier, const QString& section) = 0;
    // The file actually used for a name (a bare name resolves to the Windows folder).
    virtual QString cheminComplet(const QString& fichier) const = 0;
    // A group of reads (TLectureGroupee): each file is checked for changes once in it.
    virtual void ouvrirLectureGroupee() {}
    virtual void fermerLectureGroupee() {}
};
