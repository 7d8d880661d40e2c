#pragma once

#include "core/CConnexion.h"

#include <QString>
#include <QStringList>

// Creating a practice database and loading the project's schema (db/schema, built into the
// program), for the set-up tool and the tests. Every failure raises an EErreur with a French
// message; passwords never appear on a command line nor in a message.
namespace Schema {

// Creates an empty Firebird database (WIN1252) through the isql-fb client, the password given on
// its standard input. An empty host creates the file with the embedded engine; otherwise the
// server at host/port (0: 3050) creates it at that path on its side.
void CreerBaseFirebird(const QString& chemin, const QString& hote, int port,
                       const QString& utilisateur, const QString& motDePasse);

// Creates an empty MySQL/MariaDB database (latin1). The name may hold letters, digits and "_".
void CreerBaseMySQL(const QString& hote, int port, const QString& utilisateur,
                    const QString& motDePasse, const QString& nom);
// Drops such a database if it exists.
void SupprimerBaseMySQL(const QString& hote, int port, const QString& utilisateur,
                        const QString& motDePasse, const QString& nom);
// Moves every table of the schema, and the other tables named (TavAdmin's own, when the
// source has them), of the database source into the (existing, empty) database cible, in one
// statement, then drops source.
void DeplacerTablesMySQL(const QString& hote, int port, const QString& utilisateur,
                         const QString& motDePasse, const QString& source, const QString& cible,
                         const QStringList& autres = {});

// The statements of the schema of one server family, comments left out.
QStringList InstructionsSchema(TCConnexion::Famille famille);
// Runs the schema's statements on the connected database.
void ChargerSchema(TCConnexion& connexion);

// The tables of the schema (upper case).
QStringList TablesDuSchema();
// The tables of the schema that the database lacks.
QStringList TablesManquantes(TCConnexion& connexion);

// On MySQL, the tables of the database whose engine is not InnoDB, as "NOM (moteur)" in the
// order of their names; empty elsewhere. On such tables a unit of work that fails keeps the
// rows it wrote, while the program's items take back their unsaved state.
QStringList TablesHorsInnoDB(TCConnexion& connexion);
// The warning shown at start-up about those tables; empty when there are none.
QString AvertissementHorsInnoDB(const QStringList& tables);

// An index the program relies on, known by its table (upper case) and its first column (lower
// case): any index of the table that starts with that column serves.
struct TIndexAttendu {
    QString table;
    QString colonne;
    bool operator==(const TIndexAttendu&) const = default;
};
// Every index the schema declares (the codes the pages filter on), and one on code_patient for
// every table of the schema that has that column.
QList<TIndexAttendu> IndexAttendus(TCConnexion::Famille famille);
// Those that the database lacks, on the tables it has (TablesManquantes tells the others).
QList<TIndexAttendu> IndexManquants(TCConnexion& connexion);

} // namespace Schema
