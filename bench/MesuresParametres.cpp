/*
 * Measures the settings export and import of the practice against a baseline, for google
 * benchmark. Each export iteration writes the settings file, then reads the same tables with the
 * engine's own tool, isql-fb through a generated script or mariadb-dump, both timed by
 * Mesure::Alterner. The import builds TMesureImport once: it exports the source with its users to
 * a temporary file and creates an empty model practice. Each iteration then gets a fresh trial
 * practice and imports the file into it; the first import checks the result and keeps the rows it
 * added, so the baseline loads exactly those rows with TInsertion. Any EErreur ends the measure
 * through SkipWithError.
 */
#include "MesuresParametres.h"

#include "Rapport.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "core/Schema.h"
#include "settings/CParametresCabinet.h"
#include "settings/CParametresTables.h"
#include "setup/Insertion.h"
#include "setup/OptionsSetup.h"
#include "setup/Setup.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Used both as the history's system author and as the history screen name during each timed
// import.
const QString kCommandeImport = QStringLiteral("tavadmin --importer-parametres");

// Nanoseconds from the timer turned into seconds, e.g. 1 500 000 ns gives 0.0015.
double secondes(const QElapsedTimer& chrono) {
    return chrono.nsecsElapsed() / 1e9;
}

// The parts an export writes: all of them with the users, else those that do not go with them.
QList<TTableParametres> partiesEcrites(bool avecUtilisateurs) {
    // Keeps the order of TablesParametres; a table shared by several parts stays listed once per
    // part here.
    QList<TTableParametres> parties;
    for (const TTableParametres& t : TablesParametres())
        if (avecUtilisateurs || !t.utilisateurs)
            parties << t;
    return parties;
}

// --- Export ---------------------------------------------------------------------------------

// The connection is closed before the dump tool runs: on Firebird embedded it could not open the
// file otherwise.
double exporter(const TBaseMesure& base, bool avecUtilisateurs, const QString& fichier) {
    // Connecting happens before the timer starts, so only reading the settings and writing the
    // file are timed.
    const auto cnx = base.connecter();
    QElapsedTimer chrono;
    chrono.start();
    TParametresCabinet::Lire(*cnx, avecUtilisateurs).EcrireFichier(fichier);
    return secondes(chrono);
}

// Every part read by SELECT *, its rows sent to /dev/null; timed by the server's clock inside the
// client's session (the client's start-up and connection are not counted).
QString scriptIsql(bool avecUtilisateurs) {
    // The start time is stored as a session context variable by a first SELECT printed with
    // headings off; OUTPUT /dev/null then swallows every part's rows.
    QString script = QStringLiteral(
        "SET HEADING OFF;\nSELECT rdb$set_context('USER_SESSION', 't0', CAST(CURRENT_TIMESTAMP AS "
        "VARCHAR(30))) FROM rdb$database;\nOUTPUT /dev/null;\nSET HEADING ON;\n");
    // Each part becomes its own SELECT with its filter, e.g. a part of table T with filter F gives
    // "SELECT * FROM T WHERE F;"; a part without a filter reads the whole table.
    for (const TTableParametres& t : partiesEcrites(avecUtilisateurs))
        script += QStringLiteral("SELECT * FROM ") + t.table +
                  (t.filtre.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.filtre) +
                  QStringLiteral(";\n");
    // OUTPUT with no file sends results back to standard output, so this last line, tagged DUREE
    // with the elapsed milliseconds, is what reaches isql's output for parsing.
    script += QStringLiteral("OUTPUT;\nSET HEADING OFF;\nSELECT 'DUREE', DATEDIFF(MILLISECOND FROM "
                             "CAST(rdb$get_context('USER_SESSION', 't0') AS TIMESTAMP) TO "
                             "CURRENT_TIMESTAMP) FROM rdb$database;\n");
    return script;
}

QString sortieOutil(QProcess& p, const QString& outil) {
    // Both waits have no time limit, so a tool that hangs blocks the measure.
    if (!p.waitForStarted(-1))
        throw EErreur(outil + QStringLiteral(" n'a pas démarré."));
    p.waitForFinished(-1);
    const QString erreurs = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // Any text on standard error counts as a failure even with exit code 0, as does a crash or a
    // non-zero code; the message carries that text.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !erreurs.isEmpty())
        throw EErreur(outil + QStringLiteral(" a échoué : ") + erreurs);
    // Read only after the process has finished; for mariadb-dump, standard output goes to the null
    // device, so this is empty.
    return QString::fromUtf8(p.readAllStandardOutput());
}

