/*
 * Registers one page measure through MesuresPages::Mesurer: the consultation types page opened
 * after a login chosen by ouvrirSession, with the type carrying the most tasks selected before the
 * page is returned for drawing. The session is opened in the preparer, outside the measured time.
 */
#include "MesuresTypesConsultation.h"

#include "MesuresPages.h"
#include "Rapport.h"

#include "clinical/OptConsultationType.h"
#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "settings/COption.h"
#include "users/CMedecin.h"

#include <benchmark/benchmark.h>

#include <QListWidget>

namespace {

// The session of the first active user of the group that has the most consultation types, as
// after the login.
void ouvrirSession(TContexte& contexte) {
    // The practice options are loaded before users are looked up, as a login would do.
    if (!contexte.GlobaleOption().Charger())
        throw EErreur(QStringLiteral("Options du cabinet illisibles."));
    std::unique_ptr<TCRecordSet> rs;
    // Groups are sorted by their number of types, largest first, so the first row is the busiest
    // group; no row means there is no type at all.
    if (!contexte.Connexion().OpenRecordSet(
            QStringLiteral("SELECT code_groupe, count(*) AS nombre FROM CON_TYPE_CONSULTATION "
                           "GROUP BY code_groupe ORDER BY 2 DESC"),
            rs, 1))
        throw EErreur(QStringLiteral("Aucun type de consultation dans la base."));
    const int groupe = rs->AsInteger(QStringLiteral("code_groupe"));
    TCMedecins& medecins = contexte.Medecins();
    // Active users are tried in rank order and the first one in that group is taken; the empty
    // callback is passed as is.
    for (int rang = 0; rang < medecins.NombreActifs(); ++rang) {
        TCMedecin* medecin = medecins.ParRangActif(rang);
        if (medecin && medecin->code_groupe == groupe) {
            contexte.OuvrirSession(*medecin, [] {});
            return;
        }
    }
    throw EErreur(QStringLiteral("Aucun utilisateur actif dans le groupe des types."));
}

// The row of the type with the most tasks.
int ligneLaPlusLongue(TfOptContultationType& page) {
    TCType_Consultations& types = page.Donnees().Types;
    // Starting from -1 tasks lets a type with zero tasks still be picked; with no types, -1 is
    // returned. Strict > keeps the first of ties, e.g. tasks {3, 5, 5} give row 1.
    int ligne = -1, taches = -1;
    for (int i = 0; i < types.Count(); ++i)
        if (types.Item(i)->NbTaches() > taches) {
            taches = types.Item(i)->NbTaches();
            ligne = i;
        }
    return ligne;
}

} // namespace

namespace MesuresTypesConsultation {

void Enregistrer(const TBaseMesure& b) {
    const QString nom = Mesure::Page +
                        QStringLiteral("/TfOptContultationType groupe de "
                                       "l'utilisateur, type choisi, ") +
                        b.id;
    benchmark::RegisterBenchmark(
        nom.toStdString().c_str(),
        [b](benchmark::State& s) {
            MesuresPages::Mesurer(
                s, b,
                [](TContexte& contexte, QWidget* proprietaire) {
                    // The page loads when it is shown, which needs its window shown.
                    proprietaire->show();
                    auto* page = new TfOptContultationType(contexte, proprietaire);
                    page->show();
                    const int ligne = ligneLaPlusLongue(*page);
                    // -1 means the user's group shows no type; the message names the group.
                    if (ligne < 0)
                        throw EErreur(QStringLiteral("Aucun type de consultation dans le groupe ") +
                                      QString::number(page->Donnees().code_groupe) +
                                      QLatin1Char('.'));
                    // Choosing the row inside the factory puts selecting it, and what that shows,
                    // inside the measured time.
                    page->lstConsult->setCurrentRow(ligne);
                    return page;
                },
                ouvrirSession);
        })
        ->UseManualTime()
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
}

} // namespace MesuresTypesConsultation
