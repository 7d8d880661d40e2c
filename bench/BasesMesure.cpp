/*
 * Describes the databases the measures run against, reading each setting from an environment
 * variable with a default in the bench folder beside the executable, and turns such a description
 * into a connected TCConnexion. Disponibles always lists the embedded Firebird file. It adds the
 * Firebird server or MariaDB only when all four host, port, user and password variables of that
 * backend are set. PreparerEnvironnement must run before the first embedded attachment: it sets
 * the Firebird lock folder and points the registry and Windows folder variables at a fresh copy of
 * the demo practice's station. TDemoMesure reuses the embedded description with the demo's own
 * database file.
 */
#include "BasesMesure.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Every default path resolves here, so the defaults follow the executable's location rather than
// the working directory.
QString dossierMesures() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/bench");
}

// A variable set to an empty string counts as unset: with TAVADMIN_BENCH_MYSQL_BASE="" the name
// falls back to tavadmin_bench_100000_grand.
QString variable(const char* nom, const QString& defaut = QString()) {
    const QString valeur = qEnvironmentVariable(nom);
    return valeur.isEmpty() ? defaut : valeur;
}

// Empty values count as missing, as in variable(), so a backend whose password is set to "" is
// left out of Disponibles.
bool toutesDefinies(std::initializer_list<const char*> noms) {
    for (const char* nom : noms)
        if (qEnvironmentVariable(nom).isEmpty())
            return false;
    return true;
}

TBaseMesure embarquee() {
    TBaseMesure b;
    b.genre = TBaseMesure::Genre::FirebirdEmbarque;
    b.id = QStringLiteral("firebird-embarque");
    b.libelle = QStringLiteral("Firebird embarqué");
    b.base = variable("TAVADMIN_BENCH_FB_FICHIER",
                      dossierMesures() + QStringLiteral("/cabinet-100000-grand.fdb"));
    // No host, no password and port 0 are left as is, so parametrer passes an empty host and an
    // empty port for the embedded file.
    b.utilisateur = QStringLiteral("SYSDBA");
    return b;
}

TBaseMesure serveurFirebird() {
    TBaseMesure b;
    b.genre = TBaseMesure::Genre::FirebirdServeur;
    b.id = QStringLiteral("firebird-serveur");
    b.libelle = QStringLiteral("Serveur Firebird");
    b.hote = variable("TAVADMIN_TEST_FB_HOST");
    // toInt yields 0 for text that is not a number, and parametrer then leaves the port empty.
    b.port = variable("TAVADMIN_TEST_FB_PORT").toInt();
    b.base =
        variable("TAVADMIN_BENCH_FB_SERVEUR_BASE",
                 dossierMesures() + QStringLiteral("/firebird-serveur/cabinet-100000-grand.fdb"));
    b.utilisateur = variable("TAVADMIN_TEST_FB_USER");
    b.motDePasse = variable("TAVADMIN_TEST_FB_PASSWORD");
    return b;
}

TBaseMesure mariadb() {
    TBaseMesure b;
    b.genre = TBaseMesure::Genre::MariaDB;
    b.id = QStringLiteral("mariadb");
    b.libelle = QStringLiteral("MariaDB");
    b.hote = variable("TAVADMIN_TEST_MYSQL_HOST");
    b.port = variable("TAVADMIN_TEST_MYSQL_PORT").toInt();
    b.base = variable("TAVADMIN_BENCH_MYSQL_BASE", QStringLiteral("tavadmin_bench_100000_grand"));
    b.utilisateur = variable("TAVADMIN_TEST_MYSQL_USER");
    b.motDePasse = variable("TAVADMIN_TEST_MYSQL_PASSWORD");
    return b;
}

} // namespace

// Requires both the database file and the machine hive; PreparerEnvironnement separately raises
// when either hive cannot be copied.
bool TDemoMesure::present() const {
    return QFile::exists(base()) && QFile::exists(station() + QStringLiteral("/machine.reg"));
}

// Starting from the embedded description keeps its genre and SYSDBA login; only the name, label
// and file change, so its measures are reported apart.
TBaseMesure TDemoMesure::baseMesure() const {
    TBaseMesure b = embarquee();
    b.id = QStringLiteral("demo");
    b.libelle = QStringLiteral("Démonstration (Firebird embarqué)");
    b.base = base();
    return b;
}

