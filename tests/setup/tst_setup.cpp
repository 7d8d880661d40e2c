// The provisioning tool run as an administrator runs it: a child process, then the database and
// the station it wrote read back through the program's own classes.
#include "support/BasesTest.h"
#include "support/ProcessusTest.h"
#include "support/ServiceMessagesScripte.h"
#include "support/StationTemporaire.h"

#include "core/CConnexion.h"
#include "core/Historique.h"
#include "core/Schema.h"
#include "core/StrMan.h"
#include "platform/Plateforme.h"
#include "platform/ProfilPriveFichiers.h"
#include "platform/RegistreFichiers.h"
#include "setup/CabinetAncien.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Runs the tool; the password only ever travels in the environment.
Resultat lancer(const QStringList& arguments, const QString& motDePasse) {
    // Starts from this process's environment, so FIREBIRD_LOCK set in initTestCase reaches the
    // child. The inherited password variable is removed first, so a null password means the child
    // sees no variable at all, while an empty but non-null string would still set it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TAVADMIN_SETUP_MOT_DE_PASSE"));
    if (!motDePasse.isNull())
        env.insert(QStringLiteral("TAVADMIN_SETUP_MOT_DE_PASSE"), motDePasse);
    return LancerProcessus(QStringLiteral(TAVADMIN_SETUP_EXE), arguments, env, 300000);
}

// An unset variable reads as an empty string, so env("CI") equals "true" only when CI is set to
// exactly that.
QString env(const char* nom) {
    return qEnvironmentVariable(nom);
}

// A database of one backend for the tool: its command-line target and how to reach it.
struct Cible {
    // One of "firebird-embarque", "firebird-serveur" or "mariadb"; firebird() and the branches in
    // cible(), parametrer() and supprimer() compare against these exact strings.
    QString backend;
    QStringList arguments; // --firebird-fichier ... / --firebird ... / --mysql ...
    // Filled by cible(). For both Firebird backends base is a file path, and for MariaDB it is a
    // bare database name; type is the DataBaseType text the program's connection parameters
    // expect.
    QString utilisateur, motDePasse, hote, port, base, type;
    bool firebird() const { return backend.startsWith(QLatin1String("firebird")); }

    // Copies the target into the program's connection parameters. The embedded backend always gets
    // an empty host, whatever hote holds, and the protocol is cleared for every backend.
    void parametrer(TCConnexion& c) const {
        TCCnxParam& p = c.Params();
        p.DataBaseType = type;
        p.DataBaseName = base;
        p.Host = backend == QLatin1String("firebird-embarque") ? QString() : hote;
        p.Port = port;
        p.Login = utilisateur;
        p.PassWord = motDePasse;
        p.Protocol.clear();
    }
    // Calls Parametrer after the fields are set and before Connecter, the same order posteRelu
    // follows. It returns the connection object whether or not it connected: a failure only logs
    // the server message, so callers check EstConnecte(). echecDefaitCeQuIlACree relies on that
    // failed connection to show a database is gone.
    std::unique_ptr<TCConnexion> connecter() const {
        auto c = std::make_unique<TCConnexion>();
        parametrer(*c);
        c->Parametrer();
        if (!c->Connecter(false))
            qWarning("%s", qPrintable(c->DernierMessageServeur()));
        return c;
    }
    // Drops the MariaDB database and ignores any exception, so cleanup after a failed or partial
    // run cannot itself fail the test. For both Firebird backends it removes the file at base.
    void supprimer() const {
        if (backend == QLatin1String("mariadb")) {
            try {
                Schema::SupprimerBaseMySQL(hote, port.toInt(), utilisateur, motDePasse, base);
            } catch (...) {
            }
        } else {
            QFile::remove(base);
        }
    }
};

// Variables of a server backend; under CI=true a missing one fails instead of skipping.
bool variables(const QStringList& noms, QString& manque) {
    // Stops at the first unset or empty variable and reports its name through manque, which
    // cible() puts into the failure message.
    for (const QString& n : noms)
        if (qEnvironmentVariable(n.toLatin1().constData()).isEmpty()) {
            manque = n;
            return false;
        }
    return true;
}