double isql(const TBaseMesure& base, const QString& script) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Credentials reach isql through the environment rather than its command line.
    env.insert(QStringLiteral("ISC_USER"), base.utilisateur);
    env.insert(QStringLiteral("ISC_PASSWORD"), base.motDePasse);
    p.setProcessEnvironment(env);
    // Without a host, the base is opened by its path; with one, the target takes the form
    // host/port:base, e.g. "srv/3050:/data/x.fdb".
    const QString cible = base.hote.isEmpty()
                              ? base.base
                              : base.hote + QLatin1Char('/') + QString::number(base.port) +
                                    QLatin1Char(':') + base.base;
    // -q quiet, -ch UTF8 for the connection charset, -i reads the script file that mesurerExport
    // wrote.
    p.start(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
             QStringLiteral("-i"), script, cible});
    // The DUREE line's last field is the server-side milliseconds: "DUREE   1234" simplifies to
    // "DUREE 1234" and yields 1.234 s. The client's start-up and connection stay outside this
    // figure.
    for (const QString& l : sortieOutil(p, QStringLiteral("isql-fb")).split(QLatin1Char('\n')))
        if (l.contains(QLatin1String("DUREE")))
            return l.simplified().section(QLatin1Char(' '), -1).toDouble() / 1000;
    // Reached when no output line contains DUREE.
    throw EErreur(QStringLiteral("isql-fb n'a pas donné sa durée."));
}

// One run of the dump tool over the parts' tables. It has one filter for all its tables: the
// table of the options is dumped whole (133 rows on the large practice, against its practice's
// options only for the export without the users).
double mariadbDump(const TBaseMesure& base, bool avecUtilisateurs) {
    // Several parts may share a table, so each table is named once to the tool.
    QStringList tables;
    for (const TTableParametres& t : partiesEcrites(avecUtilisateurs))
        if (!tables.contains(t.table))
            tables << t.table;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // MYSQL_PWD keeps the password off the command line; --no-defaults keeps option files from
    // changing the connection.
    env.insert(QStringLiteral("MYSQL_PWD"), base.motDePasse);
    p.setProcessEnvironment(env);
    // The dump text is discarded and nothing is parsed from it.
    p.setStandardOutputFile(QProcess::nullDevice());
    // Unlike isql, this timer covers the whole process: start-up, connection and the dump.
    QElapsedTimer chrono;
    chrono.start();
    // --no-create-info dumps rows only, --single-transaction reads one consistent snapshot, and
    // the table list follows the base name.
    p.start(QStringLiteral("mariadb-dump"),
            QStringList{QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"),
                        QStringLiteral("--host=") + base.hote,
                        QStringLiteral("--port=") + QString::number(base.port),
                        QStringLiteral("--user=") + base.utilisateur,
                        QStringLiteral("--no-create-info"), QStringLiteral("--single-transaction"),
                        base.base} +
                tables);
    sortieOutil(p, QStringLiteral("mariadb-dump"));
    return secondes(chrono);
}

void mesurerExport(benchmark::State& state, const TBaseMesure& base, bool avecUtilisateurs) {
    try {
        // The temporary directory and its files are removed when dossier leaves scope, after all
        // iterations.
        QTemporaryDir dossier;
        const QString fichier = dossier.filePath(QStringLiteral("parametres.json"));
        const QString script = dossier.filePath(QStringLiteral("lecture.sql"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly) || f.write(scriptIsql(avecUtilisateurs).toUtf8()) < 0)
            throw EErreur(QStringLiteral("Script de lecture impossible à écrire."));
        f.close();
        // TavAdmin's export is the program's side and the engine's tool the reference; Mediane
        // reports the median of each side.
        Mesure::Alterner(
            state, [&] { return exporter(base, avecUtilisateurs, fichier); },
            [&] {
                return base.firebird() ? isql(base, script) : mariadbDump(base, avecUtilisateurs);
            },
            Mesure::Statistique::Mediane);
    } catch (const EErreur& e) {
        state.SkipWithError(e.message().toUtf8().constData());
    }
}

// --- Import ---------------------------------------------------------------------------------

