/*
 * Declares the registry store TCGRegistry together with EGRegException, the error that its section
 * opening, reading and writing methods throw. Hive numbers are passed as plain ints, checked at
 * run time and cast to the platform's Ruche enumeration.
 */
#pragma once

#include "core/Erreur.h"
#include "platform/Registre.h"

#include <QString>

class EGRegException : public EErreur {
public:
    using EErreur::EErreur;
    QString nomClasse() const override { return QStringLiteral("EGRegException"); }
};

// Values of the program under Software\<vendor>\<application> in the User (0) and Local (1)
// hives. Short-lived: Create, Ouvrir, OuvrirSection, reads and writes, Fermer.
class TCGRegistry {
public:
    // Only ModeLectureEcriture lets opening create missing keys; any other value, ModeLecture
    // included, opens existing keys only.
    enum { ModeLectureEcriture = 3, ModeLecture = 2 };

    TCGRegistry(const QString& editeur, int mode, const QString& application);
    ~TCGRegistry();

    // Stays 0 on success; a failed open of hive 0 or 1 sets it to -1 or -2, and the class never
    // resets it.
    int CodeErreur = 0;

    bool Ouvrir();
    void OuvrirSection(const QString& nom, int ruche);
    void Reinitialiser(int ruche);
    void LireChaine(const QString& nom, const QString& defaut, QString& valeur, int ruche);
    int LireEntier(const QString& nom, int defaut, int ruche);
    void EcrireChaine(const QString& nom, const QString& valeur, int ruche);
    void EcrireEntier(const QString& nom, int valeur, int ruche);
    void Fermer();

    int mode() const { return m_mode; }
    // The key open in a hive, empty when none.
    QString cleOuverte(int ruche) const;

private:
    QString cleApplication() const;
    void echec(int ruche);
    bool ouvrirCle(int ruche, const QString& cle, bool creer);
    bool valeurPresente(int ruche, const QString& nom);
    void exigerCleOuverte(int ruche) const;
    static QString erreurLecture(const QString& nom, const QString& detail);
    static QString erreurEcriture(const QString& nom, const QString& detail);

    int m_mode;
    QString m_editeur;
    QString m_application;
    // For each hive, the full path last opened; it means something only while the matching
    // m_ouvertes flag is set.
    QString m_cles[2];
    bool m_ouvertes[2] = {false, false};
};
