/*
 * Loads the demo data sets into a test database through one routine, charger, and then opens a
 * session on that data. charger runs the set-up loaders inside a single TUniteTravail and turns a
 * thrown EErreur or std::exception into a reported test failure. The three public loaders differ
 * only in how far charger goes. OuvrirSessionDemo reads the practice options and the first active
 * doctor, so one of the loaders must have filled the database first.
 */
#include "support/CabinetDemo.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "settings/COption.h"
#include "setup/CabinetAncien.h"
#include "setup/Demo.h"
#include "users/CMedecin.h"

#include <QTest>

namespace {
enum class Cabinet { Vide, Demo, Ancien };

// Vide loads only the base layer; Demo adds the practice. Ancien also loads the years of use
// through a second loader that shares the same key set and is given the practice the first loader
// returned.
bool charger(TCConnexion& connexion, Cabinet quoi) {
    TCles cles;
    TChargeur chargeur(connexion, cles);
    try {
        TUniteTravail unite(connexion, QStringLiteral("Cabinet de démonstration"));
        Demo::ChargerSocle(chargeur);
        TCabinet cabinet;
        if (quoi != Cabinet::Vide)
            cabinet = Demo::ChargerCabinet(chargeur);
        // The rows still waiting in the batches go before the commit.
        chargeur.vider();
        if (quoi == Cabinet::Ancien) {
            TChargeur annees(connexion, cles);
            Demo::ChargerCabinetAncien(annees, cabinet);
            annees.vider();
        }
        unite.valider();
        // The generators are set only after valider, from the keys that both loaders handed out
        // through cles.
        cles.reglerGenerateurs(connexion);
    } catch (const EErreur& e) {
        // Either kind of error becomes a test failure at this spot and a false return, so callers
        // only check the result.
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
        return false;
    } catch (const std::exception& e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
        return false;
    }
    return true;
}
} // namespace

bool ChargerCabinetVide(TCConnexion& connexion) {
    return charger(connexion, Cabinet::Vide);
}

bool ChargerCabinetDemo(TCConnexion& connexion) {
    return charger(connexion, Cabinet::Demo);
}

bool ChargerCabinetAncien(TCConnexion& connexion) {
    return charger(connexion, Cabinet::Ancien);
}

bool OuvrirSessionDemo(TContexte& contexte) {
    if (!contexte.GlobaleOption().Charger()) {
        QTest::qFail("options du cabinet illisibles", __FILE__, __LINE__);
        return false;
    }
    TCMedecin* medecin = contexte.Medecins().ParRangActif(0);
    if (!medecin) {
        QTest::qFail("aucun utilisateur actif", __FILE__, __LINE__);
        return false;
    }
    // Success means opening the session left a current user.
    contexte.OuvrirSession(*medecin, {});
    return contexte.UtilisateurCourant() != nullptr;
}
