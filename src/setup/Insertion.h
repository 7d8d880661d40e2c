#pragma once

#include "core/CConnexion.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>

// One INSERT prepared once and run for many rows, its values bound by position. The key is a
// value like the others: the set-up tool chooses every key itself.
//
// The rows are sent by batches, several rows per statement (a multi-row INSERT on MySQL, an
// EXECUTE BLOCK on Firebird): a row is in the base only once its batch has gone, at the latest
// at vider(), which must come before the commit.
class TInsertion {
public:
    TInsertion(TCConnexion& connexion, const QString& table, const QStringList& colonnes);
    void inserer(std::initializer_list<QVariant> valeurs);
    void inserer(const QVariantList& valeurs);
    // Sends the rows still waiting.
    void vider();
    qint64 nombre() const { return m_nombre; }

private:
    QString texte(int lignes) const;
    QString texteBloc(int lignes) const;
    void executer(QSqlQuery& requete, int lignes);
    QSqlQuery m_requete;
    QSqlQuery m_lot;
    QString m_table;
    QStringList m_noms;
    int m_colonnes;
    int m_lignesParLot = 1;
    bool m_lotPrepare = false;
    bool m_blocFirebird = false;
    QVariantList m_enAttente;
    qint64 m_nombre = 0;
};

// The keys the tool hands out, table by table, from 1 upwards in a new database.
class TCles {
public:
    int suivante(const QString& table) { return ++m_dernieres[table.toUpper()]; }
    int derniere(const QString& table) const { return m_dernieres.value(table.toUpper(), 0); }

    // Firebird: every generator "G" + table of the schema is set to the last key handed out,
    // so that the program's own inserts follow on. MySQL's AUTO_INCREMENT follows by itself.
    void reglerGenerateurs(TCConnexion& connexion) const;

private:
    QHash<QString, int> m_dernieres;
};

// A column name as the server wants it written ("groups" is reserved in recent MySQL).
QString NomColonneSql(TCConnexion::Famille famille, const QString& colonne);

// Runs a series of inserts in one real transaction: committed when the scope ends normally,
// rolled back when an exception leaves it.
class TUniteTravail {
public:
    explicit TUniteTravail(TCConnexion& connexion, const QString& libelle);
    ~TUniteTravail();
    void valider();

private:
    TCConnexion& m_connexion;
    int m_ticket;
    bool m_terminee = false;
};
