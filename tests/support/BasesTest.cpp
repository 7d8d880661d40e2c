/*
 * Creates throwaway test databases for three backends (an embedded Firebird file, a Firebird
 * server and MariaDB), each loaded with the application schema, and gives tests a connection to
 * them. BasesTest::creer checks the backend's environment variables, fills the connection
 * parameters through decrire, builds the database by that backend's route and then connects; a
 * failure becomes a QTest failure and a null result. Process-wide state from etat() holds the
 * private temporary folder, the Firebird templates (built once and copied for each base), a
 * counter for unique names and the timings. Names carry the process id, so later runs can delete
 * leftovers whose owner process has exited.
 */
#include "support/BasesTest.h"

#include "core/Erreur.h"
#include "core/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <unistd.h>

namespace {

// Backend identifiers, used both as data-row names by ajouterDonnees and as keys of the timing
// hashes.
const QString kEmbarque = QStringLiteral("firebird-embarque");
const QString kServeurFb = QStringLiteral("firebird-serveur");
const QString kMariaDb = QStringLiteral("mariadb");

// Order matters: decrire reads host, port, user and password by index 0 to 3; the fifth, the
// server's database folder, is read by name in creerServeurFb.
const QStringList kVariablesFb = {
    QStringLiteral("TAVADMIN_TEST_FB_HOST"), QStringLiteral("TAVADMIN_TEST_FB_PORT"),
    QStringLiteral("TAVADMIN_TEST_FB_USER"), QStringLiteral("TAVADMIN_TEST_FB_PASSWORD"),
    QStringLiteral("TAVADMIN_TEST_FB_DIR")};
const QStringList kVariablesMySQL = {
    QStringLiteral("TAVADMIN_TEST_MYSQL_HOST"), QStringLiteral("TAVADMIN_TEST_MYSQL_PORT"),
    QStringLiteral("TAVADMIN_TEST_MYSQL_USER"), QStringLiteral("TAVADMIN_TEST_MYSQL_PASSWORD")};

// An unset variable gives an empty string, so it is treated the same as one set to empty.
QString env(const QString& nom) {
    return qEnvironmentVariable(nom.toLatin1().constData());
}

// Returns the listed variables that are unset or empty, in list order; an empty result means the
// backend is configured.
QStringList manquantes(const QStringList& variables) {
    QStringList m;
    for (const QString& v : variables)
        if (env(v).isEmpty())
            m.append(v);
    return m;
}

// Under CI=true the server backends are listed even without their variables, so creer reports them
// as failures instead of their rows being skipped.
bool integrationContinue() {
    return env(QStringLiteral("CI")) == QLatin1String("true");
}

// What lives as long as the test process: the private folder, the templates, the timings.
struct EtatProcessus {
    // QTemporaryDir replaces the X's and, when the static state is destroyed at exit, deletes the
    // folder with every embedded base in it.
    QTemporaryDir dossier{QDir::tempPath() + QStringLiteral("/tavadmin-bases-XXXXXX")};
    bool verrouPrepare = false;
    bool serveurFbBalaye = false;
    bool mariaDbBalaye = false;
    QString modeleEmbarque;
    QString modeleServeur;
    // Incremented by nomUnique; together with the pid and a random suffix it keeps names distinct
    // within and across processes.
    int compteur = 0;
    QHash<QString, double> dureesModele;
    QHash<QString, double> dureesBase;

