#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TCLocaleOption;

// One association: the program that opens the files of an extension (without dot).
struct TAssociationGed {
    QString extension;
    QString application;
    bool operator==(const TAssociationGed& autre) const {
        return extension == autre.extension && application == autre.application;
    }
};

// The document-management settings of the station: the associations of the section "GEDASSO"
// of the station's "taravel.ini", the folder of automatic integration, the waiting time for a
// file and the three extension lists (printed with SalvíoDraw, printed with the system, ignored).
class TCAssociationsGed {
public:
    static const QString Fichier; // "taravel.ini", in the station's Windows folder
    static const QString Section; // "GEDASSO"
    static const QString DefautSalvioDraw, DefautWindows, DefautIgnorees;

    explicit TCAssociationsGed(TCLocaleOption& options) : m_options(options) {}

    QList<TAssociationGed> associations;
    // False when the file could not be read: its section is then left as it is at save.
    bool associationsLues = false;
    bool integrationAuto = false;
    QString dossierAuto;
    int tpsAttente = 30;
    QStringList extSalvioDraw, extWindows, extIgnorees;

    // Each part is read on its own; a failure is reported (location
    // "TfOptAssociationGed.Charger") or ignored as the part requires, and the others are read.
    bool Charger();
    // Writes everything; raises on the first failure (the parts before it stay written). The
    // section is rewritten only when the associations changed since they were read; a failure
    // while rewriting it puts its former keys back.
    bool Sauver(bool avecTransaction);

    // The entries of a stored list: split at "|", each trimmed, blanks and repeats left out.
    static QStringList DecouperExtensions(const QString& valeur);
    static QString JoindreExtensions(const QStringList& extensions);
    // The stored list or, when it is blank, its default.
    static QString ValeurOuDefaut(const QString& valeur, const QString& defaut);
    // The section as stored, in key order; raises when the file cannot be read.
    static QList<TAssociationGed> LireSection();

private:
    static void ecrireSection(const QList<TAssociationGed>& lignes);
    void chargerListe(const QString& nom, const QString& defaut, QStringList& liste);

    TCLocaleOption& m_options;
    QList<TAssociationGed> m_associationsLues;
};
