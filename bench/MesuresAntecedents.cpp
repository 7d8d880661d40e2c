/*
 * Registers two benchmarks on history items: the merge of two items against hand-written
 * statements on the same rows, and the opening of the history classes page. The merge measure adds
 * two library items above the largest code, then before each timed side deletes and rewrites their
 * patients' rows in one transaction, times only the merge, and checks the resulting counts against
 * ones computed from GLB_PATIENT. Mesure::Alterner runs the two sides, and the rows and items are
 * removed at the end even after a failure. The page measure hands its work to
 * MesuresPages::Mesurer, emptying the library cache before each opening.
 */
#include "MesuresAntecedents.h"

#include "MesuresPages.h"
#include "Rapport.h"

#include "clinical/CAntecedent.h"
#include "clinical/OptAntecedent.h"
#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "settings/COption.h"
#include "ui/OptGenericForm.h"
#include "users/CMedecin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>

#include <functional>

namespace {

struct TFixture {
    int conserve = 0, obsolete = 0;
    // Every generated key is one of these plus 2 * code_patient plus 0 or 1.
    qint64 clePatient = 0, cleCommentaire = 0; // first keys of the fixture's rows
    // Row counts the merge must leave on the kept item, computed before any row is written.
    qint64 attenduConserve = 0, attenduCommentaires = 0;
};

// Reads column "n" of the first row, so every query given here aliases its result as n.
qint64 valeur(TCConnexion& cnx, const QString& sql) {
    std::unique_ptr<TCRecordSet> rs;
    if (!cnx.OpenRecordSet(sql, rs))
        throw EErreur(QStringLiteral("Lecture refusée : ") + sql);
    return rs->Valeur(QStringLiteral("n")).toLongLong();
}

QString n(qint64 v) {
    return QString::number(v);
}

// Two items of the library used by no patient yet, named for the measure.
TFixture preparer(TCConnexion& cnx) {
    TFixture f;
    const qint64 max = valeur(cnx, QStringLiteral("SELECT MAX(code_antecedent) as n FROM "
                                                  "ANT_ANTECEDENT"));
    // Codes above the current maximum cannot collide with existing items.
    f.conserve = int(max + 1);
    f.obsolete = int(max + 2);
    for (int code : {f.conserve, f.obsolete})
        cnx.Execute(QStringLiteral("INSERT INTO ANT_ANTECEDENT (code_antecedent, libelle) VALUES "
                                   "(:c, :l)"),
                    true,
                    {{QStringLiteral(":c"), code},
                     {QStringLiteral(":l"), QStringLiteral("Mesure de fusion %1").arg(code)}});
    f.clePatient = valeur(cnx, QStringLiteral("SELECT MAX(code_antecedent_patient) as n FROM "
                                              "ANT_ANTECEDENT_PATIENT")) +
                   1;
    f.cleCommentaire = valeur(cnx, QStringLiteral("SELECT MAX(code_commentaire_patient) as n "
                                                  "FROM ANT_COMMENTAIRE_PATIENT")) +
                       1;
    const auto patients = [&cnx](const QString& condition) {
        return valeur(cnx,
                      QStringLiteral("SELECT COUNT(*) as n FROM GLB_PATIENT WHERE ") + condition);
    };
    // Patients 1 to 15 give 7: codes 3, 5, 6, 9, 10, 12 and 15; patient 15 holds both items and
    // keeps only the kept one.
    f.attenduConserve = patients(QStringLiteral("MOD(code_patient, 3) = 0 OR "
                                                "MOD(code_patient, 5) = 0"));
    // The two sets are added, not merged: a patient such as 30 holds one comment on each item, and
    // both end on the kept item.
    f.attenduCommentaires = patients(QStringLiteral("MOD(code_patient, 10) = 0")) +
                            patients(QStringLiteral("MOD(code_patient, 6) = 0"));
    return f;
}

// The patients' rows of the two items, written set-based in one unit.
void ecrireFixture(TCConnexion& cnx, const TFixture& f) {
    // With premiere 1000, patient 15's kept row gets key 1030 and its obsolete row 1031: 2 *
    // code_patient is even, so offsets 0 and 1 never collide within one table.
    const auto inserer = [&cnx](const QString& table, const QString& cle, qint64 premiere,
                                int decalage, int antecedent, int modulo) {
        cnx.Execute(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + cle +
                        QStringLiteral(", code_antecedent, code_patient) SELECT ") + n(premiere) +
                        QStringLiteral(" + 2 * code_patient + ") + n(decalage) +
                        QStringLiteral(", ") + n(antecedent) +
                        QStringLiteral(", code_patient FROM GLB_PATIENT WHERE MOD(code_patient, ") +
                        n(modulo) + QStringLiteral(") = 0"),
                    false);
    };
    // Any failed insert rolls back all four before the error goes on.
    const int ticket = cnx.StartTransaction(QStringLiteral("Fixture de la fusion"));
    try {
        const QString patient = QStringLiteral("ANT_ANTECEDENT_PATIENT");
        const QString commentaire = QStringLiteral("ANT_COMMENTAIRE_PATIENT");
        inserer(patient, QStringLiteral("code_antecedent_patient"), f.clePatient, 0, f.conserve, 3);
        inserer(patient, QStringLiteral("code_antecedent_patient"), f.clePatient, 1, f.obsolete, 5);
        inserer(commentaire, QStringLiteral("code_commentaire_patient"), f.cleCommentaire, 0,
                f.obsolete, 10);
        inserer(commentaire, QStringLiteral("code_commentaire_patient"), f.cleCommentaire, 1,
                f.conserve, 6);
    } catch (...) {
        cnx.Rollback(ticket);
        throw;
    }
    cnx.Commit(ticket);
}

// Only the patients' rows go; the two library items stay for the next side and are deleted once at
// the end.
void effacerFixture(TCConnexion& cnx, const TFixture& f) {
    const TParametres p = {{QStringLiteral(":k"), f.conserve}, {QStringLiteral(":o"), f.obsolete}};
    cnx.Execute(QStringLiteral("DELETE FROM ANT_ANTECEDENT_PATIENT WHERE code_antecedent IN (:k, "
                               ":o)"),
                true, p);
    cnx.Execute(QStringLiteral("DELETE FROM ANT_COMMENTAIRE_PATIENT WHERE code_antecedent IN (:k, "
                               ":o)"),
                true, p);
}

// Every patient has the kept item once, none the obsolete one, and every comment follows.
void verifier(TCConnexion& cnx, const TFixture& f) {
    const auto compter = [&cnx](const QString& table, int code) {
        return valeur(cnx, QStringLiteral("SELECT COUNT(*) as n FROM ") + table +
                               QStringLiteral(" WHERE code_antecedent = ") + n(code));
    };
    const QString patient = QStringLiteral("ANT_ANTECEDENT_PATIENT");
    const QString commentaire = QStringLiteral("ANT_COMMENTAIRE_PATIENT");
    // All four counts must match, or the side's figure is rejected by raising.
    if (compter(patient, f.conserve) != f.attenduConserve || compter(patient, f.obsolete) != 0 ||
        compter(commentaire, f.conserve) != f.attenduCommentaires ||
        compter(commentaire, f.obsolete) != 0)
        throw EErreur(QStringLiteral("La fusion n'a pas écrit les lignes attendues."));
}

void fusionTavAdmin(TCConnexion& cnx, const TFixture& f) {
    TCAntecedents(cnx).Fusionner(f.conserve, f.obsolete);
}

// The merge's work written by hand, set-based, as each engine runs it best, in one transaction:
// the check that both items exist, the obsolete entries of the patients who have both deleted
// (on Firebird through the patient index alone, named since this practice's schema is known;
// on MySQL through a self-join), then every comment and every remaining entry moved.
QList<std::pair<QString, QVariantList>> requetesReference(bool firebird, const TFixture& f) {
    // On Firebird the first parameter is the obsolete code and the second the kept one; the MySQL
    // join takes them the other way round, hence the swapped lists below.
    const QString doubles =
        firebird ? QStringLiteral("DELETE FROM ANT_ANTECEDENT_PATIENT t WHERE t.code_antecedent = "
                                  "? AND EXISTS ( SELECT 1 FROM ANT_ANTECEDENT_PATIENT d WHERE "
                                  "d.code_patient = t.code_patient AND d.code_antecedent = ? "
                                  "PLAN (D INDEX (IX_AAP_PATIENT)) )")
                 : QStringLiteral("DELETE t FROM ANT_ANTECEDENT_PATIENT t JOIN "
                                  "ANT_ANTECEDENT_PATIENT d ON d.code_patient = t.code_patient "
                                  "AND d.code_antecedent = ? WHERE t.code_antecedent = ?");
    return {
        {QStringLiteral("SELECT count( code_antecedent ) as combien FROM ANT_ANTECEDENT WHERE "
                        "code_antecedent IN ( ?, ? )"),
         {f.conserve, f.obsolete}},
        {doubles,
         firebird ? QVariantList{f.obsolete, f.conserve} : QVariantList{f.conserve, f.obsolete}},
        {QStringLiteral("UPDATE ANT_COMMENTAIRE_PATIENT SET code_antecedent = ? WHERE "
                        "code_antecedent = ?"),
         {f.conserve, f.obsolete}},
        {QStringLiteral("UPDATE ANT_ANTECEDENT_PATIENT SET code_antecedent = ? WHERE "
                        "code_antecedent = ?"),
         {f.conserve, f.obsolete}},
    };
}

void fusionReference(TCConnexion& cnx, const TFixture& f) {
    // The statements go to QSqlDatabase directly, outside TCConnexion, with their own transaction.
    QSqlDatabase& db = cnx.base();
    if (!db.transaction())
        throw EErreur(QStringLiteral("Transaction refusée : ") + db.lastError().text());
    const auto requetes = requetesReference(cnx.famille() == TCConnexion::Famille::Firebird, f);
    for (const auto& [sql, valeurs] : requetes) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw EErreur(QStringLiteral("Préparation refusée : ") + q.lastError().text());
        for (int i = 0; i < valeurs.size(); ++i)
            q.bindValue(i, valeurs[i]);
        if (!q.exec()) {
            const QString erreur = q.lastError().text();
            db.rollback();
            throw EErreur(QStringLiteral("Requête refusée : ") + erreur);
        }
        // Drains the check's rows so the count is read, as the program's own check reads it.
        while (q.isSelect() && q.next()) {
        }
    }
    if (!db.commit())
        throw EErreur(QStringLiteral("Validation refusée : ") + db.lastError().text());
}