    // The server template lives in the server's folder, outside the temporary folder, so it has to
    // be removed separately.
    ~EtatProcessus() {
        if (!modeleServeur.isEmpty())
            QFile::remove(modeleServeur);
    }
};

EtatProcessus& etat() {
    static EtatProcessus e;
    return e;
}

// Liveness is checked through /proc; an empty pid counts as dead.
bool processusVivant(const QString& pid) {
    return !pid.isEmpty() && QFileInfo::exists(QStringLiteral("/proc/") + pid);
}

// The pid in the names that nomUnique gives ("base_<pid>_..."), empty if there is none.
QString pidDuNom(const QString& nom) {
    // Example: "base_4321_7_1a2b3c4d.fdb" yields "4321"; names not made by nomUnique don't match
    // and are never deleted.
    static const QRegularExpression motif(
        QStringLiteral("^(?:base|modele|tavadmin_test)_([0-9]+)_[0-9]+_[0-9a-f]+(?:\\.fdb)?$"));
    const QRegularExpressionMatch m = motif.match(nom);
    return m.hasMatch() ? m.captured(1) : QString();
}

// What a test process killed before its end left behind: folders of this fixture whose owner
// is gone.
void balayerDossiers() {
    const QDir temp(QDir::tempPath());
    const QStringList dossiers =
        temp.entryList({QStringLiteral("tavadmin-bases-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& nom : dossiers) {
        QDir d(temp.filePath(nom));
        if (d.path() == etat().dossier.path())
            continue;
        QFile f(d.filePath(QStringLiteral("proprietaire")));
        const QString pid =
            f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
        // A folder without a readable owner file may belong to a process that has not written it
        // yet, so it is removed only when older than ten minutes.
        const bool ancien =
            QFileInfo(d.path()).lastModified().secsTo(QDateTime::currentDateTime()) > 600;
        if (pid.isEmpty() ? ancien : !processusVivant(pid))
            d.removeRecursively();
    }
}

// Every process opening the same embedded file must use the same lock folder: this one is the
// fixture's own, set before the first embedded attachment and inherited by isql-fb.
void preparerVerrou() {
    EtatProcessus& e = etat();
    if (e.verrouPrepare)
        return;
    // The owner file is written before sweeping, so another process sweeping at the same time sees
    // this folder as alive.
    QFile proprietaire(e.dossier.filePath(QStringLiteral("proprietaire")));
    if (proprietaire.open(QIODevice::WriteOnly))
        proprietaire.write(QByteArray::number(QCoreApplication::applicationPid()));
    proprietaire.close();
    balayerDossiers();
    const QString verrous = e.dossier.path() + QStringLiteral("/verrous");
    QDir().mkpath(verrous);
    // Set in the process environment so child processes inherit it; it must be in place before any
    // embedded attachment, which is why disponibles and creer both call this first.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(verrous));
    e.verrouPrepare = true;
}

// Example: prefix "base_", pid 4321, third call gives "base_4321_3_" followed by the first 8 hex
// digits of a random UUID, which pidDuNom's pattern matches.
QString nomUnique(const QString& prefixe) {
    return prefixe + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') +
           QString::number(++etat().compteur) + QLatin1Char('_') +
           QUuid::createUuid().toString(QUuid::Id128).left(8);
}

// A connection to the base described, connected; raises with the driver's message otherwise.
std::unique_ptr<TCConnexion> connecter(const TBaseTest& base) {
    auto cnx = std::make_unique<TCConnexion>();
    base.parametrer(*cnx);
    cnx->Parametrer();
    if (!cnx->Connecter(false))
        throw EErreur(QStringLiteral("Connexion impossible à la base de test ") + base.nomBase() +
                      QStringLiteral(" : ") + cnx->DernierMessageServeur());
    return cnx;
}

} // namespace

// --- TBaseTest --------------------------------------------------------------------------------

TBaseTest::~TBaseTest() {
    // The connection is closed first, since an open attachment can stop the database or its file
    // from being removed.
    m_connexion.reset();
    // An empty name means no database to remove: none was created, or it is a template whose name
    // chargerModele cleared.
    if (m_nomBase.isEmpty())
        return;
    if (m_backend == kMariaDb) {
        // Errors are only logged, because a destructor must not throw.
        try {
            Schema::SupprimerBaseMySQL(m_hote, m_port.toInt(), m_utilisateur, m_motDePasse,
                                       m_nomBase);
        } catch (const EErreur& e) {
            qWarning("%s", qPrintable(e.message()));
        }
    } else {
        // For both Firebird backends the name is the path of the database file.
        QFile::remove(m_nomBase);
    }
}

void TBaseTest::parametrer(TCConnexion& connexion) const {
    TCCnxParam& p = connexion.Params();
    p.DataBaseType = m_type;
    p.Host = m_hote;
    p.Port = m_port;
    p.DataBaseName = m_nomBase;
    p.Login = m_utilisateur;
    p.PassWord = m_motDePasse;
    p.Protocol.clear();
}

std::unique_ptr<TCConnexion> TBaseTest::autreConnexion() const {
    return connecter(*this);
}

// --- BasesTest --------------------------------------------------------------------------------

QStringList BasesTest::disponibles() {
    // Runs before anything else so FIREBIRD_LOCK is set before the first embedded attachment.
    preparerVerrou();
    // The embedded backend needs no configuration and is always listed.
    QStringList bases{kEmbarque};
    if (integrationContinue() || manquantes(kVariablesFb).isEmpty())
        bases.append(kServeurFb);
    if (integrationContinue() || manquantes(kVariablesMySQL).isEmpty())
        bases.append(kMariaDb);
    return bases;
}

void BasesTest::ajouterDonnees() {
    // One data row per available backend, named after it, for data-driven tests.
    QTest::addColumn<QString>("base");
    for (const QString& b : disponibles())
        QTest::newRow(qPrintable(b)) << b;
}

namespace {
// The server's files belong to its own user: a copy made here gets the template's owner.
bool copierPourServeur(const QString& modele, const QString& cible) {
    if (!QFile::copy(modele, cible))
        return false;
    const QFileInfo info(modele);
    // Only root can give the copy another owner; otherwise the copy keeps the test user's
    // ownership and is accepted as it is.
    if (::getuid() == 0 &&
        ::chown(QFile::encodeName(cible).constData(), info.ownerId(), info.groupId()) != 0) {
        // The copy is removed so the caller falls back to creating the base through the server.
        QFile::remove(cible);
        return false;
    }
    QFile::setPermissions(cible, info.permissions());
    return true;
}
} // namespace

void BasesTest::decrire(TBaseTest& b) {
    if (b.m_backend == kEmbarque) {
        // The embedded backend needs no host or port, only fixed credentials.
        b.m_type = QStringLiteral("FireBird 2.1");
        b.m_utilisateur = QStringLiteral("SYSDBA");
        b.m_motDePasse = QStringLiteral("masterkey");
    } else if (b.m_backend == kServeurFb) {
        b.m_type = QStringLiteral("FireBird 2.1");
        b.m_hote = env(kVariablesFb[0]);
        b.m_port = env(kVariablesFb[1]);
        b.m_utilisateur = env(kVariablesFb[2]);
        b.m_motDePasse = env(kVariablesFb[3]);
    } else {
        b.m_type = QStringLiteral("MySQL 4.x");
        b.m_hote = env(kVariablesMySQL[0]);
        b.m_port = env(kVariablesMySQL[1]);
        b.m_utilisateur = env(kVariablesMySQL[2]);
        b.m_motDePasse = env(kVariablesMySQL[3]);
    }
}

// Loads the schema into an empty database of the backend.
void BasesTest::chargerModele(const QString& backend, const QString& nomBase) {
    // A temporary TBaseTest is used only to connect; its name is cleared on every exit path so its
    // destructor leaves the template in place.
    TBaseTest gabarit;
    gabarit.m_backend = backend;
    decrire(gabarit);
    gabarit.m_nomBase = nomBase;
    try {
        // The temporary connection is released at the end of this statement, before the template
        // file is copied.
        Schema::ChargerSchema(*connecter(gabarit));
    } catch (...) {
        gabarit.m_nomBase.clear();
        throw;
    }
    gabarit.m_nomBase.clear();
}

// The embedded template is built once per process; each base is a copy of its file.
void BasesTest::creerEmbarque(TBaseTest& base) {
    EtatProcessus& e = etat();
    if (e.modeleEmbarque.isEmpty()) {
        QElapsedTimer t;
        t.start();
        const QString modele = e.dossier.path() + QStringLiteral("/modele.fdb");
        // A build that failed earlier in this process may have left the file behind.
        QFile::remove(modele);
        Schema::CreerBaseFirebird(modele, QString(), 0, QStringLiteral("SYSDBA"), QString());
        chargerModele(kEmbarque, modele);
        e.modeleEmbarque = modele;
        // The time covers both creation and schema loading, in seconds.
        e.dureesModele.insert(kEmbarque, t.elapsed() / 1000.0);
    }
    base.m_nomBase = e.dossier.path() + QLatin1Char('/') + nomUnique(QStringLiteral("base_")) +
                     QStringLiteral(".fdb");
    // Each base is a file copy, so every test starts from the same schema without reloading it.
    if (!QFile::copy(e.modeleEmbarque, base.m_nomBase))
        throw EErreur(QStringLiteral("Copie impossible du modèle vers ") + base.m_nomBase);
}

void BasesTest::creerServeurFb(TBaseTest& base) {
    EtatProcessus& e = etat();
    const QString dossier = env(QStringLiteral("TAVADMIN_TEST_FB_DIR"));
    const int port = base.m_port.toInt();
    // The sweep runs once per process: bases and templates in the server folder whose owner pid is
    // dead are deleted.
    if (!e.serveurFbBalaye) {
        e.serveurFbBalaye = true;
        const QStringList fichiers =
            QDir(dossier).entryList({QStringLiteral("*.fdb")}, QDir::Files);
        for (const QString& f : fichiers) {
            const QString pid = pidDuNom(f);
            if (!pid.isEmpty() && !processusVivant(pid))
                QFile::remove(QDir(dossier).filePath(f));
        }
    }
    if (e.modeleServeur.isEmpty()) {
        QElapsedTimer t;
        t.start();
        const QString modele = dossier + QLatin1Char('/') + nomUnique(QStringLiteral("modele_")) +
                               QStringLiteral(".fdb");
        Schema::CreerBaseFirebird(modele, base.m_hote, port, base.m_utilisateur, base.m_motDePasse);
        try {
            chargerModele(kServeurFb, modele);
        } catch (...) {
            // On failure the template is removed and modeleServeur stays empty, so the next call
            // builds it again.
            QFile::remove(modele);
            throw;
        }
        e.modeleServeur = modele;
        e.dureesModele.insert(kServeurFb, t.elapsed() / 1000.0);
    }
    base.m_nomBase =
        dossier + QLatin1Char('/') + nomUnique(QStringLiteral("base_")) + QStringLiteral(".fdb");
    // Fast path: a file copy of the template, owned like the template.
    if (copierPourServeur(e.modeleServeur, base.m_nomBase))
        return;
    // Not allowed to copy the server's files: build the base through the server.
    Schema::CreerBaseFirebird(base.m_nomBase, base.m_hote, port, base.m_utilisateur,
                              base.m_motDePasse);
    Schema::ChargerSchema(*connecter(base));
}

void BasesTest::creerMariaDb(TBaseTest& base) {
    // The name matches both the LIKE pattern below and pidDuNom's pattern.
    base.m_nomBase = nomUnique(QStringLiteral("tavadmin_test_"));
    Schema::CreerBaseMySQL(base.m_hote, base.m_port.toInt(), base.m_utilisateur, base.m_motDePasse,
                           base.m_nomBase);
    auto cnx = connecter(base);
    // The sweep runs once per process, after this base exists so a connection is available; this
    // base is kept because its pid is alive.
    if (!etat().mariaDbBalaye) {
        etat().mariaDbBalaye = true;
        std::unique_ptr<TCRecordSet> rs;
        QStringList orphelines;
        // Underscores are escaped because _ is a single-character wildcard in LIKE.
        if (cnx->OpenRecordSet(QStringLiteral("SHOW DATABASES LIKE 'tavadmin\\_test\\_%'"), rs))
            for (; !rs->Eof(); rs->Next()) {
                const QString nom = rs->requete().value(0).toString();
                const QString pid = pidDuNom(nom);
                if (!pid.isEmpty() && !processusVivant(pid))
                    orphelines.append(nom);
            }
        for (const QString& nom : std::as_const(orphelines))
            Schema::SupprimerBaseMySQL(base.m_hote, base.m_port.toInt(), base.m_utilisateur,
                                       base.m_motDePasse, nom);
    }
    Schema::ChargerSchema(*cnx);
}

std::unique_ptr<TBaseTest> BasesTest::creer(const QString& backend) {
    preparerVerrou();
    // Collects the reasons the backend can't be used; an unknown backend name counts as one
    // reason.
    QStringList absentes;
    if (backend == kServeurFb)
        absentes = manquantes(kVariablesFb);
    else if (backend == kMariaDb)
        absentes = manquantes(kVariablesMySQL);
    else if (backend != kEmbarque)
        absentes.append(QStringLiteral("(base inconnue : ") + backend + QLatin1Char(')'));
    if (!absentes.isEmpty()) {
        const QString m = QStringLiteral("Base de test « ") + backend +
                          QStringLiteral(" » indisponible, variables absentes : ") +
                          absentes.join(QStringLiteral(", ")) +
                          QStringLiteral(" (lancez scripts/serveurs-test.sh start et chargez "
                                         "serveurs.env).");
        // Marks the current test as failed; the caller must check for nullptr and stop.
        QTest::qFail(qPrintable(m), __FILE__, __LINE__);
        return nullptr;
    }
    // From here the base is owned: if a step below throws, its destructor removes whatever
    // database name had already been set.
    std::unique_ptr<TBaseTest> base(new TBaseTest);
    base->m_backend = backend;
    QElapsedTimer t;
    t.start();
    try {
        decrire(*base);
        if (backend == kEmbarque)
            creerEmbarque(*base);
        else if (backend == kServeurFb)
            creerServeurFb(*base);
        else
            creerMariaDb(*base);
        base->m_connexion = connecter(*base);
    } catch (const EErreur& e) {
        QTest::qFail(qPrintable(QStringLiteral("Création de la base de test « ") + backend +
                                QStringLiteral(" » impossible : ") + e.message()),
                     __FILE__, __LINE__);
        return nullptr;
    }
    // Stores the time of the latest base of this backend, including any template build it
    // triggered.
    etat().dureesBase.insert(backend, t.elapsed() / 1000.0);
    return base;
}

// Returns 0.0 when no template was built for the backend in this process; creerMariaDb never
// records one.
double BasesTest::dureeModele(const QString& backend) {
    return etat().dureesModele.value(backend, 0.0);
}

double BasesTest::dureeDerniereBase(const QString& backend) {
    return etat().dureesBase.value(backend, 0.0);
}

TCConnexion* TBasesParBackend::connexion(const QString& backend) {
    // operator[] inserts an empty entry on the first request; a failed creation leaves it null, so
    // a later call tries again.
    std::unique_ptr<TBaseTest>& base = m_bases[backend];
    if (!base)
        base = BasesTest::creer(backend);
    return base ? &base->connexion() : nullptr;
}

void InsererAntecedentPatient(TCConnexion& connexion, int code, int antecedent, int patient) {
    // The same values are bound to both inserts, so the comment row gets the same code as the
    // antecedent-patient row.
    const TParametres valeurs = {{QStringLiteral(":code"), code},
                                 {QStringLiteral(":antecedent"), antecedent},
                                 {QStringLiteral(":patient"), patient}};
    connexion.Execute(QStringLiteral("INSERT INTO ANT_ANTECEDENT_PATIENT (code_antecedent_patient, "
                                     "code_antecedent, code_patient) VALUES (:code, :antecedent, "
                                     ":patient)"),
                      false, valeurs);
    connexion.Execute(QStringLiteral("INSERT INTO ANT_COMMENTAIRE_PATIENT "
                                     "(code_commentaire_patient, code_antecedent, code_patient) "
                                     "VALUES (:code, :antecedent, :patient)"),
                      false, valeurs);
}

void InsererOptionTest(TCConnexion& connexion, int code, int codeMedecin, const QString& mnemonique,
                       const QVariant& num, const QVariant& chaine) {
    // An invalid QVariant becomes a null of the column's type, so the column is written as NULL.
    const auto ouNull = [](const QVariant& v, QMetaType type) {
        return v.isValid() ? v : QVariant(type);
    };
    connexion.Execute(QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, "
                                     "mnemonique, code_medecin, valeur_num, valeur_chaine) "
                                     "VALUES (:code, :mnemo, :medecin, :num, :chaine)"),
                      false,
                      {{QStringLiteral("code"), code},
                       {QStringLiteral("mnemo"), mnemonique},
                       {QStringLiteral("medecin"), codeMedecin},
                       {QStringLiteral("num"), ouNull(num, QMetaType::fromType<int>())},
                       {QStringLiteral("chaine"), ouNull(chaine, QMetaType::fromType<QString>())}});
}

// Each row is its column values joined with '|': nulls become nul, byte arrays are decoded as
// UTF-8, and rogner trims the other values. A query that fails to open gives an empty list, the
// same as a query with no rows.
QStringList LignesRequete(TCConnexion& cnx, const QString& sql, const QString& nul, bool rogner) {
    QStringList resultat;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(sql, rs))
        return resultat;
    // The column count is read once from the result's record and used for every row.
    const int n = rs->requete().record().count();
    for (; !rs->Eof(); rs->Next()) {
        QStringList valeurs;
        for (int i = 0; i < n; ++i) {
            const QVariant v = rs->requete().value(i);
            const QString texte = v.typeId() == QMetaType::QByteArray
                                      ? QString::fromUtf8(v.toByteArray())
                                      : v.toString();
            valeurs.append(v.isNull() ? nul : rogner ? texte.trimmed() : texte);
        }
        resultat.append(valeurs.join(QLatin1Char('|')));
    }
    return resultat;
}
