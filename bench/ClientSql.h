#pragma once

#include "BasesMesure.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The server's own command-line client (isql-fb for Firebird, mariadb for MariaDB) running an
// SQL script: the reference the program's figures are compared with.
//
// The password goes through the environment (ISC_PASSWORD, MYSQL_PWD), never on the command
// line nor in the script. isql-fb opens the embedded file with the engine of this process's
// FIREBIRD_LOCK folder, which it inherits.
class TClientSql {
public:
    explicit TClientSql(const TBaseMesure& base) : m_base(base) {}

    // Script fragments in this client's dialect.
    QString entete() const;
    QString debutUnite() const;
    QString finUnite() const;
    // Drops the current connection and opens a new one to the same database.
    QString reconnexion() const;
    QString litteral(const QString& valeur) const;

    // Writes the script to a file, then runs the client on it with its output discarded.
    // Returns the seconds from the client's start to its end; raises EErreur with the client's
    // messages when it fails.
    double executer(const QString& script) const;
    // Median time of the client running an empty unit of work: its start, connection, commit
    // and end, which executer() figures include.
    double coutFixe(int essais = 5) const;

private:
    QString programme() const;
    QStringList arguments() const;
    QProcessEnvironment environnement() const;
    QString cheminFirebird() const;

    const TBaseMesure& m_base;
};
