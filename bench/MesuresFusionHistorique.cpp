/*
 * Times patient merges on one base with the history active against the same merges with the
 * history suspended. paires picks fixed pairs of neighbouring patient codes. fusionner merges each
 * pair in its own transaction, times only the merge and always rolls back, so every iteration of
 * either side merges the same pairs on an unchanged table. Alterner compares the two sides by
 * their median.
 */
#include "MesuresFusionHistorique.h"

#include "Rapport.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "patients/CFusion.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <optional>

namespace {

// Pairs of neighbouring records spread over the whole table.
QList<QPair<int, int>> paires(TCConnexion& cnx, int nombre) {
    QList<int> codes;
    std::unique_ptr<TCRecordSet> rs;
    if (cnx.OpenRecordSet(QStringLiteral("SELECT code_patient FROM GLB_PATIENT ORDER BY 1"), rs))
        for (; !rs->Eof(); rs->Next())
            codes << rs->AsInteger(QStringLiteral("code_patient"));
    if (codes.size() < 2)
        throw EErreur(QStringLiteral("La base de mesure n'a pas deux patients."));
    QList<QPair<int, int>> r;
    for (int i = 0; i < nombre; ++i) {
        // k = (size-2)*(i+1)/(nombre+1) stays between 0 and size-2, so k+1 is always in range. For
        // example, 102 codes and 5 pairs give k = 16, 33, 50, 66 and 83. With only two codes,
        // every pair is the same.
        const int k =
            static_cast<int>((static_cast<qint64>(codes.size() - 2) * (i + 1)) / (nombre + 1));
        r << qMakePair(codes[k], codes[k + 1]);
    }
    return r;
}

// Seconds of the merges of every pair, each in a unit rolled back.
double fusionner(TCConnexion& cnx, const QList<QPair<int, int>>& liste, bool avecHistorique) {
    // The suspension is created only for the side without history and lasts until the function
    // returns.
    std::optional<THistorique::Suspension> suspension;
    if (!avecHistorique)
        suspension.emplace(cnx.Historique());
    double secondes = 0;
    for (const auto& [source, destination] : liste) {
        const int ticket = cnx.StartTransaction(QStringLiteral("Mesure de la fusion"));
        QElapsedTimer chrono;
        chrono.start();
        try {
            TCFusion(cnx).Fusionner(source, destination);
        } catch (...) {
            cnx.Rollback(ticket);
            throw;
        }
        // Only the merge itself is summed; the rollback that undoes it runs after the timer is
        // read.
        secondes += chrono.nsecsElapsed() / 1e9;
        cnx.Rollback(ticket);
    }
    return secondes;
}

void fusion(benchmark::State& state, const TBaseMesure& base) {
    try {
        std::unique_ptr<TCConnexion> cnx = base.connecter();
        // Without an active history the two sides would not differ, so the benchmark is skipped
        // with the history's own reason.
        if (cnx->Historique().Verifier() != THistorique::Etat::Actif)
            throw EErreur(cnx->Historique().RaisonAbsence());
        cnx->Historique().Auteur() = {0, QStringLiteral("système"), QStringLiteral("MESURE"),
                                      QStringLiteral("tavadmin-bench")};
        const QList<QPair<int, int>> liste = paires(*cnx, 5);
        Mesure::Alterner(
            state, [&] { return fusionner(*cnx, liste, true); },
            [&] { return fusionner(*cnx, liste, false); }, Mesure::Statistique::Mediane);
    } catch (const EErreur& e) {
        state.SkipWithError(e.message().toUtf8().constData());
    }
}

} // namespace

namespace MesuresFusionHistorique {

void Enregistrer(const TBaseMesure& base) {
    benchmark::RegisterBenchmark(Mesure::Nom(Mesure::FusionHistorique, base).toStdString().c_str(),
                                 [base](benchmark::State& s) { fusion(s, base); })
        ->UseManualTime()
        ->Iterations(9)
        ->Unit(benchmark::kMillisecond);
}

} // namespace MesuresFusionHistorique