// The rows an import added to one table, as the database stores them.
struct TLignesAjoutees {
    QString table;
    QStringList colonnes; // the key first
    // Each inner list is one added row, its values in the order of colonnes, as read back after
    // the import.
    QList<QVariantList> lignes;
};

// Maps the bench base onto the setup tool's target: embedded Firebird becomes a Firebird file, a
// Firebird server stays a server, and every other kind is taken as MySQL.
TCible cibleDe(const TBaseMesure& b) {
    TCible c;
    c.genre = b.genre == TBaseMesure::Genre::FirebirdEmbarque  ? TCible::Genre::FirebirdFichier
              : b.genre == TBaseMesure::Genre::FirebirdServeur ? TCible::Genre::FirebirdServeur
                                                               : TCible::Genre::MySQL;
    c.hote = b.hote;
    c.port = b.port;
    c.base = b.base;
    c.utilisateur = b.utilisateur;
    // An empty Firebird password is replaced with Firebird's usual administrator default; other
    // kinds keep the given password, empty or not.
    c.motDePasse =
        b.motDePasse.isEmpty() && b.firebird() ? QStringLiteral("masterkey") : b.motDePasse;
    return c;
}

// An empty practice as tavadmin-setup without --demo makes it.
void creerCabinetVide(const TBaseMesure& b) {
    // remplacer lets the setup replace a base already at that name, which the trial's reuse of one
    // name on every MySQL iteration relies on.
    TOptionsSetup o;
    o.cible = cibleDe(b);
    o.remplacer = true;
    // The setup's normal and error output go to strings, not the console.
    QString sortie, erreurs;
    QTextStream s(&sortie), e(&erreurs);
    if (ExecuterSetup(o, s, e) != 0) {
        // QTextStream buffers, so it is flushed before erreurs is read for the message.
        e.flush();
        throw EErreur(QStringLiteral("Cabinet vide impossible à créer (") + b.base +
                      QStringLiteral(") : ") + erreurs.trimmed());
    }
}

// Column names go through NomColonneSql for the connection's engine, the part's filter applies as
// in the export, and rows come sorted by key: columns {K, A} of table T with filter F give SELECT
// K, A FROM T WHERE F ORDER BY K, names as mapped.
QString selectPartie(TCConnexion& cnx, const TTableParametres& t, const QStringList& colonnes) {
    QStringList noms;
    for (const QString& c : colonnes)
        noms << NomColonneSql(cnx.famille(), c);
    return QStringLiteral("SELECT ") + noms.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
           t.table + (t.filtre.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.filtre) +
           QStringLiteral(" ORDER BY ") + t.cle;
}

QList<QVariantList> lire(TCConnexion& cnx, const QString& sql, int colonnes) {
    // Forward-only, since rows are read once, in order.
    QSqlQuery q(cnx.base());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw EErreur(QStringLiteral("Lecture impossible : ") + q.lastError().text());
    QList<QVariantList> lignes;
    while (q.next()) {
        QVariantList l;
        // Only the first colonnes values of each row are kept; callers pass the count of the
        // columns their SELECT names.
        for (int i = 0; i < colonnes; ++i)
            l << q.value(i);
        lignes << l;
    }
    return lignes;
}

// The keys of each part's rows.
QHash<QString, QSet<qint64>> cles(TCConnexion& cnx, const TParametresCabinet& fichier) {
    // Only parts present in the file are read; a part with no rows gets no entry, which value() in
    // lignesAjoutees turns into an empty set.
    QHash<QString, QSet<qint64>> r;
    for (const TTableParametres& t : TablesParametres())
        if (fichier.APartie(t.nom))
            for (const QVariantList& l : lire(cnx, selectPartie(cnx, t, {t.cle}), 1))
                r[t.nom].insert(l.at(0).toLongLong());
    return r;
}

