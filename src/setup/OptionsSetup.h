#pragma once

#include "platform/Exception.h"

#include <QString>
#include <QStringList>

// Where the database goes.
struct TCible {
    enum class Genre { Aucune, FirebirdFichier, FirebirdServeur, MySQL };
    Genre genre = Genre::Aucune;
    QString hote;
    int port = 0;
    QString base; // file path (Firebird) or database name (MySQL)
    QString utilisateur;
    QString motDePasse;

    bool firebird() const {
        return genre == Genre::FirebirdFichier || genre == Genre::FirebirdServeur;
    }
    // The server type the station declares ("DataBaseType").
    QString typeServeur() const;
    QString charset() const;
    // "la base Firebird /chemin/cabinet.fdb", for messages.
    QString description() const;
};

struct TOptionsSetup {
    TCible cible;
    QString station;
    QString partage;
    bool demo = false;
    // With demo: adds what years of use by the other program leave in a practice.
    bool cabinetAncien = false;
    int patients = 0;
    // Volumes of a large practice, added to what the other options create.
    int villes = 0;
    int utilisateurs = 0;
    int antecedents = 0;
    // Generated rows of the history of changes.
    int historique = 0;
    bool remplacer = false;
    // Group that may read taravel.ini (0640); empty: its owner only (0600).
    QString groupe;
    bool aide = false;
    bool version = false;
};

// An argument the tool does not know: the usage follows the message, exit code 2.
class EOptionInconnue : public EErreur {
public:
    using EErreur::EErreur;
};

// Reads the command line (without the program name) and TAVADMIN_SETUP_MOT_DE_PASSE.
// Raises EErreur with a French message on bad input (EOptionInconnue for an argument that is
// not known). The arguments are read in order: "--aide" or "--version" ends the reading.
TOptionsSetup LireOptions(const QStringList& arguments);

// The French help text.
QString TexteAide();
