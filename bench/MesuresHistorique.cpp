/*
 * Times "&Appliquer" on the general preferences page with the history written against the same
 * apply with the history suspended. TApplication opens the page once on a user's session and
 * records the highest history key and the box's initial state. Each Appliquer toggles the box and
 * times the save. Restaurer puts the box back without history and deletes the history rows above
 * the recorded key. Mesurer calls Restaurer whether the measure succeeds or throws.
 */
#include "MesuresHistorique.h"

#include "MessagesMesure.h"
#include "MesuresPages.h"
#include "Rapport.h"

#include "app/Navigation.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "ui/OptGenericForm.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>

namespace MesuresHistorique {

// page is deleted by the destructor, proprietaire is the shown parent, initial is the box's state
// before measuring and dernier the highest history key at that moment.
struct TApplication::Donnees {
    explicit Donnees(TContexte& c) : contexte(c) {}
    TContexte& contexte;
    QWidget proprietaire;
    TfOptGenericForm* page = nullptr;
    QCheckBox* sexe = nullptr;
    bool initial = false;
    int dernier = 0;
};

// The page "Préférences Générales" opened as the program opens it, with a user's session.
TApplication::TApplication(TContexte& contexte) : m_donnees(std::make_unique<Donnees>(contexte)) {
    TCConnexion& cnx = contexte.Connexion();
    THistorique& historique = cnx.Historique();
    if (historique.Verifier() != THistorique::Etat::Actif)
        throw EErreur(historique.RaisonAbsence());
    // The highest code_historique before any apply; Restaurer deletes every row above it.
    m_donnees->dernier = cnx.lookupInt(QStringLiteral("max(code_historique)"),
                                       QStringLiteral("TAV_HISTORIQUE"), QStringLiteral("1 = 1"));
    MesuresPages::OuvrirSession(contexte);
    // The page is built through the navigation table's factory, like the program's entry, and
    // shown with events processed so that it loads.
    for (const TEntreeNavigation& e : TableNavigation())
        if (e.classe == QLatin1String("TfOptPreferenceGenerale")) {
            m_donnees->proprietaire.resize(1024, 768);
            m_donnees->proprietaire.show();
            m_donnees->page = e.fabrique(contexte, &m_donnees->proprietaire);
            m_donnees->page->setWindowTitle(e.titrePage);
            m_donnees->page->show();
            QApplication::processEvents();
        }
    if (!m_donnees->page)
        throw EErreur(QStringLiteral("Page des préférences générales absente."));
    m_donnees->sexe = m_donnees->page->findChild<QCheckBox*>(QStringLiteral("chkSexe"));
    if (!m_donnees->sexe)
        throw EErreur(QStringLiteral("Case « sexe » absente de la page."));
    m_donnees->initial = m_donnees->sexe->isChecked();
}

TApplication::~TApplication() {
    delete m_donnees->page;
}

// The box toggled as a user does, then "&Appliquer" timed.
double TApplication::Appliquer() {
    // Toggling gives each apply a change to save; only the apply click is timed. After it, no
    // message may have appeared and the page must report nothing left unsaved.
    m_donnees->sexe->click();
    QElapsedTimer chrono;
    chrono.start();
    m_donnees->page->bExAppliquer->click();
    const double s = chrono.nsecsElapsed() / 1e9;
    MessagesMesure::ExigerAucun();
    if (m_donnees->page->Modifie())
        throw EErreur(QStringLiteral("La page n'a pas été enregistrée."));
    return s;
}

void TApplication::Restaurer() {
    TCConnexion& cnx = m_donnees->contexte.Connexion();
    // The suspension lasts for the whole restore, so putting the box back writes no history. The
    // box is applied again only when an odd number of toggles left it changed.
    THistorique::Suspension suspension(cnx.Historique());
    if (m_donnees->sexe->isChecked() != m_donnees->initial)
        Appliquer();
    cnx.Execute(QStringLiteral("DELETE FROM TAV_HISTORIQUE WHERE code_historique > :d"), true,
                {{QStringLiteral("d"), m_donnees->dernier}});
}

namespace {
void Mesurer(benchmark::State& state, const TBaseMesure& base) {
    try {
        auto cnx = base.connecter();
        TContexte contexte(nullptr, cnx.get());
        TApplication application(contexte);
        THistorique& historique = cnx->Historique();
        try {
            // Both sides use the same page; the reference suspends the history only around its own
            // apply.
            Mesure::Alterner(
                state, [&] { return application.Appliquer(); },
                [&] {
                    THistorique::Suspension suspension(historique);
                    return application.Appliquer();
                },
                Mesure::Statistique::Mediane);
        } catch (...) {
            application.Restaurer();
            throw;
        }
        application.Restaurer();
    } catch (const EErreur& e) {
        state.SkipWithError(e.message().toUtf8().constData());
    }
}
} // namespace

void Enregistrer(const TBaseMesure& base) {
    benchmark::RegisterBenchmark(Mesure::Nom(Mesure::HistoriquePage, base).toStdString().c_str(),
                                 [base](benchmark::State& s) { Mesurer(s, base); })
        ->UseManualTime()
        ->Iterations(40)
        ->Unit(benchmark::kMillisecond);
}

} // namespace MesuresHistorique