// The rows the import added, with the columns it wrote: the fixed ones and those of the file.
QList<TLignesAjoutees> lignesAjoutees(TCConnexion& cnx, const TParametresCabinet& fichier,
                                      const QHash<QString, QSet<qint64>>& avant) {
    QList<TLignesAjoutees> r;
    for (const TTableParametres& t : TablesParametres()) {
        if (!fichier.APartie(t.nom))
            continue;
        // The key comes first so that l.at(0) below, and the rows charger inserts, start with it.
        TLignesAjoutees a{t.table, {t.cle}, {}};
        // Then the part's fixed columns, then each column the file's rows carry that exists in the
        // table, kRang skipped, each once, in order of first appearance: rows with {A, B} and {B,
        // C} add A, B, C.
        for (const auto& [c, v] : t.fixes)
            a.colonnes << c;
        const QStringList existantes = cnx.ColonnesTable(t.table);
        for (const TLigneParametres& l : fichier.Lignes(t.nom))
            for (const QString& c : l.valeurs.keys())
                if (c != kRang && existantes.contains(c) && !a.colonnes.contains(c))
                    a.colonnes << c;
        // A row counts as added when its key was not among the part's keys before the import, so
        // rows already in the empty practice are left out.
        for (const QVariantList& l :
             lire(cnx, selectPartie(cnx, t, a.colonnes), int(a.colonnes.size())))
            if (!avant.value(t.nom).contains(l.at(0).toLongLong()))
                a.lignes << l;
        // A part is kept even when it has no added rows; charger skips it.
        r << a;
    }
    return r;
}

class TMesureImport {
public:
    explicit TMesureImport(const TBaseMesure& source) : m_source(source) {
        // The model and the trial copy the source's settings with only the base changed: files
        // beside the source for Firebird, databases named after it with a suffix for MySQL.
        m_modele = m_essai = source;
        if (source.firebird()) {
            const QString dossier = QFileInfo(source.base).absolutePath();
            m_modele.base = dossier + QStringLiteral("/parametres-modele.fdb");
            m_essai.base = dossier + QStringLiteral("/parametres-essai.fdb");
        } else {
            m_modele.base = source.base + QStringLiteral("_parametres_modele");
            m_essai.base = source.base + QStringLiteral("_parametres_essai");
        }
        m_fichier = m_dossier.filePath(QStringLiteral("parametres.json"));
        {
            const auto cnx = source.connecter();
            // Exported once, with the users; every iteration imports this same file.
            TParametresCabinet::Lire(*cnx, true).EcrireFichier(m_fichier);
        }
        QFile f(m_fichier);
        if (!f.open(QIODevice::ReadOnly))
            throw EErreur(QStringLiteral("Fichier de paramètres illisible."));
        // Kept to compare the trial's re-export byte for byte in verifier and to parse the file in
        // importer.
        m_octets = f.readAll();
        // The model is created once: preparerEssai copies it for Firebird, while MySQL rebuilds
        // the trial each time.
        creerCabinetVide(m_modele);
    }

    // Errors while dropping the trial and the model are swallowed so the destructor does not
    // throw; the source is never touched.
    ~TMesureImport() {
        try {
            supprimer(m_essai);
            supprimer(m_modele);
        } catch (const EErreur&) {
        }
    }

    double importer() {
        // Each import starts from a fresh empty trial, prepared outside the timer.
        preparerEssai();
        const auto cnx = m_essai.connecter();
        THistorique& historique = cnx->Historique();
        // The import is measured with the history kept, so an inactive history ends the measure
        // with its reason.
        if (historique.Verifier() != THistorique::Etat::Actif)
            throw EErreur(historique.RaisonAbsence());
        historique.AuteurSysteme(kCommandeImport);
        const TEcranHistorique ecran(kCommandeImport);
        // The parsed file and the keys before the import are taken before the timer starts; the
        // timed call reads the file again itself.
        const TParametresCabinet fichier = TParametresCabinet::DepuisJson(m_octets, m_fichier);
        const QHash<QString, QSet<qint64>> avant = cles(*cnx, fichier);
        QElapsedTimer chrono;
        chrono.start();
        // Only this call is timed: reading the file plus the import.
        ImporterParametres(*cnx, TParametresCabinet::LireFichier(m_fichier), false, false);
        const double s = secondes(chrono);
        // Only the first import is checked; later ones are not.
        if (!m_verifie)
            verifier(*cnx, fichier, avant);
        return s;
    }

