/*
 * Registers three page measures of the reference tables page on its towns tab: opening the tab
 * through MesuresPages::Mesurer, and two searches timed here by hand. A search builds the page and
 * enters its criteria once, then times only the button click, the event processing it triggers and
 * the drawing of the town list. The names start with Mesure::Page so the report lists them among
 * the pages, where the word "recherche" gives them a 50 ms target.
 */
#include "MesuresVilles.h"

#include "MesuresPages.h"
#include "Rapport.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/OptTablesReferences.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeView>

namespace {

// Index of the towns tab in tcTables, used by both kinds of measure.
constexpr int kOngletVilles = 6;

double secondes(const std::function<void()>& travail) {
    QElapsedTimer chrono;
    chrono.start();
    travail();
    return chrono.nsecsElapsed() / 1e9;
}

void ouvrirOnglet(benchmark::State& state, const TBaseMesure& base) {
    // No preparer is given, so the tab is opened without a user logged in.
    MesuresPages::Mesurer(state, base, [](TContexte& contexte, QWidget* proprietaire) {
        auto* page = new TfOptTablesReferences(contexte, proprietaire);
        page->show();
        page->tcTables->setCurrentIndex(kOngletVilles);
        return page;
    });
}

void chercher(benchmark::State& state, const TBaseMesure& base, const QString& cp,
              const QString& ville) {
    try {
        // TContexte gets a raw pointer; cnx is declared first, so it outlives contexte and the
        // page.
        auto cnx = base.connecter();
        TContexte contexte(nullptr, cnx.get());
        QWidget proprietaire;
        TfOptTablesReferences page(contexte, &proprietaire);
        // A fixed size, so every iteration draws the same area.
        page.resize(800, 600);
        page.show();
        page.tcTables->setCurrentIndex(kOngletVilles);
        // Lets the page finish showing and switching tabs before the criteria are entered and the
        // loop starts.
        QApplication::processEvents();
        // Criteria are set once and each iteration reruns the same search; an empty string leaves
        // that criterion blank.
        page.zCP->setText(cp);
        page.zVille->setText(ville);
        double total = 0;
        int lignes = 0;
        for (auto _ : state) {
            const double s = secondes([&] {
                page.bChercher->click();
                QApplication::processEvents();
                // grab() forces the list to paint, which puts drawing inside the time.
                page.lvVille->grab();
            });
            // Only the last iteration's row count is kept; zero means the search found nothing and
            // the measure fails.
            lignes = page.lvVille->model()->rowCount();
            total += s;
            state.SetIterationTime(s);
        }
        if (lignes == 0)
            throw EErreur(QStringLiteral("La recherche ne trouve aucune ville."));
        // The total over all iterations, divided by their count through kAvgIterations, gives the
        // mean per iteration shown as TavAdmin's time.
        state.counters[Mesure::TavAdmin] =
            benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    } catch (const EErreur& e) {
        state.SkipWithError(e.message().toUtf8().constData());
    }
}

void enregistrer(const QString& nom, std::function<void(benchmark::State&)> mesure) {
    benchmark::RegisterBenchmark(nom.toStdString().c_str(),
                                 [mesure](benchmark::State& s) { mesure(s); })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

namespace MesuresVilles {

void Enregistrer(const TBaseMesure& b) {
    const QString page = Mesure::Page + QStringLiteral("/TfOptTablesReferences ");
    enregistrer(page + QStringLiteral("onglet Villes, ") + b.id,
                [b](auto& s) { ouvrirOnglet(s, b); });
    enregistrer(page + QStringLiteral("recherche ville SAINT-M, ") + b.id,
                [b](auto& s) { chercher(s, b, QString(), QStringLiteral("SAINT-M")); });
    enregistrer(page + QStringLiteral("recherche code postal 75, ") + b.id,
                [b](auto& s) { chercher(s, b, QStringLiteral("75"), QString()); });
}

} // namespace MesuresVilles
