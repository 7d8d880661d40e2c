#pragma once

#include "platform/ProfilPriveFichiers.h"
#include "platform/RegistreFichiers.h"

#include <QTemporaryDir>

// A station on real files in a temporary folder: the two registry hives "user.reg" and
// "machine.reg" and a Windows folder "windows". Installs the file-backed registry and
// private-profile layers on them; the defaults come back on destruction.
class TStationTemporaire {
public:
    enum class Encodage { Cp1252, Utf16, Utf8 };

    TStationTemporaire();
    ~TStationTemporaire();
    TStationTemporaire(const TStationTemporaire&) = delete;
    TStationTemporaire& operator=(const TStationTemporaire&) = delete;

    QString dossier() const { return m_dossier.path(); }
    QString fichierUtilisateur() const;
    QString fichierLocal() const;
    QString fichierRuche(Ruche ruche) const;
    QString dossierWindows() const;
    // A path inside the station's folder.
    QString chemin(const QString& relatif) const;

    // Writes a hive's file; "\n" in the text become CR LF. Without a header line the text gets
    // "Windows Registry Editor Version 5.00" and a blank line in front.
    void ecrireReg(Ruche ruche, const QString& texte, Encodage encodage = Encodage::Utf16);
    // Writes a file of the Windows folder (a bare name) or any path; "\n" become CR LF.
    void ecrireIni(const QString& nom, const QString& texte, Encodage encodage = Encodage::Cp1252);
    static void ecrireFichier(const QString& chemin, const QByteArray& octets);
    static QByteArray lireFichier(const QString& chemin);
    static QByteArray encoder(const QString& texte, Encodage encodage);
    // The text of a file in whatever encoding it was written ("\r\n" kept).
    static QString lireTexte(const QString& chemin);

    TRegistreFichiers& registre() { return *m_registre; }
    TProfilPriveFichiers& profils() { return *m_profils; }

private:
    QTemporaryDir m_dossier;
    TRegistreFichiers* m_registre;
    TProfilPriveFichiers* m_profils;
};
