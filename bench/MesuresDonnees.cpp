/*
 * Registers four benchmarks that time the program's data layer against hand-written QSqlQuery
 * baselines on one base: inserts and updates of rows in OPT_PARAM_MEDECIN, the load of the user
 * list and the load of every town. Each benchmark opens its own connection and hands alterner a
 * program side, a reference side and a follow-up step. alterner times each side with QElapsedTimer
 * and runs the follow-up after it, off the clock; the insert and update measures use that step to
 * check, and for inserts to delete, the rows just written. Committed rows all carry kCodeMesure,
 * and supprimerLignes clears them before a measure and between insert units. Any EErreur ends the
 * benchmark through SkipWithError, so a failing measure does not stop the other measures.
 */
#include "MesuresDonnees.h"

#include "Rapport.h"

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "references/CReferences.h"
#include "references/CVille.h"
#include "users/CMedecin.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace {

// Rows written by the measures carry this code_medecin, which no user has, so that they never
// mix with the practice's options and are easy to remove.
constexpr int kCodeMesure = -7;

using TCote = std::function<void()>;

// Wall time of one call, converted from the timer's nanoseconds to seconds.
double secondes(const TCote& cote) {
    QElapsedTimer chrono;
    chrono.start();
    cote();
    return chrono.nsecsElapsed() / 1e9;
}

// One iteration: both sides alternated (Mesure::Alterner); apres runs after each side, outside
// the clock.
void alterner(benchmark::State& state, const TCote& tavadmin, const TCote& reference,
              const TCote& apres) {
    // Each side is wrapped so that apres runs right after it but after the elapsed time has
    // already been taken; Alterner only ever sees the timed seconds.
    const auto cote = [&apres](const TCote& travail) {
        const double s = secondes(travail);
        apres();
        return s;
    };
    Mesure::Alterner(
        state, [&] { return cote(tavadmin); }, [&] { return cote(reference); });
}

// Turns an error message into the benchmark's skip reason, so the library reports the text instead
// of a time.
void echec(benchmark::State& state, const QString& message) {
    state.SkipWithError(message.toUtf8().constData());
}

// Raises the statement's driver error text as an EErreur, which the benchmark functions catch and
// report.
[[noreturn]] void refuse(const QSqlQuery& q, const QString& quoi) {
    throw EErreur(quoi + QStringLiteral(" : ") + q.lastError().text());
}

// Pads the index to five digits, so 42 gives MESURE_00042 and the mnemonics stay distinct and sort
// by index up to 99999.
QString mnemonique(int i) {
    return QStringLiteral("MESURE_%1").arg(i, 5, 10, QLatin1Char('0'));
}

// Round 0 is the inserted text. Each update round gives a different string, so every round really
// rewrites the column.
QString texte(int i, int tour) {
    return tour == 0 ? QStringLiteral("Réglage de mesure n° %1").arg(i)
                     : QStringLiteral("Réglage modifié au tour %1, n° %2").arg(tour).arg(i);
}

void supprimerLignes(TCConnexion& cnx) {
    cnx.Execute(QStringLiteral("DELETE FROM OPT_PARAM_MEDECIN WHERE code_medecin = :code"), true,
                {{QStringLiteral("code"), kCodeMesure}});
}

// Reads column "n" of the first row. A statement that cannot be opened counts as 0 rather than
// raising.
qint64 compter(TCConnexion& cnx, const QString& sql, const TParametres& p = {}) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(sql, rs, 0, p))
        return 0;
    return rs->Valeur(QStringLiteral("n")).toLongLong();
}

// Checks that a unit really wrote what it was asked to: n rows whose valeur_num add up to that
// of tour (0: inserted, then one per round of updates).
void verifierLignes(TCConnexion& cnx, int n, int tour) {
    const TParametres p = {{QStringLiteral("code"), kCodeMesure}};
    // Row i is inserted with valeur_num i, so the rows sum to n(n-1)/2. Round t writes i + t into
    // each row and adds n*t. For example, n = 4 and tour = 2 give 6 + 8 = 14. The sum is computed
    // in qint64 so that large n does not overflow int.
    const qint64 somme = qint64(n) * (n - 1) / 2 + qint64(n) * tour;
    // Both the count and the sum must match, so a missing, extra or stale row raises from inside
    // the follow-up step.
    if (compter(cnx,
                QStringLiteral("SELECT COUNT(*) as n FROM OPT_PARAM_MEDECIN WHERE code_medecin = "
                               ":code"),
                p) != n ||
        compter(cnx,
                QStringLiteral("SELECT SUM(valeur_num) as n FROM OPT_PARAM_MEDECIN WHERE "
                               "code_medecin = :code"),
                p) != somme)
        throw EErreur(QStringLiteral("Les lignes écrites ne sont pas celles attendues."));
}