// Runs a single-value query and returns the first column of the first row. A failed query or an
// empty result logs the SQL with the error and returns -1, which none of the literal counts
// compared against equal, so the comparison then fails.
qint64 compter(TCConnexion& c, const QString& sql) {
    QSqlQuery q(c.base());
    if (!q.exec(sql) || !q.next()) {
        qWarning("%s : %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return -1;
    }
    return q.value(0).toLongLong();
}

// SHA-1 of the whole file, used only to tell whether its bytes changed. A missing or unreadable
// file gives an empty array, which echecDefaitCeQuIlACree rejects explicitly.
QByteArray empreinte(const QString& fichier) {
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// patientsDansChaqueTable queries each table named here through its code_patient column, with one
// data row per backend and table.
const QStringList kTablesFusion = {QStringLiteral("CON_CONSULTATION"),
                                   QStringLiteral("SYN_SYNTHESE"),
                                   QStringLiteral("ORD_ORDONNANCE"),
                                   QStringLiteral("QUE_INTERVIEW"),
                                   QStringLiteral("ANT_ANTECEDENT_PATIENT"),
                                   QStringLiteral("ANT_COMMENTAIRE_PATIENT"),
                                   QStringLiteral("ANT_ALLERGIE"),
                                   QStringLiteral("COU_COURRIER_GENERE"),
                                   QStringLiteral("SIG_COLLATERAUX"),
                                   QStringLiteral("WRK_FILE_ATTENTE"),
                                   QStringLiteral("GED_DOCUMENT"),
                                   QStringLiteral("ARC_ARCHIVE"),
                                   QStringLiteral("FTI_FORMULAIRE"),
                                   QStringLiteral("SA_GROSSESSE"),
                                   QStringLiteral("RCT_RECETTE"),
                                   QStringLiteral("PMSI_PATIENT"),
                                   QStringLiteral("UPS_ARCHIVE"),
                                   QStringLiteral("ACL_DOSSIER"),
                                   QStringLiteral("FTI_STATUT_DOSSIER"),
                                   QStringLiteral("QUE_CORBEILLE"),
                                   QStringLiteral("DOS_COMPLEMENT"),
                                   QStringLiteral("DOS_LIEN"),
                                   QStringLiteral("WRK_AGENDA_RDV"),
                                   QStringLiteral("DMP_ACCES"),
                                   QStringLiteral("DMP_INSC"),
                                   QStringLiteral("SIG_INTERFACE")};

} // namespace

// Each slot launches the tool as a separate process, then inspects its exit code, its two output
// streams and what it wrote, often through the program's own connection and platform classes.
// Slots delete their databases at their end, except the --patients databases kept in
// m_basesPatients for cleanupTestCase.
class TstSetup : public QObject {
    Q_OBJECT

private:
    // Removed with all its contents when the test object is destroyed; every slot takes fresh
    // subfolders from it.
    QTemporaryDir m_dossier;
    // Only ever grows, so each call to nouveauDossier gives a folder name (d1, d2, ...) not used
    // before in this run.
    int m_compteur = 0;
    // Databases built with --patients 200, one per backend, kept for the data rows.
    std::map<QString, Cible> m_basesPatients;
    // Error text of a failed --patients build, per backend, so later rows repeat the failure
    // without relaunching the tool.
    QHash<QString, QString> m_echecsPatients;

    static QStringList backends();
    void ajouterBackends();
    bool cible(const QString& backend, Cible& c);
    QString nouveauDossier() {
        // Creates the folder at once; for example, the third call makes the subfolder d3 of the
        // temporary folder.
        const QString d = m_dossier.filePath(QStringLiteral("d%1").arg(++m_compteur));
        QDir().mkpath(d);
        return d;
    }
    const Cible* basePatients(const QString& backend);

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void aide();
    void optionsRefusees_data();
    void optionsRefusees();
    // Each of these _data slots adds one row per backend from backends(), so its test slot runs
    // once per available database engine.
    void creeLeCabinetDeDemo_data() { ajouterBackends(); }
    void creeLeCabinetDeDemo();
    void posteRelu_data() { ajouterBackends(); }
    void posteRelu();
    void refuseDeRemplacer_data() { ajouterBackends(); }
    void refuseDeRemplacer();
    void refuseSiLePosteExiste();
    void echecDefaitCeQuIlACree_data() { ajouterBackends(); }
    void echecDefaitCeQuIlACree();
    void patientsDansChaqueTable_data();
    void patientsDansChaqueTable();
    void patientsReproductibles();
    void volumes_data() { ajouterBackends(); }
    void volumes();
    void historique_data() { ajouterBackends(); }
    void historique();
    void cabinetAncien_data() { ajouterBackends(); }
    void cabinetAncien();
};

void TstSetup::initTestCase() {
    QVERIFY(m_dossier.isValid());
    // The tool's path is compiled in; without the executable every launch would fail, so the whole
    // run stops here.
    QVERIFY(QFileInfo::exists(QStringLiteral(TAVADMIN_SETUP_EXE)));
    // The lock folder of the embedded engine, shared with the tool's processes.
    const QString verrous = m_dossier.filePath(QStringLiteral("verrous"));
    QDir().mkpath(verrous);
    // Set in this process before any launch, so each child inherits it through lancer's copy of
    // the system environment and all children share one lock folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(verrous));
}

void TstSetup::cleanupTestCase() {
    // Only the shared --patients databases are dropped here; the other slots call supprimer on
    // their own database at their end.
    for (auto& [backend, c] : m_basesPatients)
        c.supprimer();
}

QStringList TstSetup::backends() {
    // The embedded file backend needs no server and no variable, so it is always listed.
    QStringList b = {QStringLiteral("firebird-embarque")};
    const bool ci = env("CI") == QLatin1String("true");
    QString manque;
    // Under CI the server backends are listed even when their variables are unset, so cible()
    // later fails those rows instead of the backend quietly vanishing. Elsewhere a server backend
    // is listed only when all of its variables are present.
    if (ci ||
        variables({QStringLiteral("TAVADMIN_TEST_FB_HOST"), QStringLiteral("TAVADMIN_TEST_FB_PORT"),
                   QStringLiteral("TAVADMIN_TEST_FB_USER"),
                   QStringLiteral("TAVADMIN_TEST_FB_PASSWORD"),
                   QStringLiteral("TAVADMIN_TEST_FB_DIR")},
                  manque))
        b.append(QStringLiteral("firebird-serveur"));
    if (ci || variables({QStringLiteral("TAVADMIN_TEST_MYSQL_HOST"),
                         QStringLiteral("TAVADMIN_TEST_MYSQL_PORT"),
                         QStringLiteral("TAVADMIN_TEST_MYSQL_USER"),
                         QStringLiteral("TAVADMIN_TEST_MYSQL_PASSWORD")},
                        manque))
        b.append(QStringLiteral("mariadb"));
    return b;
}

void TstSetup::ajouterBackends() {
    QTest::addColumn<QString>("backend");
    // The row name is the backend itself, so failures read as e.g. "mariadb".
    for (const QString& b : backends())
        QTest::newRow(qPrintable(b)) << b;
}

// A new database name for the backend; false (after a failure) when a variable is missing.
bool TstSetup::cible(const QString& backend, Cible& c) {
    c.backend = backend;
    // For example, process 4242 and a UUID whose 32 hex digits begin 1a2b3c4d give
    // setup_4242_1a2b3c4d. The pid separates concurrent runs, and the UUID prefix separates the
    // calls made in one run.
    const QString unique = QStringLiteral("setup_%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QString manque;
    // The embedded database goes into a fresh numbered folder. Its base subfolder is not created
    // here; refuseSiLePosteExiste checks that a refused run leaves it absent.
    if (backend == QLatin1String("firebird-embarque")) {
        // These fixed credentials serve only the test's own connection; the embedded target's
        // arguments carry just the file path.
        c.type = QStringLiteral("FireBird 2.1");
        c.utilisateur = QStringLiteral("SYSDBA");
        c.motDePasse = QStringLiteral("masterkey");
        c.base = nouveauDossier() + QStringLiteral("/base/cabinet.fdb");
        c.arguments = {QStringLiteral("--firebird-fichier"), c.base};
        return true;
    }
    if (backend == QLatin1String("firebird-serveur")) {
        if (!variables({QStringLiteral("TAVADMIN_TEST_FB_HOST"),
                        QStringLiteral("TAVADMIN_TEST_FB_PORT"),
                        QStringLiteral("TAVADMIN_TEST_FB_USER"),
                        QStringLiteral("TAVADMIN_TEST_FB_PASSWORD"),
                        QStringLiteral("TAVADMIN_TEST_FB_DIR")},
                       manque)) {
            // Reports a failure, not a skip: outside CI this backend is only listed when the
            // variables exist, so this fires only under CI.
            QTest::qFail(qPrintable(QStringLiteral("Variable manquante : ") + manque), __FILE__,
                         __LINE__);
            return false;
        }
        c.type = QStringLiteral("FireBird 2.1");
        c.hote = env("TAVADMIN_TEST_FB_HOST");
        c.port = env("TAVADMIN_TEST_FB_PORT");
        c.utilisateur = env("TAVADMIN_TEST_FB_USER");
        c.motDePasse = env("TAVADMIN_TEST_FB_PASSWORD");
        // The server's database file is named inside the folder given by TAVADMIN_TEST_FB_DIR.
        c.base = env("TAVADMIN_TEST_FB_DIR") + QLatin1Char('/') + unique + QStringLiteral(".fdb");
    } else {
        if (!variables({QStringLiteral("TAVADMIN_TEST_MYSQL_HOST"),
                        QStringLiteral("TAVADMIN_TEST_MYSQL_PORT"),
                        QStringLiteral("TAVADMIN_TEST_MYSQL_USER"),
                        QStringLiteral("TAVADMIN_TEST_MYSQL_PASSWORD")},
                       manque)) {
            QTest::qFail(qPrintable(QStringLiteral("Variable manquante : ") + manque), __FILE__,
                         __LINE__);
            return false;
        }
        c.type = QStringLiteral("MySQL 4.x");
        c.hote = env("TAVADMIN_TEST_MYSQL_HOST");
        c.port = env("TAVADMIN_TEST_MYSQL_PORT");
        c.utilisateur = env("TAVADMIN_TEST_MYSQL_USER");
        c.motDePasse = env("TAVADMIN_TEST_MYSQL_PASSWORD");
        // On MariaDB the unique name is the database name itself.
        c.base = unique;
    }
    // Server targets are HOTE:PORT:NOM, e.g. --mysql dbhost:3306:setup_4242_1a2b3c4d. The user
    // name goes as an option, while the password only travels through lancer's environment.
    c.arguments = {backend == QLatin1String("mariadb") ? QStringLiteral("--mysql")
                                                       : QStringLiteral("--firebird"),
                   c.hote + QLatin1Char(':') + c.port + QLatin1Char(':') + c.base,
                   QStringLiteral("--utilisateur"), c.utilisateur};
    return true;
}

void TstSetup::aide() {
    // Both spellings of the help option must exit with 0 and print the opening line, the password
    // variable's name and the --cabinet-ancien line.
    for (const QString& option : {QStringLiteral("--aide"), QStringLiteral("--help")}) {
        // A null password leaves the variable unset, so help must not depend on it.
        const Resultat r = lancer({option}, QString());
        QCOMPARE(r.code, 0);
        QVERIFY(r.sortie.startsWith(QStringLiteral(
            "tavadmin-setup : crée la base d'un cabinet et le poste qui s'y connecte.\n")));
        QVERIFY(r.sortie.contains(QStringLiteral("TAVADMIN_SETUP_MOT_DE_PASSE")));
        QVERIFY(r.sortie.contains(QStringLiteral(
            "  --cabinet-ancien    avec --demo : ajoute ce qu'un cabinet utilisé depuis des "
            "années\n")));
    }
}

void TstSetup::optionsRefusees_data() {
    // Each row gives the command line, the password for the environment, and the exact refusal
    // message expected before the --aide hint.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("motDePasse");
    QTest::addColumn<QString>("message");
    // This path would be created if any of these rows were wrongly accepted; optionsRefusees
    // checks after every row that it never appears.
    const QString fdb = QStringLiteral("/tmp/jamais-cree-par-le-test.fdb");
    // Every row except the missing-password one gives a password, so none of those refusals can
    // come from its absence.
    QTest::newRow("sans base") << QStringList{QStringLiteral("--demo")} << QStringLiteral("x")
                               << QStringLiteral("Indiquez la base à créer : --firebird-fichier, "
                                                 "--firebird ou --mysql.");
    QTest::newRow("mot de passe en argument")
        << QStringList{QStringLiteral("--firebird-fichier"), fdb, QStringLiteral("--mot-de-passe"),
                       QStringLiteral("secret")}
        << QStringLiteral("x")
        << QStringLiteral("Le mot de passe ne se donne pas sur la ligne de commande : utilisez la "
                          "variable d'environnement TAVADMIN_SETUP_MOT_DE_PASSE.");
    QTest::newRow("deux bases")
        << QStringList{QStringLiteral("--firebird-fichier"), fdb, QStringLiteral("--mysql"),
                       QStringLiteral("h:1:b")}
        << QStringLiteral("x")
        << QStringLiteral("Une seule base à la fois : --firebird-fichier, --firebird ou --mysql.");
    QTest::newRow("serveur sans port ni nom")
        << QStringList{QStringLiteral("--mysql"), QStringLiteral("hote")} << QStringLiteral("x")
        << QStringLiteral("L'option --mysql attend HOTE:PORT:NOM (le port peut rester vide).");
    // 99999 is above 65535, the largest TCP port.
    QTest::newRow("port incorrect")
        << QStringList{QStringLiteral("--firebird"), QStringLiteral("hote:99999:/b.fdb")}
        << QStringLiteral("x") << QStringLiteral("Port incorrect dans --firebird : « 99999 ».");
    QTest::newRow("patients incorrect")
        << QStringList{QStringLiteral("--firebird-fichier"), fdb, QStringLiteral("--patients"),
                       QStringLiteral("beaucoup")}
        << QStringLiteral("x")
        << QStringLiteral("Nombre de patients incorrect : « beaucoup » (un entier de 0 à "
                          "10 000 000 est attendu).");
    QTest::newRow("villes incorrect")
        << QStringList{QStringLiteral("--firebird-fichier"), fdb, QStringLiteral("--villes"),
                       QStringLiteral("-3")}
        << QStringLiteral("x")
        << QStringLiteral("Nombre de villes incorrect : « -3 » (un entier de 0 à 1 000 000 est "
                          "attendu).");
    QTest::newRow("valeur manquante")
        << QStringList{QStringLiteral("--firebird-fichier")} << QStringLiteral("x")
        << QStringLiteral("L'option --firebird-fichier attend une valeur.");
    QTest::newRow("partage sans station")
        << QStringList{QStringLiteral("--firebird-fichier"), fdb, QStringLiteral("--partage"),
                       QStringLiteral("/tmp/p")}
        << QStringLiteral("x")
        << QStringLiteral("L'option --partage ne s'utilise qu'avec --station.");
    // The null password leaves TAVADMIN_SETUP_MOT_DE_PASSE unset in the child. The empty port
    // between the colons is allowed, so the password is the only thing refused.
    QTest::newRow("mot de passe absent pour un serveur")
        << QStringList{QStringLiteral("--firebird"), QStringLiteral("hote::/b.fdb")} << QString()
        << QStringLiteral("La variable d'environnement TAVADMIN_SETUP_MOT_DE_PASSE doit donner le "
                          "mot de passe du serveur Firebird.");
    QTest::newRow("cabinet ancien sans demo")
        << QStringList{QStringLiteral("--firebird-fichier"), fdb,
                       QStringLiteral("--cabinet-ancien")}
        << QStringLiteral("x")
        << QStringLiteral("L'option --cabinet-ancien complète le cabinet de démonstration : "
                          "ajoutez --demo.");
    QTest::newRow("groupe inconnu")
        << QStringList{QStringLiteral("--firebird-fichier"), fdb, QStringLiteral("--groupe"),
                       QStringLiteral("groupe-que-nul-n-a")}
        << QStringLiteral("x") << QStringLiteral("Groupe inconnu : « groupe-que-nul-n-a ».");
}

void TstSetup::optionsRefusees() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, motDePasse);
    QFETCH(QString, message);
    const Resultat r = lancer(arguments, motDePasse);
    // A refusal exits with 1, puts the row's message and the --aide hint on the error stream, and
    // writes nothing to standard output.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.erreurs, message + QStringLiteral("\nUtilisez --aide pour l'aide.\n"));
    QVERIFY(r.sortie.isEmpty());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/jamais-cree-par-le-test.fdb")));
}