void TBaseMesure::parametrer(TCConnexion& connexion) const {
    TCCnxParam& p = connexion.Params();
    // Both Firebird genres map to "firebird"; the embedded one differs from the server one only by
    // its empty host and port.
    p.DataBaseType = firebird() ? QStringLiteral("firebird") : QStringLiteral("mysql");
    p.Host = hote;
    // A port of 0 or below becomes an empty string rather than "0".
    p.Port = port > 0 ? QString::number(port) : QString();
    p.DataBaseName = base;
    p.Login = utilisateur;
    p.PassWord = motDePasse;
    // Cleared so that no protocol left in the connection's parameters applies to this database.
    p.Protocol.clear();
}

std::unique_ptr<TCConnexion> TBaseMesure::connecter() const {
    auto cnx = std::make_unique<TCConnexion>();
    parametrer(*cnx);
    cnx->Parametrer();
    // On failure the new connection is destroyed as the exception leaves, and the message carries
    // the label, the database and the server's last message.
    if (!cnx->Connecter(false))
        throw EErreur(QStringLiteral("Connexion impossible (") + libelle + QStringLiteral(", ") +
                      base + QStringLiteral(") : ") + cnx->DernierMessageServeur());
    return cnx;
}

namespace BasesMesure {

// Declared ahead so that PreparerEnvironnement can read the demo folder; it is defined at the end
// of the namespace.
TDemoMesure Demo();

void PreparerEnvironnement() {
    const QString dossier = dossierMesures();
    // An FIREBIRD_LOCK already set outside is kept; otherwise the folder is created before the
    // variable points at it.
    if (qEnvironmentVariable("FIREBIRD_LOCK").isEmpty()) {
        QDir().mkpath(dossier + QStringLiteral("/verrous"));
        qputenv("FIREBIRD_LOCK", QFile::encodeName(dossier + QStringLiteral("/verrous")));
    }
    // The measures never depend on the station of the machine they run on: they run on a station
    // as tavadmin-setup writes one (the demo practice's), copied afresh each run so that what a
    // measure writes into it never carries over to the next run.
    const QString modele = Demo().station();
    const QString poste = dossier + QStringLiteral("/poste");
    // Removing the previous copy first is also what lets the copies below succeed, since
    // QFile::copy does not overwrite an existing file.
    QDir(poste).removeRecursively();
    // Creating the windows subfolder creates the station folder itself, which the hive copies
    // need.
    QDir().mkpath(poste + QStringLiteral("/windows"));
    for (const QString& ruche :
         {QStringLiteral("/utilisateur.reg"), QStringLiteral("/machine.reg")})
        if (!QFile::copy(modele + ruche, poste + ruche))
            throw EErreur(QStringLiteral("Poste du cabinet de démonstration introuvable (") +
                          modele + ruche + QStringLiteral(") : ./scripts/bench.sh le prépare."));
    // The variables change only after both hives were copied, so a missing demo station leaves
    // them as they were.
    qputenv("TAVADMIN_REGISTRY_USER",
            QFile::encodeName(poste + QStringLiteral("/utilisateur.reg")));
    qputenv("TAVADMIN_REGISTRY_LOCAL", QFile::encodeName(poste + QStringLiteral("/machine.reg")));
    qputenv("TAVADMIN_WINDOWS_DIR", QFile::encodeName(poste + QStringLiteral("/windows")));
}

// The order is always embedded, then Firebird server, then MariaDB.
QList<TBaseMesure> Disponibles() {
    QList<TBaseMesure> bases = {embarquee()};
    if (toutesDefinies({"TAVADMIN_TEST_FB_HOST", "TAVADMIN_TEST_FB_PORT", "TAVADMIN_TEST_FB_USER",
                        "TAVADMIN_TEST_FB_PASSWORD"}))
        bases.append(serveurFirebird());
    if (toutesDefinies({"TAVADMIN_TEST_MYSQL_HOST", "TAVADMIN_TEST_MYSQL_PORT",
                        "TAVADMIN_TEST_MYSQL_USER", "TAVADMIN_TEST_MYSQL_PASSWORD"}))
        bases.append(mariadb());
    return bases;
}

TDemoMesure Demo() {
    return {variable("TAVADMIN_BENCH_DEMO", dossierMesures() + QStringLiteral("/demo"))};
}

} // namespace BasesMesure