// Keys of the measure rows in ascending order. If the statement cannot be opened, the list is
// empty and the updates then touch no row.
QList<int> clesLignes(TCConnexion& cnx) {
    QList<int> cles;
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(QStringLiteral("SELECT code_param_medecin FROM OPT_PARAM_MEDECIN "
                                          "WHERE code_medecin = :code ORDER BY code_param_medecin"),
                           rs, 0, {{QStringLiteral("code"), kCodeMesure}}))
        return cles;
    for (; !rs->Eof(); rs->Next())
        cles.append(rs->AsInteger(QStringLiteral("code_param_medecin")));
    return cles;
}

// --- Inserts --------------------------------------------------------------------------------

void insererTavAdmin(TCConnexion& cnx, int n) {
    // The program's own unit: all n inserts share one ticket, which is rolled back on any
    // exception and committed only after the last row.
    const int ticket = cnx.StartTransaction(QStringLiteral("Mesure des insertions"));
    try {
        TCTOpt_Param_Medecin table(cnx);
        for (int i = 0; i < n; ++i) {
            // Each row starts from a fresh record. Insert must succeed and yield a positive key,
            // otherwise the whole unit is abandoned.
            table.NewRecord();
            table.FieldByName(QStringLiteral("mnemonique")).SetAsString(mnemonique(i));
            table.FieldByName(QStringLiteral("code_medecin")).SetAsInteger(kCodeMesure);
            table.FieldByName(QStringLiteral("valeur_num")).SetAsInteger(i);
            table.FieldByName(QStringLiteral("valeur_chaine")).SetAsString(texte(i, 0));
            if (!table.Insert(true) || table.Cle().AsInteger() <= 0)
                throw EErreur(QStringLiteral("Insertion refusée (ligne ") + QString::number(i) +
                              QStringLiteral(")."));
        }
    } catch (...) {
        cnx.Rollback(ticket);
        throw;
    }
    cnx.Commit(ticket);
}

// The same rows with the statement the program sends, prepared once, and the same key fetch.
void insererReference(TCConnexion& cnx, int n) {
    // Baseline: a plain QSqlDatabase transaction, with one prepared statement reused for all n
    // rows.
    QSqlDatabase& db = cnx.base();
    // On Firebird the key comes from the generator and is read back through RETURNING. Other
    // families bind a null int for the key column and read lastInsertId instead.
    const bool firebird = cnx.famille() == TCConnexion::Famille::Firebird;
    db.transaction();
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString colonnes = QStringLiteral(
            "INSERT INTO OPT_PARAM_MEDECIN( code_param_medecin, mnemonique, code_medecin, "
            "valeur_num, valeur_chaine ) VALUES ( ");
        if (!q.prepare(firebird ? colonnes + QStringLiteral("GEN_ID( GOPT_PARAM_MEDECIN, 1 ), ?, "
                                                            "?, ?, ? ) RETURNING "
                                                            "code_param_medecin")
                                : colonnes + QStringLiteral("?, ?, ?, ?, ? ) ")))
            refuse(q, QStringLiteral("Préparation refusée"));
        for (int i = 0; i < n; ++i) {
            int p = 0;
            // The null key is bound first only when the key is a placeholder. p keeps the bind
            // positions in step with whichever statement was prepared.
            if (!firebird)
                q.bindValue(p++, QVariant(QMetaType::fromType<int>()));
            q.bindValue(p++, mnemonique(i));
            q.bindValue(p++, kCodeMesure);
            q.bindValue(p++, i);
            q.bindValue(p++, texte(i, 0));
            if (!q.exec())
                refuse(q, QStringLiteral("Insertion refusée"));
            // A key of 0 stands for "none came back": no RETURNING row on Firebird, or not exactly
            // one affected row elsewhere. Either way the unit is refused.
            const int cle = firebird ? (q.next() ? q.value(0).toInt() : 0)
                                     : (q.numRowsAffected() == 1 ? q.lastInsertId().toInt() : 0);
            if (cle <= 0)
                refuse(q, QStringLiteral("Clé absente"));
        }
    }
    // The query lives in the inner block, so it is destroyed before the commit.
    if (!db.commit())
        throw EErreur(QStringLiteral("Validation refusée : ") + db.lastError().text());
}