void TstSetup::creeLeCabinetDeDemo() {
    QFETCH(QString, backend);
    Cible c;
    // When cible() returns false it has already recorded the failure, so the row simply ends.
    if (!cible(backend, c))
        return;
    const Resultat r = lancer(c.arguments + QStringList{QStringLiteral("--demo")}, c.motDePasse);
    QVERIFY2(r.code == 0, qPrintable(r.erreurs));
    // The password given through the environment must never be echoed on standard output.
    QVERIFY(!r.sortie.contains(c.motDePasse));
    QVERIFY(r.sortie.contains(QStringLiteral("60 patients de démonstration (dont 2 doublons)")));
    {
        auto cnx = c.connecter();
        QVERIFY(cnx->EstConnecte());
        // An empty list means every table of the program's schema exists in the new database.
        QCOMPARE(Schema::TablesManquantes(*cnx), QStringList());
        // Demo reference data: 4 groups and 10 users, two of them (superviseur and doctor) in
        // group 1. No user has a password, and exactly one is a replacement doctor.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_GROUPE")), 4);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN")), 10);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN WHERE "
                                              "LOWER(nom) IN ('superviseur', 'doctor') AND "
                                              "code_groupe = 1")),
                 2);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN WHERE "
                                              "mot_passe_medecin <> ''")),
                 0);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN WHERE "
                                              "est_remplacant = -1")),
                 1);
        // The practice-wide option row (code_medecin -1) GroupeReferant must point at the lowest
        // group whose est_medecin is -1.
        QCOMPARE(
            compter(*cnx, QStringLiteral("SELECT valeur_num FROM OPT_PARAM_MEDECIN WHERE "
                                         "code_medecin = -1 AND mnemonique = 'GroupeReferant'")),
            compter(*cnx, QStringLiteral("SELECT MIN(code_groupe) FROM GLB_GROUPE WHERE "
                                         "est_medecin = -1")));
        QVERIFY(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM REF_VILLE")) >= 300);
        // The laboratory import finds the patient's name through a text question.
        QCOMPARE(
            compter(*cnx, QStringLiteral("SELECT q.type_question FROM QUE_QUESTION q JOIN "
                                         "OPT_PARAM_MEDECIN o ON o.valeur_num = q.code_question "
                                         "WHERE o.code_medecin = -1 AND o.mnemonique = 'HPR_QNOM' "
                                         "AND q.libelle = 'Nom du patient'")),
            5);
        // Exactly the 60 demo patients, the count the output line announced.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_PATIENT")), 60);
        // Two patients recorded twice: same name, first name and birth date.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM (SELECT nom FROM GLB_PATIENT "
                                              "GROUP BY nom, prenom, date_naissance "
                                              "HAVING COUNT(*) > 1) d")),
                 2);
        // Nine letter templates, and no consultation script whose consultation type is missing.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM COU_MODELE_COURRIER")), 9);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM CON_SCRIPT s WHERE NOT EXISTS "
                                              "(SELECT 1 FROM CON_TYPE_CONSULTATION t WHERE "
                                              "t.code_type_cons = s.code_type_cons)")),
                 0);
        // Each of these tables must hold at least one row; the table's name becomes the failure
        // message.
        for (const QString& table :
             {QStringLiteral("OPT_INTERFACE"), QStringLiteral("SIG_MEDECIN"),
              QStringLiteral("OPT_RACCOURCI"), QStringLiteral("RCT_CLE_ACTE"),
              QStringLiteral("RCT_BANQUE"), QStringLiteral("RCT_MODE_REGLEMENT"),
              QStringLiteral("QUE_QUESTIONNAIRE"), QStringLiteral("FTD_FORMULAIRE"),
              QStringLiteral("ANT_CLASSE"), QStringLiteral("REF_CIVILITE")})
            QVERIFY2(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM ") + table) > 0,
                     qPrintable(table));
        // The history: one summary a loaded table, the rows it holds, by the system account.
        QCOMPARE(LignesRequete(*cnx,
                               QStringLiteral("SELECT DISTINCT code_medecin, utilisateur, "
                                              "poste, ecran, operation, cle, libelle FROM "
                                              "TAV_HISTORIQUE"),
                               QString(), true),
                 QStringList{QStringLiteral("0|système|") + NomOrdinateur() +
                             QStringLiteral("|tavadmin-setup --demo|R||Chargement de la base")});
        // Builds the expected summary rows: for each schema table, in schema order, that holds
        // rows, one change from null to its row count. E.g. 60 patients give
        // GLB_PATIENT|[{"apres":"60","avant":null,"colonne":"GLB_PATIENT"}]. Comparing these rows
        // with the history read in key order also checks the order in which the tool wrote them.
        QStringList attendu;
        for (const QString& table : Schema::TablesDuSchema()) {
            const qint64 n = compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM ") + table);
            if (n > 0)
                attendu << table + QStringLiteral("|[{\"apres\":\"") + QString::number(n) +
                               QStringLiteral("\",\"avant\":null,\"colonne\":\"") + table +
                               QStringLiteral("\"}]");
        }
        QCOMPARE(LignesRequete(*cnx,
                               QStringLiteral("SELECT nom_table, valeurs FROM TAV_HISTORIQUE "
                                              "ORDER BY code_historique"),
                               QString(), true),
                 attendu);
        // Keeps the comparison from passing on a near-empty database: more than 40 tables must
        // have been loaded.
        QVERIFY(attendu.size() > 40);
        // The program's next key follows the tool's keys.
        if (c.firebird())
            for (const QString& table :
                 {QStringLiteral("GLB_MEDECIN"), QStringLiteral("GLB_PATIENT"),
                  QStringLiteral("OPT_PARAM_MEDECIN"), QStringLiteral("REF_VILLE")}) {
                // For each table, GetPrimaryKey supplies the key column. The generator named G
                // plus the table, read with 1, must give one past the highest key the tool
                // inserted.
                QString cle;
                cnx->GetPrimaryKey(table, cle);
                QCOMPARE(cnx->GenerateurGet(QStringLiteral("G") + table, 1),
                         compter(*cnx, QStringLiteral("SELECT MAX(") + cle +
                                           QStringLiteral(") FROM ") + table) +
                             1);
            }
    }
    // Reached only when every check passed; the test's connection was closed at the end of the
    // block above.
    c.supprimer();
}

