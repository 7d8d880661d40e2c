#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class TCConnexion;

// Every row of every table of a database, to show what an action changed in it.
//
// The tables are those the database's metadata lists; each one is read whole, ordered by its
// primary key. Values are kept as text (NULL apart from the empty text, line breaks shown as
// \r and \n), so that two pictures compare column by column.
//
//     const TInstantaneBase avant = TInstantaneBase::Prendre(cnx);
//     ... the action ...
//     const QStringList ecarts = avant.Differences(TInstantaneBase::Prendre(cnx));
class TInstantaneBase {
public:
    // The database now; tables() is empty and erreur() says why after a failure.
    static TInstantaneBase Prendre(TCConnexion& connexion);

    // What changed from this picture to apres, one line a change, tables and keys in order:
    //   "+ TABLE [key] col=value, col=value"   a row added (every column but the key)
    //   "- TABLE [key]"                          a row removed
    //   "~ TABLE [key] second col : value -> value"
    //                                            a column changed (one line a column), with
    //                                            the row's second column (its name or label)
    // Texts are shown between « », NULL as NULL.
    QStringList Differences(const TInstantaneBase& apres) const;

    QStringList tables() const { return m_tables.keys(); }
    int lignes(const QString& table) const { return m_tables.value(table).size(); }
    const QString& erreur() const { return m_erreur; }

private:
    struct Table {
        QStringList colonnes;
        QMap<QString, QStringList> lignes; // key (sortable text) -> values
        int size() const { return lignes.size(); }
    };
    QMap<QString, Table> m_tables;
    QString m_erreur;
};