// Leftovers are cleared first. After each side, the follow-up checks the n rows as round 0 and
// deletes them, so both sides always insert into an empty set.
void insertions(benchmark::State& state, const TBaseMesure& base, int n) {
    try {
        auto cnx = base.connecter();
        supprimerLignes(*cnx);
        alterner(
            state, [&] { insererTavAdmin(*cnx, n); }, [&] { insererReference(*cnx, n); },
            [&] {
                verifierLignes(*cnx, n, 0);
                supprimerLignes(*cnx);
            });
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

// --- Updates --------------------------------------------------------------------------------

void mettreAJourTavAdmin(TCConnexion& cnx, const QList<int>& cles, int tour) {
    const int ticket = cnx.StartTransaction(QStringLiteral("Mesure des mises à jour"));
    try {
        TCTOpt_Param_Medecin table(cnx);
        for (int i = 0; i < cles.size(); ++i) {
            // Each row starts from ResetValues(false); only the key and the two columns named in
            // Update are then set.
            table.ResetValues(false);
            table.Cle().SetAsInteger(cles[i]);
            table.FieldByName(QStringLiteral("valeur_num")).SetAsInteger(i + tour);
            table.FieldByName(QStringLiteral("valeur_chaine")).SetAsString(texte(i, tour));
            if (!table.Update(QStringLiteral("valeur_num, valeur_chaine"), true))
                throw EErreur(QStringLiteral("Mise à jour refusée (clé ") +
                              QString::number(cles[i]) + QStringLiteral(")."));
        }
    } catch (...) {
        cnx.Rollback(ticket);
        throw;
    }
    cnx.Commit(ticket);
}

void mettreAJourReference(TCConnexion& cnx, const QList<int>& cles, int tour) {
    QSqlDatabase& db = cnx.base();
    db.transaction();
    {
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("UPDATE OPT_PARAM_MEDECIN SET  valeur_num = ?, "
                                      "valeur_chaine = ? WHERE code_param_medecin = ?")))
            refuse(q, QStringLiteral("Préparation refusée"));
        for (int i = 0; i < cles.size(); ++i) {
            q.bindValue(0, i + tour);
            q.bindValue(1, texte(i, tour));
            q.bindValue(2, cles[i]);
            if (!q.exec())
                refuse(q, QStringLiteral("Mise à jour refusée"));
            // Besides 1, 0 affected rows is also accepted here. Whether the row really changed is
            // caught afterwards by the sum in verifierLignes.
            const int lignes = q.numRowsAffected();
            if (lignes != 0 && lignes != 1)
                refuse(q, QStringLiteral("Nombre de lignes inattendu"));
        }
    }
    if (!db.commit())
        throw EErreur(QStringLiteral("Validation refusée : ") + db.lastError().text());
}