void TstSetup::posteRelu() {
    QFETCH(QString, backend);
    Cible c;
    if (!cible(backend, c))
        return;
    const QString dossier = nouveauDossier();
    // A file of the embedded engine needs no password (the station gets the engine's default);
    // its station is also given a group that may read taravel.ini.
    const bool embarque = backend == QLatin1String("firebird-embarque");
    // nogroup is the group the test expects on the embedded station's taravel.ini, which the
    // permission check then allows to read.
    const QStringList groupe =
        embarque ? QStringList{QStringLiteral("--groupe"), QStringLiteral("nogroup")}
                 : QStringList();
    // No --partage is given: the test then expects the shared folder at dossier/partage, beside
    // the station folder.
    const Resultat r = lancer(c.arguments + groupe +
                                  QStringList{QStringLiteral("--demo"), QStringLiteral("--station"),
                                              dossier + QStringLiteral("/station")},
                              embarque ? QString() : c.motDePasse);
    QVERIFY2(r.code == 0, qPrintable(r.erreurs));
    const QString partage = dossier + QStringLiteral("/partage");
    // The password is for the OS user who runs the program (and the group given) only.
    const QFileInfo ini(partage + QStringLiteral("/taravel.ini"));
    // Masking with 0x0777 keeps Qt's user, group and other bits and drops the owner bits. The file
    // must be read-write for the user only, with group read added for the embedded case and
    // nothing at all for others.
    QCOMPARE(ini.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser |
                                             (embarque ? QFile::ReadGroup : QFile::Permissions()));
    if (embarque)
        QCOMPARE(ini.group(), QStringLiteral("nogroup"));
    // Nothing left of the folders the files were written in.
    for (const QString& d : QStringList{dossier + QStringLiteral("/station"), partage})
        QCOMPARE(QDir(d).entryList({QStringLiteral(".tavadmin-setup-*")},
                                   QDir::AllEntries | QDir::Hidden),
                 QStringList());
    // A template, its backup copy and a deleted one must all exist and start with an RTF header
    // declaring code page 1252.
    for (const QString& f : {QStringLiteral("modeles/certificat_medical.rtf"),
                             QStringLiteral("modeles/Backup/certificat_medical.2023-09-14.rtf"),
                             QStringLiteral("modeles/Corbeille/ancien_certificat_absence.rtf")}) {
        QFile rtf(partage + QLatin1Char('/') + f);
        QVERIFY2(rtf.open(QIODevice::ReadOnly), qPrintable(f));
        QVERIFY(rtf.readAll().startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    }
    QVERIFY(QFileInfo(dossier + QStringLiteral("/station/windows")).isDir());

    // The program's own layers, pointed at the files the tool wrote.
    TRegistreFichiers registre(dossier + QStringLiteral("/station/utilisateur.reg"),
                               dossier + QStringLiteral("/station/machine.reg"));
    TProfilPriveFichiers profils(dossier + QStringLiteral("/station/windows"));
    Plateforme::definirRegistre(&registre);
    Plateforme::definirProfils(&profils);
    // Collects any message the program's layers would show the user; the list must stay empty.
    TServiceMessagesScripte messages;
    {
        TCConnexion cnx;
        TCCnxParam& p = cnx.Params();
        // Loads the parameters through the installed layers; the file found must be the shared
        // taravel.ini.
        p.Charger(false);
        QCOMPARE(p.ParamFileName, partage + QStringLiteral("/taravel.ini"));
        QVERIFY2(p.Valider(), qPrintable(p.Problemes.join(QString())));
        QCOMPARE(p.DataBaseType, c.type);
        QCOMPARE(p.DataBaseName, c.base);
        QCOMPARE(p.Login, c.utilisateur);
        // For the embedded engine the station holds the same default password the test's Cible
        // uses, though the tool was given none.
        QCOMPARE(p.PassWord, c.motDePasse);
        // The templates, server and HPRIM folders all derive from the shared folder, each ending
        // with a slash.
        QCOMPARE(p.Modele, partage + QStringLiteral("/modeles/"));
        QCOMPARE(p.ServerDir, partage + QLatin1Char('/'));
        QCOMPARE(p.hPrim, partage + QStringLiteral("/hprim/"));
        cnx.Parametrer();
        QVERIFY2(cnx.Connecter(false), qPrintable(cnx.DernierMessageServeur()));
        QCOMPARE(compter(cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_PATIENT")), 60);
    }
    // The registry and profile layers are locals of this function, so the platform pointers are
    // cleared before those objects go out of scope.
    Plateforme::definirRegistre(nullptr);
    Plateforme::definirProfils(nullptr);
    QCOMPARE(messages.textes(), QStringList());
    c.supprimer();
}

void TstSetup::refuseDeRemplacer() {
    QFETCH(QString, backend);
    Cible c;
    if (!cible(backend, c))
        return;
    // A first run without --demo creates the database; the later --demo run must refuse to
    // overwrite it.
    QCOMPARE(lancer(c.arguments, c.motDePasse).code, 0);
    {
        auto cnx = c.connecter();
        QVERIFY(cnx->EstConnecte());
        // A witness town: it must survive the refused run and be gone after the --remplacer run.
        cnx->Execute(QStringLiteral("INSERT INTO REF_VILLE (code_ville, code_postal, ville) "
                                    "VALUES (999, '00000', 'TEMOIN')"),
                     false);
    }
    const bool fichier = backend == QLatin1String("firebird-embarque");
    // Only a local file can be hashed; for the server backends the unchanged rows are the check.
    const QByteArray avant = fichier ? empreinte(c.base) : QByteArray();
    const Resultat r = lancer(c.arguments + QStringList{QStringLiteral("--demo")}, c.motDePasse);
    QCOMPARE(r.code, 1);
    if (fichier)
        QCOMPARE(empreinte(c.base), avant);
    // The message names the existing database and, for server backends, its host, e.g. "la base
    // MySQL setup_4242_1a2b3c4d du serveur dbhost".
    QCOMPARE(r.erreurs, QStringLiteral("Rien n'a été modifié : ces éléments existent déjà :\n"
                                       "  - ") +
                            (c.firebird() ? QStringLiteral("la base Firebird ")
                                          : QStringLiteral("la base MySQL ")) +
                            c.base +
                            (backend == QLatin1String("firebird-embarque")
                                 ? QString()
                                 : QStringLiteral(" du serveur ") + c.hote) +
                            QStringLiteral("\nAjoutez --remplacer pour les remplacer.\n"));
    {
        auto cnx = c.connecter();
        QCOMPARE(
            compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM REF_VILLE WHERE ville = 'TEMOIN'")),
            1);
        // The refused --demo run loaded no patients either.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_PATIENT")), 0);
    }
    // The same command with --remplacer must succeed, wiping the witness and loading the 60 demo
    // patients.
    const Resultat r2 =
        lancer(c.arguments + QStringList{QStringLiteral("--demo"), QStringLiteral("--remplacer")},
               c.motDePasse);
    QVERIFY2(r2.code == 0, qPrintable(r2.erreurs));
    {
        auto cnx = c.connecter();
        QCOMPARE(
            compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM REF_VILLE WHERE ville = 'TEMOIN'")),
            0);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_PATIENT")), 60);
    }
    c.supprimer();
}

// A station already there stops the tool before it creates anything.
void TstSetup::refuseSiLePosteExiste() {
    const QString dossier = nouveauDossier();
    const QString ini = dossier + QStringLiteral("/partage/taravel.ini");
    QDir().mkpath(dossier + QStringLiteral("/partage"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An existing station file with CRLF line ends; after the refusal it must come back byte for
    // byte.
    f.write("[CNX]\r\nDataBaseName=ancienne\r\n");
    f.close();
    const QString base = dossier + QStringLiteral("/base/cabinet.fdb");
    // masterkey is passed as for any run; the refusal comes from the existing taravel.ini, the
    // only element listed.
    const Resultat r = lancer({QStringLiteral("--firebird-fichier"), base,
                               QStringLiteral("--station"), dossier + QStringLiteral("/station")},
                              QStringLiteral("masterkey"));
    QCOMPARE(r.code, 1);
    QCOMPARE(r.erreurs, QStringLiteral("Rien n'a été modifié : ces éléments existent déjà :\n"
                                       "  - le fichier ") +
                            ini + QStringLiteral("\nAjoutez --remplacer pour les remplacer.\n"));
    // The check comes before anything is made: no database file, not even its base folder, and no
    // station folder.
    QVERIFY(!QFileInfo::exists(base));
    QVERIFY(!QFileInfo::exists(dossier + QStringLiteral("/base")));
    QVERIFY(!QFileInfo::exists(dossier + QStringLiteral("/station")));
    QCOMPARE(TStationTemporaire::lireFichier(ini),
             QByteArray("[CNX]\r\nDataBaseName=ancienne\r\n"));
}

// A run that fails after creating the database removes what it created, says so, and leaves
// what was there before; a rerun then needs no --remplacer.
void TstSetup::echecDefaitCeQuIlACree() {
    QFETCH(QString, backend);
    Cible c;
    if (!cible(backend, c))
        return;
    const QString dossier = nouveauDossier();
    const QString station = dossier + QStringLiteral("/postes/accueil");
    const QString bloque = dossier + QStringLiteral("/partage-bloque");
    // A regular file where the shared folder should go, so the tool fails to create that folder
    // only after building the database and the station's parent folder.
    TStationTemporaire::ecrireFichier(bloque, "pas un dossier");
    const QStringList poste = {QStringLiteral("--station"), station, QStringLiteral("--partage")};
    Resultat r = lancer(c.arguments + poste + QStringList{bloque}, c.motDePasse);
    QCOMPARE(r.code, 1);
    // While in progress the database carries a temporary name: cabinet.fdb.en-cours for the
    // embedded file, the name plus _en_cours on MariaDB. The Firebird server target keeps its
    // plain name.
    Cible construite = c;
    if (backend == QLatin1String("firebird-embarque"))
        construite.base += QStringLiteral(".en-cours");
    else if (backend == QLatin1String("mariadb"))
        construite.base += QStringLiteral("_en_cours");
    const QString base =
        (c.firebird() ? QStringLiteral("la base Firebird ") : QStringLiteral("la base MySQL ")) +
        construite.base +
        (backend == QLatin1String("firebird-embarque") ? QString()
                                                       : QStringLiteral(" du serveur ") + c.hote);
    // The error names the folder it could not create, then lists what it removed: the database
    // under its in-progress name, and dossier/postes, the station's parent.
    QCOMPARE(r.erreurs, QStringLiteral("Erreur : Impossible de créer le dossier ") + bloque +
                            QStringLiteral(".\nCe que l'installation avait créé a été supprimé :\n"
                                           "  - ") +
                            base + QStringLiteral("\n  - ") + dossier +
                            QStringLiteral("/postes\n"));
    // The whole postes folder is gone, not just the accueil station inside it.
    QVERIFY(!QFileInfo::exists(dossier + QStringLiteral("/postes")));
    if (backend == QLatin1String("firebird-embarque")) {
        QVERIFY(!QFileInfo::exists(construite.base));
        QVERIFY(!QFileInfo::exists(c.base));
    }
    // On every backend the final database must not exist, so connecting to it must fail.
    QVERIFY(!c.connecter()->EstConnecte());

    // Nothing left behind: the same run, with a shared folder it can make, needs no --remplacer.
    const QString partage = dossier + QStringLiteral("/partage");
    // Rerun with a shared folder it can create: success without --remplacer shows nothing of the
    // failed run was left behind.
    r = lancer(c.arguments + poste + QStringList{partage}, c.motDePasse);
    QVERIFY2(r.code == 0, qPrintable(r.erreurs));
    // Hashes of the station hive and the shared ini, kept to compare after the failing replacement
    // run.
    const QByteArray hive = empreinte(station + QStringLiteral("/machine.reg"));
    const QByteArray ini = empreinte(partage + QStringLiteral("/taravel.ini"));
    QVERIFY(!hive.isEmpty() && !ini.isEmpty());

    // A replacing run that fails leaves the station, and the practice it was to replace, as they
    // were (a Firebird server's file is replaced in place: it cannot be renamed through the
    // server).
    r = lancer(c.arguments + poste + QStringList{bloque, QStringLiteral("--remplacer")},
               c.motDePasse);
    // The replacing run fails on the same blocked folder.
    QCOMPARE(r.code, 1);
    // Except on the Firebird server, the old database must still answer with its single
    // superviseur user.
    if (backend != QLatin1String("firebird-serveur")) {
        std::unique_ptr<TCConnexion> ancienne = c.connecter();
        QVERIFY(ancienne->EstConnecte());
        std::unique_ptr<TCRecordSet> rs;
        QVERIFY(ancienne->OpenRecordSet(
            QStringLiteral("SELECT count(*) AS n FROM GLB_MEDECIN WHERE nom = 'superviseur'"), rs));
        QCOMPARE(rs->AsInteger(QStringLiteral("n")), 1);
    }
    // The station files keep their hashes, and the station holds only its three entries, so no
    // working file was left in it.
    QCOMPARE(empreinte(station + QStringLiteral("/machine.reg")), hive);
    QCOMPARE(empreinte(partage + QStringLiteral("/taravel.ini")), ini);
    QCOMPARE(QDir(station).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("machine.reg"), QStringLiteral("utilisateur.reg"),
                          QStringLiteral("windows")}));
    c.supprimer();
}

const Cible* TstSetup::basePatients(const QString& backend) {
    // Returns the database already built for this backend, shared by all its rows.
    const auto trouve = m_basesPatients.find(backend);
    if (trouve != m_basesPatients.end())
        return &trouve->second;
    // A failed build is reported once per row without running the tool again.
    if (m_echecsPatients.contains(backend)) {
        QTest::qFail(qPrintable(m_echecsPatients.value(backend)), __FILE__, __LINE__);
        return nullptr;
    }
    // A cible() failure is not recorded, so each row asks again and reports its own failure.
    Cible c;
    if (!cible(backend, c))
        return nullptr;
    const Resultat r =
        lancer(c.arguments + QStringList{QStringLiteral("--patients"), QStringLiteral("200")},
               c.motDePasse);
    if (r.code != 0) {
        m_echecsPatients.insert(backend, r.erreurs);
        QTest::qFail(qPrintable(r.erreurs), __FILE__, __LINE__);
        return nullptr;
    }
    // std::map never moves its elements, so the returned pointer stays valid while other backends
    // are added.
    return &m_basesPatients.emplace(backend, c).first->second;
}

void TstSetup::patientsDansChaqueTable_data() {
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("table");
    // Row names join backend and table, e.g. firebird-embarque/CON_CONSULTATION.
    for (const QString& b : backends())
        for (const QString& t : kTablesFusion)
            QTest::newRow(qPrintable(b + QLatin1Char('/') + t)) << b << t;
}

// --patients 200: every table the record merge touches holds rows of those patients, and only
// of them.
void TstSetup::patientsDansChaqueTable() {
    QFETCH(QString, backend);
    QFETCH(QString, table);
    // Every row of one backend reads the same --patients database, built on the first request.
    const Cible* c = basePatients(backend);
    if (!c)
        return;
    auto cnx = c->connecter();
    QVERIFY(cnx->EstConnecte());
    // The shared database must still hold exactly the 200 requested patients.
    QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_PATIENT")), 200);
    // The table must hold rows for at least one patient, and below none without a patient or for
    // an unknown one.
    QVERIFY(compter(*cnx, QStringLiteral("SELECT COUNT(DISTINCT code_patient) FROM ") + table) > 0);
    QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM ") + table +
                               QStringLiteral(" WHERE code_patient IS NULL OR code_patient NOT IN "
                                              "(SELECT code_patient FROM GLB_PATIENT)")),
             0);
}

namespace {
// Hashes every field of every row as UTF-8 followed by the 0x1f unit separator, so rows "ab","c"
// and "a","bc" hash differently. A failed query gives an empty array, while an empty result still
// gives a 20-byte hash.
QByteArray contenu(TCConnexion& cnx, const QString& sql) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    QSqlQuery q(cnx.base());
    if (!q.exec(sql))
        return {};
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            h.addData(QByteArray(q.value(i).toString().toUtf8() + '\x1f'));
    return h.result();
}
} // namespace

