#pragma once

#include "core/CConnexion.h"

#include <QString>
#include <QTest>

#include <map>
#include <memory>

// Scratch databases for the data tests, on every backend the program supports.
//
// Backends (the names of the _data() rows):
// - "firebird-embarque": always. A file in a temporary folder of this process, opened by the
//   embedded engine (empty Host). FIREBIRD_LOCK points to a private folder of the fixture, set
//   before the first embedded attachment of the process.
// - "firebird-serveur": when TAVADMIN_TEST_FB_HOST, _PORT, _USER, _PASSWORD and _DIR are set
//   (scripts/serveurs-test.sh writes them). A new file in TAVADMIN_TEST_FB_DIR, reached through
//   host/port.
// - "mariadb": when TAVADMIN_TEST_MYSQL_HOST, _PORT, _USER and _PASSWORD are set. A new database
//   with a unique name, dropped at the end.
// With CI=true both server rows are always added, and a missing variable fails the test with a
// message naming it instead of skipping the backend.
//
// Each database holds the project's schema (db/schema). Loading it is the slow part, so each
// backend builds one template per test process and each database starts as a copy of it: the
// file for Firebird, the tables for MariaDB (CREATE TABLE ... LIKE).
//
// Usage in a test class:
//     void cas_data() { BasesTest::ajouterDonnees(); }
//     void cas() {
//         TAVADMIN_BASE_TEST(base);          // fetches "base", creer; returns when it failed
//         TCConnexion& cnx = base->connexion();
//         ...
//     }
class TBaseTest {
public:
    ~TBaseTest();
    TBaseTest(const TBaseTest&) = delete;
    TBaseTest& operator=(const TBaseTest&) = delete;

    const QString& backend() const { return m_backend; }
    bool firebird() const { return m_backend.startsWith(QLatin1String("firebird")); }
    // The connected connection, set up through its Params() as a station would be.
    TCConnexion& connexion() { return *m_connexion; }
    // The database: a file path for Firebird, a database name for MariaDB.
    const QString& nomBase() const { return m_nomBase; }

    // Gives a connection the station parameters of this database (DataBaseType, Host, Port,
    // DataBaseName, Login, PassWord); Parametrer and Connecter are left to the caller.
    void parametrer(TCConnexion& connexion) const;
    // A second connection to the same database, connected.
    std::unique_ptr<TCConnexion> autreConnexion() const;

private:
    friend class BasesTest;
    TBaseTest() = default;

    QString m_backend;
    QString m_nomBase;
    QString m_type, m_hote, m_port, m_utilisateur, m_motDePasse;
    std::unique_ptr<TCConnexion> m_connexion;
};

class BasesTest {
public:
    // Adds the column "base" (QString) and one row per available backend.
    static void ajouterDonnees();
    // The names of the available backends, for tests that build their own rows.
    static QStringList disponibles();
    // A fresh database with the schema and a connection to it; nullptr after reporting a test
    // failure (QTest::qFail) with the reason.
    static std::unique_ptr<TBaseTest> creer(const QString& backend);
    // Seconds spent building the template and the last database of a backend (for reports).
    static double dureeModele(const QString& backend);
    static double dureeDerniereBase(const QString& backend);

private:
    static void decrire(TBaseTest& base);
    static void creerEmbarque(TBaseTest& base);
    static void creerServeurFb(TBaseTest& base);
    static void creerMariaDb(TBaseTest& base);
    static void chargerModele(const QString& backend, const QString& nomBase);
};

#define TAVADMIN_BASE_TEST(variable)                                                               \
    std::unique_ptr<TBaseTest> variable =                                                          \
        BasesTest::creer(*static_cast<QString*>(QTest::qData("base", qMetaTypeId<QString>())));    \
    if (!variable)                                                                                 \
        return;

// One database per backend for a whole test class, made on first use and kept (its tests empty
// the tables they use): the class's cleanupTestCase calls clear().
class TBasesParBackend {
public:
    // The connection to the backend's database; null after a reported failure.
    TCConnexion* connexion(const QString& backend);
    // The backend's database (made on first use); null after a reported failure.
    TBaseTest* base(const QString& backend) {
        return connexion(backend) ? m_bases[backend].get() : nullptr;
    }
    void clear() { m_bases.clear(); }

private:
    std::map<QString, std::unique_ptr<TBaseTest>> m_bases;
};

// Every row of a query, each as its values joined by "|" (NULL as nul, texts of blobs as
// UTF-8, blanks around values cut when rogner); empty after a failure, which the message
// service has shown.
QStringList LignesRequete(TCConnexion& cnx, const QString& sql, const QString& nul = QString(),
                          bool rogner = false);

// A patient's history item and a comment on it, both rows under the key code.
void InsererAntecedentPatient(TCConnexion& connexion, int code, int antecedent, int patient);

// A row of OPT_PARAM_MEDECIN written as another program would; an invalid num or chaine is
// written as NULL.
void InsererOptionTest(TCConnexion& connexion, int code, int codeMedecin, const QString& mnemonique,
                       const QVariant& num, const QVariant& chaine);
