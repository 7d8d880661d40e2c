#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TCConnexion;

// One practice database measured: the generated practice on one backend.
//
// - Firebird embedded (always): the file TAVADMIN_BENCH_FB_FICHIER, by default
//   bench/cabinet-100000-grand.fdb beside the executable.
// - Firebird server, when TAVADMIN_TEST_FB_HOST, _PORT, _USER and _PASSWORD are set: the file
//   TAVADMIN_BENCH_FB_SERVEUR_BASE on that server, by default
//   bench/firebird-serveur/cabinet-100000-grand.fdb beside the executable.
// - MariaDB, when TAVADMIN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD are set: the database
//   TAVADMIN_BENCH_MYSQL_BASE, by default tavadmin_bench_100000_grand.
struct TBaseMesure {
    enum class Genre { FirebirdEmbarque, FirebirdServeur, MariaDB };

    Genre genre = Genre::FirebirdEmbarque;
    QString id;      // name part of the measures: firebird-embarque, firebird-serveur, mariadb
    QString libelle; // as the table shows it
    QString hote;
    int port = 0;
    QString base; // file path for Firebird, database name for MariaDB
    QString utilisateur;
    QString motDePasse;

    bool firebird() const { return genre != Genre::MariaDB; }
    // The station parameters of this database; Parametrer and Connecter are left to the caller.
    void parametrer(TCConnexion& connexion) const;
    // A connected connection; raises EErreur with the driver's message otherwise.
    std::unique_ptr<TCConnexion> connecter() const;
};

// The demo practice written by scripts/preparer-demo.sh (tavadmin-setup --demo) in the folder
// TAVADMIN_BENCH_DEMO, by default bench/demo beside the executable: its database
// base/cabinet.fdb (Firebird embedded) and its station in station/ (the two registry hives and
// the Windows folder), which points at that database.
struct TDemoMesure {
    QString dossier;
    QString base() const { return dossier + QStringLiteral("/base/cabinet.fdb"); }
    QString station() const { return dossier + QStringLiteral("/station"); }
    bool present() const;
    // The database, as the other measures open theirs.
    TBaseMesure baseMesure() const;
};

namespace BasesMesure {
// Points FIREBIRD_LOCK (when unset) to the bench folder, and the station (registry hives,
// Windows folder) to a fresh copy of the demo practice's, before the first embedded attachment.
// Raises EErreur when the demo practice's station is missing.
void PreparerEnvironnement();
QList<TBaseMesure> Disponibles();
TDemoMesure Demo();
} // namespace BasesMesure