// The same command gives the same patients, row for row.
void TstSetup::patientsReproductibles() {
    // The shared embedded --patients database is the first run; QVERIFY stops here if it could not
    // be built.
    const Cible* premiere = basePatients(QStringLiteral("firebird-embarque"));
    QVERIFY(premiere);
    Cible seconde;
    // A second embedded database in a fresh folder, built by the same command.
    QVERIFY(cible(QStringLiteral("firebird-embarque"), seconde));
    const Resultat r =
        lancer(seconde.arguments + QStringList{QStringLiteral("--patients"), QStringLiteral("200")},
               seconde.motDePasse);
    QVERIFY2(r.code == 0, qPrintable(r.erreurs));
    // Each query orders by key, so both databases are read row for row in the same order.
    const QStringList requetes = {
        QStringLiteral("SELECT * FROM GLB_PATIENT ORDER BY code_patient"),
        QStringLiteral("SELECT * FROM CON_CONSULTATION ORDER BY code_consultation"),
        QStringLiteral("SELECT * FROM ANT_ANTECEDENT_PATIENT ORDER BY code_antecedent_patient"),
        QStringLiteral("SELECT * FROM SIG_INTERFACE ORDER BY code_sig_interface"),
        QStringLiteral("SELECT * FROM RCT_RECETTE ORDER BY code_recette")};
    auto a = premiere->connecter();
    auto b = seconde.connecter();
    for (const QString& sql : requetes) {
        const QByteArray ea = contenu(*a, sql);
        // An empty hash means the query failed, not that the table is empty.
        QVERIFY2(!ea.isEmpty(), qPrintable(sql));
        QCOMPARE(contenu(*b, sql), ea);
    }
    // The second connection closes before its file is removed; the first database stays for
    // cleanupTestCase.
    b.reset();
    seconde.supprimer();
}