double secondes(const std::function<void()>& travail) {
    QElapsedTimer chrono;
    chrono.start();
    travail();
    return chrono.nsecsElapsed() / 1e9;
}

void fusion(benchmark::State& state, const TBaseMesure& base) {
    std::unique_ptr<TCConnexion> cnx;
    TFixture f;
    try {
        cnx = base.connecter();
        TCAntecedents::DureeAffichageFin = 0;
        f = preparer(*cnx);
        // Deleting and rewriting the rows before each side gives both the same starting data; that
        // and the check are untimed, only the work passed in is timed.
        const auto cote = [&](const std::function<void()>& travail) {
            effacerFixture(*cnx, f);
            ecrireFixture(*cnx, f);
            const double s = secondes(travail);
            verifier(*cnx, f);
            return s;
        };
        Mesure::Alterner(
            state, [&] { return cote([&] { fusionTavAdmin(*cnx, f); }); },
            [&] { return cote([&] { fusionReference(*cnx, f); }); });
    } catch (const EErreur& e) {
        // Any error, from connection, fixture, merge or check, skips the benchmark with its
        // message.
        state.SkipWithError(e.message().toUtf8().constData());
    }
    // Runs after success or failure once preparer has chosen the codes; errors here are swallowed
    // so they do not replace the one already reported.
    if (cnx && f.conserve > 0) {
        try {
            effacerFixture(*cnx, f);
            cnx->Execute(QStringLiteral("DELETE FROM ANT_ANTECEDENT WHERE code_antecedent IN "
                                        "(:k, :o)"),
                         true,
                         {{QStringLiteral(":k"), f.conserve}, {QStringLiteral(":o"), f.obsolete}});
        } catch (const EErreur&) {
        }
    }
}

