#pragma once

#include "core/Historique.h"

#include <QString>
#include <QStringList>

#include <functional>

// The history of the writes made by a statement of their own rather than through a table
// record: the rows the statement's condition picks are read first, in the same unit and with
// the same bound values (one read per statement), then the statement runs, then each row is
// recorded. A change and its history live and die together: outside a unit, the three run in
// one of their own.

// The rows of one table a statement touches, and what names them.
struct TLignesHistorisees {
    QString table;          // the table's name, as the statement writes it
    QStringList cle;        // the key's columns (joined with " | " when several)
    QStringList libelle;    // the columns whose values, joined by spaces, name the row
    QString condition;      // the WHERE condition, its values bound as named parameters
    TParametres parametres; // the condition's values
};

// A column whose value the history never holds: a password, a code.
bool ColonneSecrete(const QString& colonne);

// Deletes the rows the condition picks, each recorded (Suppression) with its stored values.
// Returns the rows deleted.
int SupprimerAvecHistorique(TCConnexion& connexion, const TLignesHistorisees& lignes);

// The summary of a bulk operation: one value per table (its name as the column), the rows the
// table had before and after, or the rows it moved (a null "avant" when the count is unknown).
struct TResumeHistorique {
    TChangementHistorique changement;
    void ajouter(const QString& colonne, const QVariant& avant, const QVariant& apres);
};