// The volumes of a large practice, on top of the minimum practice; more towns than one batch.
void TstSetup::volumes() {
    QFETCH(QString, backend);
    Cible c;
    if (!cible(backend, c))
        return;
    // No --demo: the volumes come on top of what the tool loads without it.
    const Resultat r =
        lancer(c.arguments + QStringList{QStringLiteral("--villes"), QStringLiteral("450"),
                                         QStringLiteral("--utilisateurs"), QStringLiteral("45"),
                                         QStringLiteral("--antecedents"), QStringLiteral("30")},
               c.motDePasse);
    QVERIFY2(r.code == 0, qPrintable(r.erreurs));
    QVERIFY2(r.sortie.contains(QStringLiteral(
                 "450 villes, 45 utilisateurs (20 groupes) et 30 antécédents ajoutés en ")),
             qPrintable(r.sortie));
    {
        auto cnx = c.connecter();
        QVERIFY(cnx->EstConnecte());
        // Traced: 45 users in 20 groups end as 47 users and 23 groups, so the base load
        // contributes 2 users and 3 groups, and the 20 new groups are those coded above 3.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM REF_VILLE")), 450);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_GROUPE")), 23);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM GLB_MEDECIN")), 47);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(DISTINCT code_groupe) FROM GLB_MEDECIN "
                                              "WHERE code_groupe > 3")),
                 20);
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM ANT_ANTECEDENT")), 30);
        // With 450 towns, a highest key of 450 means keys 1 to 450 with no gap between batches.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT MAX(code_ville) FROM REF_VILLE")), 450);
    }
    c.supprimer();
}

