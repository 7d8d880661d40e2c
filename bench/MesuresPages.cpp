/*
 * Times the opening of pages. Each benchmark connects, builds a context and lets preparer open a
 * session. Every iteration then builds the page through its factory under a shown parent,
 * processes events and grabs the page so it is painted, timing all of this. Each iteration then
 * deletes the page and checks that no message was raised. Enregistrer registers every navigation
 * entry that has a factory; EnregistrerAdministration registers three user-administration pages
 * under a separate name.
 */
#include "MesuresPages.h"

#include "MessagesMesure.h"
#include "Rapport.h"

#include "app/Navigation.h"
#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "settings/COption.h"
#include "ui/OptGenericForm.h"
#include "users/CMedecin.h"
#include "users/OptAclIndividuelle.h"
#include "users/OptGroupeGestion.h"
#include "users/UserGestion.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace MesuresPages {

void Mesurer(benchmark::State& state, const TBaseMesure& base, const TFabriquePage& fabrique,
             const std::function<void(TContexte&)>& preparer) {
    try {
        auto cnx = base.connecter();
        TContexte contexte(nullptr, cnx.get());
        if (preparer)
            preparer(contexte);
        // Shown, so that each page gets its show event and loads as it does in the program.
        QWidget proprietaire;
        proprietaire.resize(1024, 768);
        proprietaire.show();
        MessagesMesure::ExigerAucun();
        double total = 0;
        // grab forces a paint inside the timed part. The page is deleted after the timer is read,
        // so its destruction is not counted.
        for (auto _ : state) {
            QElapsedTimer chrono;
            chrono.start();
            TfOptGenericForm* page = fabrique(contexte, &proprietaire);
            page->show();
            QApplication::processEvents();
            page->grab();
            const double s = chrono.nsecsElapsed() / 1e9;
            delete page;
            MessagesMesure::ExigerAucun();
            total += s;
            state.SetIterationTime(s);
        }
        // The per-iteration average is also published under Mesure::TavAdmin through
        // kAvgIterations.
        state.counters[Mesure::TavAdmin] =
            benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    } catch (const EErreur& e) {
        state.SkipWithError(e.message().toUtf8().constData());
    }
}

// A user of the practice's default group, whose settings (history classes among them) the
// pages show without first saying the group has none of its own.
TCMedecin* utilisateurMesure(TContexte& contexte) {
    // Takes the first active user of the default group, walking ranks until ParRangActif returns
    // null. Otherwise it falls back to rank 0, which is null when no user is active.
    const int groupe = contexte.GlobaleOption().GroupeDefaut;
    for (int rang = 0; TCMedecin* m = contexte.Medecins().ParRangActif(rang); ++rang)
        if (m->code_groupe == groupe)
            return m;
    return contexte.Medecins().ParRangActif(0);
}

void OuvrirSession(TContexte& contexte) {
    contexte.GlobaleOption().Charger();
    TCMedecin* medecin = utilisateurMesure(contexte);
    if (!medecin)
        throw EErreur(QStringLiteral("Aucun utilisateur actif."));
    contexte.OuvrirSession(*medecin, {});
    contexte.SuperviseurDeverrouille = true;
}

void EnregistrerAdministration(const TBaseMesure& base) {
    const QList<QPair<QString, TFabriquePage>> pages = {
        {QStringLiteral("TfUserGestion"), Page<TfUserGestion>()},
        {QStringLiteral("TfOptAclIndividuelle"), Page<TfOptAclIndividuelle>()},
        {QStringLiteral("TfOptGroupeGestion"), Page<TfOptGroupeGestion>()},
    };
    for (const auto& p : pages) {
        const QString nom =
            Mesure::Page + QStringLiteral("-session/") + base.id + QLatin1Char('/') + p.first;
        // base and the factory are captured by value, so the benchmark outlives this loop.
        benchmark::RegisterBenchmark(
            nom.toStdString().c_str(),
            [base, f = p.second](benchmark::State& s) { Mesurer(s, base, f, OuvrirSession); })
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
}

void Enregistrer(const TBaseMesure& base) {
    for (const TEntreeNavigation& e : TableNavigation()) {
        if (!e.fabrique)
            continue;
        const QString nom = Mesure::Page + QLatin1Char('/') + e.classe;
        benchmark::RegisterBenchmark(
            nom.toStdString().c_str(),
            [base, e](benchmark::State& s) { Mesurer(s, base, e.fabrique, OuvrirSession); })
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace MesuresPages