// The rows are inserted once with the baseline and their keys read. Every side then rewrites all
// rows with the next round number. Both sides share tour and increment it before writing, so the
// follow-up checks the round just written. For example, after three sides every row must hold i +
// 3. The rows are removed only once all iterations are done.
void misesAJour(benchmark::State& state, const TBaseMesure& base, int n) {
    try {
        auto cnx = base.connecter();
        supprimerLignes(*cnx);
        insererReference(*cnx, n);
        const QList<int> cles = clesLignes(*cnx);
        int tour = 0;
        alterner(
            state, [&] { mettreAJourTavAdmin(*cnx, cles, ++tour); },
            [&] { mettreAJourReference(*cnx, cles, ++tour); },
            [&] { verifierLignes(*cnx, n, tour); });
        supprimerLignes(*cnx);
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

// --- Loads ----------------------------------------------------------------------------------

// Every value of every row of the statement, in a plain loop.
int lireTout(TCConnexion& cnx, const QString& sql) {
    // Forward-only, so the driver need not keep rows for scrolling back. Mesure::LireLignes reads
    // every value, and the row count is returned.
    QSqlQuery q(cnx.base());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        refuse(q, QStringLiteral("Lecture refusée"));
    return int(Mesure::LireLignes(q).size());
}

// The program's TCMedecins list is measured against SELECT * on GLB_MEDECIN in the same order.
// NbGroupes runs once here, outside both timed sides.
void utilisateurs(benchmark::State& state, const TBaseMesure& base) {
    try {
        auto cnx = base.connecter();
        TCReferences references(*cnx);
        references.NbGroupes();
        int nProgramme = 0, nReference = 0;
        alterner(
            state,
            [&] {
                TCMedecins medecins(*cnx, &references);
                medecins.Charger(QStringLiteral("nom, prenom"));
                nProgramme = medecins.Count();
            },
            [&] {
                nReference = lireTout(
                    *cnx, QStringLiteral("SELECT * FROM GLB_MEDECIN ORDER BY nom, prenom"));
            },
            [] {});
        // Only the counts of the last iteration are compared; a difference skips the benchmark.
        if (nProgramme != nReference)
            throw EErreur(QStringLiteral("Nombres d'utilisateurs différents."));
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

// Every town, read by the program's town list (TCVilles, no criterion and no row limit) and by
// the same SELECT in a plain loop.
struct TVille {
    int code = 0;
    QString codePostal, ville;
};

// This is the statement the reference side runs. Each row is copied into a TVille, so the baseline
// builds one object per row rather than only stepping through rows.
const QString kSelectVilles = QStringLiteral(
    "SELECT code_ville, code_postal, ville FROM REF_VILLE ORDER BY ville, code_postal");

int lireVillesTavAdmin(TCConnexion& cnx) {
    TCVilles villes(cnx);
    // A refused search raises EErreur; the result is the number of towns the list holds.
    if (!villes.ChercherComme(QString(), QString(), false, 0))
        throw EErreur(QStringLiteral("Lecture des villes refusée."));
    return villes.Count();
}

int lireVillesReference(TCConnexion& cnx) {
    std::vector<TVille> villes;
    QSqlQuery q(cnx.base());
    q.setForwardOnly(true);
    if (!q.exec(kSelectVilles))
        refuse(q, QStringLiteral("Lecture refusée"));
    while (q.next())
        villes.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return int(villes.size());
}

void villes(benchmark::State& state, const TBaseMesure& base) {
    try {
        auto cnx = base.connecter();
        int nProgramme = 0, nReference = 0;
        alterner(
            state, [&] { nProgramme = lireVillesTavAdmin(*cnx); },
            [&] { nReference = lireVillesReference(*cnx); }, [] {});
        // Zero is rejected as well, so an empty REF_VILLE cannot pass as two equal counts.
        if (nProgramme != nReference || nProgramme == 0)
            throw EErreur(QStringLiteral("Nombres de villes différents ou nuls."));
    } catch (const EErreur& e) {
        echec(state, e.message());
    }
}

// The benchmark uses manual time, so the reported times are the seconds the measure supplies, not
// the library's own clock. The iteration count is fixed and results are shown in milliseconds.
void enregistrer(const QString& nom, std::function<void(benchmark::State&)> mesure,
                 int iterations) {
    benchmark::RegisterBenchmark(nom.toStdString().c_str(),
                                 [mesure](benchmark::State& s) { mesure(s); })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

namespace MesuresDonnees {

// Connecting raises if the base is unusable. Measure rows left by an earlier run are removed, then
// the patient count is returned.
qint64 Examiner(const TBaseMesure& base) {
    auto cnx = base.connecter();
    supprimerLignes(*cnx);
    return compter(*cnx, QStringLiteral("SELECT COUNT(*) as n FROM GLB_PATIENT"));
}

qint64 CompterUtilisateurs(const TBaseMesure& base) {
    auto cnx = base.connecter();
    return compter(*cnx, QStringLiteral("SELECT COUNT(*) as n FROM GLB_MEDECIN"));
}

// b and n are copied into each lambda, so the registered benchmarks stay valid after this returns.
// Inserts and updates run 4 iterations, users 20 and towns 10.
void Enregistrer(const TBaseMesure& b, int n) {
    using namespace Mesure;
    enregistrer(
        Nom(Insertions, b), [b, n](auto& s) { insertions(s, b, n); }, 4);
    enregistrer(
        Nom(MisesAJour, b), [b, n](auto& s) { misesAJour(s, b, n); }, 4);
    enregistrer(
        Nom(Utilisateurs, b), [b](auto& s) { utilisateurs(s, b); }, 20);
    enregistrer(
        Nom(Villes, b), [b](auto& s) { villes(s, b); }, 10);
}

} // namespace MesuresDonnees