// Generated history rows, more than one commit's worth: keys that follow, dates over five years
// in the order of the keys, the generator of the program's own rows set after them.
void TstSetup::historique() {
    QFETCH(QString, backend);
    Cible c;
    if (!cible(backend, c))
        return;
    // 50003 rows: the 50 000 progress line plus the total show the rows were written in more than
    // one step.
    const Resultat r =
        lancer(c.arguments + QStringList{QStringLiteral("--historique"), QStringLiteral("50003")},
               c.motDePasse);
    QVERIFY2(r.code == 0, qPrintable(r.erreurs));
    // Numbers are formatted with French grouping, as the tool prints them.
    const QLocale fr(QLocale::French);
    QVERIFY2(r.sortie.contains(QStringLiteral("  ") + fr.toString(50000) + QStringLiteral(" / ") +
                               fr.toString(50003) + QStringLiteral(" lignes d'historique (")),
             qPrintable(r.sortie));
    QVERIFY2(
        r.sortie.contains(fr.toString(50003) + QStringLiteral(" lignes d'historique ajoutées en ")),
        qPrintable(r.sortie));
    {
        auto cnx = c.connecter();
        QVERIFY(cnx->EstConnecte());
        // The LIKE pattern picks out the generated rows; exactly the requested number must match.
        const int n = compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM TAV_HISTORIQUE WHERE "
                                                   "libelle LIKE '% n_ %'"));
        QCOMPARE(n, 50003);
        // The highest history key, used for the generator check and for the last row's values.
        const int dernier =
            compter(*cnx, QStringLiteral("SELECT MAX(code_historique) FROM TAV_HISTORIQUE"));
        // Newest last: the key order is the date order.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM TAV_HISTORIQUE a JOIN "
                                              "TAV_HISTORIQUE b ON b.code_historique = "
                                              "a.code_historique + 1 WHERE b.date_modif < "
                                              "a.date_modif AND a.libelle LIKE '% n_ %' AND "
                                              "b.libelle LIKE '% n_ %'")),
                 0);
        // On Firebird the generator read with 0 must stand at the last key, so the program's next
        // history row follows the generated ones.
        if (backend.startsWith(QLatin1String("firebird")))
            QCOMPARE(cnx->GenerateurGet(QStringLiteral("GTAV_HISTORIQUE"), 0), dernier);
        // The values text of the last generated row must parse back into exactly one value.
        const QList<TValeurHistorique> valeurs = THistorique::ValeursDepuisTexte(
            LignesRequete(*cnx, QStringLiteral("SELECT valeurs FROM TAV_HISTORIQUE WHERE "
                                               "code_historique = %1")
                                    .arg(dernier))
                .value(0));
        QCOMPARE(valeurs.size(), 1);
    }
    c.supprimer();
}