// The page as the user opens it after logging in: the library read again each time.
void page(benchmark::State& state, const TBaseMesure& base) {
    MesuresPages::Mesurer(
        state, base,
        [](TContexte& contexte, QWidget* proprietaire) -> TfOptGenericForm* {
            // Emptying the cached library makes each opening read it from the database again.
            contexte.Antecedents().Vider();
            return new TfOptAntecedent(contexte, proprietaire);
        },
        MesuresPages::OuvrirSession);
}

} // namespace

namespace MesuresAntecedents {

void Enregistrer(const TBaseMesure& base) {
    // Four iterations, each timed manually by Alterner, under the name Mesure::Nom gives for this
    // database.
    benchmark::RegisterBenchmark(Mesure::Nom(Mesure::FusionAntecedents, base).toStdString().c_str(),
                                 [base](benchmark::State& s) { fusion(s, base); })
        ->UseManualTime()
        ->Iterations(4)
        ->Unit(benchmark::kMillisecond);
}

void EnregistrerPage(const TBaseMesure& base) {
    // The database id ends the name, so each backend gets its own entry.
    const QString nom = Mesure::Page + QStringLiteral("/TfOptAntecedent (utilisateur connecté, ") +
                        base.id + QLatin1Char(')');
    benchmark::RegisterBenchmark(nom.toStdString().c_str(),
                                 [base](benchmark::State& s) { page(s, base); })
        ->UseManualTime()
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
}

} // namespace MesuresAntecedents
