#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What a practice's settings file holds, table by table: which rows are settings, what names a
// row for a person, and which columns hold another row's code. The file never carries a
// database code: a column that points to another row carries that row's name instead.

// A column holding the code of another row (or, in a text, a list of codes).
struct TLienParametre {
    enum class Forme {
        Code,          // the column is the code
        ListeVirgules, // ",3,7," ("*" and empty texts are kept as they are)
        ListeCodes,    // "3;7" (also read when separated by ",")
    };
    QString colonne; // lower case
    QString cible;   // the file name of the table pointed to
    Forme forme = Forme::Code;
    // The link holds only on the rows whose column condition has one of these values (as text);
    // no condition: on every row.
    QString condition;
    QStringList valeurs;
};

struct TTableParametres {
    QString nom;     // the name in the file (the table's own, or a part of it)
    QString table;   // the database table
    QString cle;     // the key column
    QString libelle; // what a person calls these rows
    QStringList identite;
    QList<TLienParametre> liens;
    QStringList exclues; // columns never written to the file (secrets, the state of a session)
    // The rows that are settings, as a condition of the program's own (empty: every row).
    QString filtre;
    // Columns every row of this part has, not written to the file (the practice's options).
    QList<QPair<QString, QVariant>> fixes;
    bool utilisateurs = false; // the whole part goes with the users only
    // A user's own rows go with the users only: the column of the owning user (empty: none).
    QString proprietaire;
    // The rows have no name of their own: "rang", their position among the rows with the same
    // value in this column, in the order of their keys, names them with that column.
    QString rangDans;
    // Options whose values are secrets are never written, nor changed by an import.
    bool optionsSecretes = false;
};

// The parts in the order an import writes them: a part points only to the parts before it, or to
// itself.
const QList<TTableParametres>& TablesParametres();
const TTableParametres* TableParametres(const QString& nom);

// The pseudo-column that numbers rows without a name of their own.
inline const QString kRang = QStringLiteral("rang");