// A practice used for years by the other program, on top of the demo: a few of its rows, exact.
void TstSetup::cabinetAncien() {
    QFETCH(QString, backend);
    Cible c;
    if (!cible(backend, c))
        return;
    const Resultat r = lancer(
        c.arguments + QStringList{QStringLiteral("--demo"), QStringLiteral("--cabinet-ancien")},
        c.motDePasse);
    QVERIFY2(r.code == 0, qPrintable(r.erreurs));
    QVERIFY2(r.sortie.contains(
                 QStringLiteral("Données d'un cabinet utilisé depuis des années ajoutées en ")),
             qPrintable(r.sortie));
    {
        auto cnx = c.connecter();
        QVERIFY(cnx->EstConnecte());
        // Renders NULL as <NULL>, so NULL and an empty string differ: "|SANS CODE POSTAL" has an
        // empty postcode, "<NULL>|CODE POSTAL INCONNU" a NULL one.
        const auto lignes = [&](const char* sql) {
            return LignesRequete(*cnx, QString::fromUtf8(sql), QStringLiteral("<NULL>"));
        };
        // The same doctor twice, the old record inactive; CR LF beside LF; a Belgian postcode.
        QCOMPARE(lignes("SELECT nom, prenom, inactif, titre, e_mail, code_postal, ville, adresse "
                        "FROM GLB_MEDECIN WHERE nom = 'DURAND' ORDER BY code_medecin"),
                 QStringList({QStringLiteral("DURAND|Marc|-1|<NULL>|<NULL>|69380|"
                                             "CHAZAY-D'AZERGUES|3 chemin des Vignes\nLieu-dit "
                                             "l'Orée"),
                              QStringLiteral("DURAND|Marc|0|Docteur||1050|BRUXELLES|Avenue "
                                             "Louise 54\r\nBoîte 3")}));
        // Texts as long as their column, quotes and apostrophes included.
        QCOMPARE(lignes("SELECT nom, initiales FROM GLB_MEDECIN WHERE nom LIKE 'O''NEILL%'"),
                 QStringList{Demo::TexteLong(QStringLiteral("O'NEILL"), 50) +
                             QStringLiteral("|M'O\"N")});
        // The long name must fill the column's 50 characters exactly, its apostrophe included.
        QCOMPARE(Demo::TexteLong(QStringLiteral("O'NEILL"), 50).size(), 50);
        // Towns across the borders.
        QCOMPARE(lignes("SELECT code_postal, ville FROM REF_VILLE WHERE ville IN ('BRUXELLES', "
                        "'GENEVE', 'LUXEMBOURG', 'WEISWAMPACH', 'SANS CODE POSTAL', "
                        "'CODE POSTAL INCONNU') ORDER BY code_ville"),
                 QStringList({QStringLiteral("1000|BRUXELLES"), QStringLiteral("1201|GENEVE"),
                              QStringLiteral("L-1009|LUXEMBOURG"),
                              QStringLiteral("L-9999-XYZ|WEISWAMPACH"),
                              QStringLiteral("|SANS CODE POSTAL"),
                              QStringLiteral("<NULL>|CODE POSTAL INCONNU")}));
        // Two gateways of the same name, each used by a patient identifier.
        QCOMPARE(lignes("SELECT i.mnemonique, s.code_patient, s.identifiant FROM OPT_INTERFACE i "
                        "JOIN SIG_INTERFACE s ON s.code_interface = i.code_interface WHERE "
                        "i.libelle = 'Laboratoire Cerballiance' ORDER BY s.code_sig_interface"),
                 QStringList({QStringLiteral("CERBA|1|CERBA-000123"),
                              QStringLiteral("CERBA|2|CERBA-000456"),
                              QStringLiteral("CERBA|1|<NULL>")}));
        // One laboratory login shared by two users of the same gateway.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(DISTINCT code_medecin) FROM "
                                              "SIG_MEDECIN WHERE identifiant = "
                                              "'cabinet-du-parc'")),
                 2);
        // Banks without a name, empty and NULL.
        QCOMPARE(lignes("SELECT raison_sociale, ordre, inactif FROM RCT_BANQUE WHERE "
                        "raison_sociale = '' OR raison_sociale IS NULL ORDER BY code_banque"),
                 QStringList({QStringLiteral("|11|0"), QStringLiteral("<NULL>|12|-1")}));
        // The same acts-key label active and inactive.
        QCOMPARE(lignes("SELECT libelle, inactif FROM RCT_CLE_ACTE WHERE libelle = "
                        "'G - Consultation' ORDER BY code_cle_acte"),
                 QStringList({QStringLiteral("G - Consultation|0"),
                              QStringLiteral("G - Consultation|-1")}));
        // Code-list elements without reference.
        QCOMPARE(lignes("SELECT libelle, code_element FROM REF_NOMENCLATURE WHERE "
                        "code_element = '' OR code_element IS NULL ORDER BY code_nomcl"),
                 QStringList({QStringLiteral("Indéterminé|"), QStringLiteral("Urgences|<NULL>")}));
        // Options outside their range.
        QCOMPARE(lignes("SELECT mnemonique, valeur_num FROM OPT_PARAM_MEDECIN WHERE "
                        "code_medecin = -1 AND mnemonique IN ('GED_MAXI', 'TypeTelPat4') "
                        "ORDER BY mnemonique"),
                 QStringList({QStringLiteral("GED_MAXI|-4"), QStringLiteral("TypeTelPat4|999")}));
        // A group without users.
        QCOMPARE(lignes("SELECT g.lib_groupe FROM GLB_GROUPE g WHERE NOT EXISTS (SELECT 1 FROM "
                        "GLB_MEDECIN m WHERE m.code_groupe = g.code_groupe)"),
                 QStringList{QStringLiteral("Remplaçants d'été")});
        // Rows whose parent was deleted.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM ANT_TC_ANTECEDENT_CLASSE t "
                                              "WHERE NOT EXISTS (SELECT 1 FROM ANT_CLASSE c "
                                              "WHERE c.code_classe = t.code_classe)")),
                 1);
        // Exactly one orphan consultation script here, where the plain demo has none.
        QCOMPARE(compter(*cnx, QStringLiteral("SELECT COUNT(*) FROM CON_SCRIPT s WHERE NOT "
                                              "EXISTS (SELECT 1 FROM CON_TYPE_CONSULTATION t "
                                              "WHERE t.code_type_cons = s.code_type_cons)")),
                 1);
        // The program's next keys still follow the tool's.
        if (c.firebird())
            QCOMPARE(cnx->GenerateurGet(QStringLiteral("GGLB_MEDECIN"), 1),
                     compter(*cnx, QStringLiteral("SELECT MAX(code_medecin) FROM GLB_MEDECIN")) +
                         1);
    }
    // The database is dropped only after the connection above has closed.
    c.supprimer();
}

// QTEST_MAIN builds main() around TstSetup; the .moc include is needed because a Q_OBJECT class is
// defined in this .cpp file.
QTEST_MAIN(TstSetup)
#include "tst_setup.moc"