    double charger() {
        // Mesure::Alterner runs the program's side first on its first iteration, so importer has
        // set m_verifie before any charger call.
        if (!m_verifie)
            throw EErreur(QStringLiteral("Le chargement de référence attend le premier import."));
        preparerEssai();
        const auto cnx = m_essai.connecter();
        QElapsedTimer chrono;
        // The timer covers opening the unit, every insert, the per-table vider call and the
        // commit.
        chrono.start();
        TUniteTravail unite(*cnx, QStringLiteral("Mesure : chargement de référence"));
        for (const TLignesAjoutees& a : m_ajoutees) {
            if (a.lignes.isEmpty())
                continue;
            TInsertion insertion(*cnx, a.table, a.colonnes);
            for (const QVariantList& l : a.lignes)
                insertion.inserer(l);
            insertion.vider();
        }
        unite.valider();
        return secondes(chrono);
    }

private:
    // The practice imported into gives back the file byte for byte; its new rows are what the
    // reference loads.
    void verifier(TCConnexion& cnx, const TParametresCabinet& fichier,
                  const QHash<QString, QSet<qint64>>& avant) {
        // The trial's own export must equal the exported bytes exactly, or the measure stops with
        // an error.
        if (TParametresCabinet::Lire(cnx, true).VersJson() != m_octets)
            throw EErreur(QStringLiteral("Le cabinet importé ne redonne pas le fichier exporté."));
        m_ajoutees = lignesAjoutees(cnx, fichier, avant);
        m_verifie = true;
    }

    // A Firebird file copied from the empty practice (it belongs to the owner of the model, the
    // server's user), a MySQL database made again.
    void preparerEssai() {
        if (!m_source.firebird()) {
            creerCabinetVide(m_essai);
            return;
        }
        // Any previous trial file is removed first, since QFile::copy does not overwrite an
        // existing file.
        QFile::remove(m_essai.base);
        if (!QFile::copy(m_modele.base, m_essai.base))
            throw EErreur(QStringLiteral("Copie du cabinet vide impossible vers ") + m_essai.base);
        // Ownership is passed on only when running as root and the model's owner could be read;
        // otherwise the copy keeps the current user as its owner.
        struct stat proprietaire {};
        if (::stat(QFile::encodeName(m_modele.base).constData(), &proprietaire) == 0 &&
            ::geteuid() == 0 &&
            ::chown(QFile::encodeName(m_essai.base).constData(), proprietaire.st_uid,
                    proprietaire.st_gid) != 0)
            throw EErreur(QStringLiteral("Le cabinet copié ne peut pas être rendu au serveur."));
    }

    // Firebird trial and model are files to delete; MySQL ones are dropped through Schema.
    static void supprimer(const TBaseMesure& b) {
        if (b.firebird())
            QFile::remove(b.base);
        else
            Schema::SupprimerBaseMySQL(b.hote, b.port, b.utilisateur, b.motDePasse, b.base);
    }

    // m_source is only read; m_modele and m_essai share its connection settings.
    TBaseMesure m_source, m_modele, m_essai;
    QTemporaryDir m_dossier;
    QString m_fichier;
    QByteArray m_octets;
    // Set by the first successful importer; charger refuses to run before it.
    bool m_verifie = false;
    QList<TLignesAjoutees> m_ajoutees;
};

void mesurerImport(benchmark::State& state, const TBaseMesure& base) {
    try {
        // The constructor's export and model creation run here, before the benchmark loop, and
        // their errors are skipped like the loop's.
        TMesureImport mesure(base);
        Mesure::Alterner(
            state, [&] { return mesure.importer(); }, [&] { return mesure.charger(); },
            Mesure::Statistique::Mediane);
    } catch (const EErreur& e) {
        state.SkipWithError(e.message().toUtf8().constData());
    }
}

void enregistrer(const QString& mesure, const TBaseMesure& base, int iterations,
                 std::function<void(benchmark::State&)> travail) {
    // Manual time: Alterner reports each iteration's time itself, and the iteration count is fixed
    // rather than chosen by the library.
    benchmark::RegisterBenchmark(Mesure::Nom(mesure, base).toStdString().c_str(),
                                 [travail](benchmark::State& s) { travail(s); })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

namespace MesuresParametres {

void Enregistrer(const TBaseMesure& base) {
    enregistrer(Mesure::ExportParametres, base, 7,
                [base](auto& s) { mesurerExport(s, base, false); });
    enregistrer(Mesure::ExportParametresUtilisateurs, base, 7,
                [base](auto& s) { mesurerExport(s, base, true); });
    enregistrer(Mesure::ImportParametres, base, 5, [base](auto& s) { mesurerImport(s, base); });
}

} // namespace MesuresParametres
