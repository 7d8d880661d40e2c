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
bool charger(TCConnexion& connexion, bool ancien) {
    TCles cles;
    TChargeur chargeur(connexion, cles);
    try {
        TUniteTravail unite(connexion, QStringLiteral("Cabinet de démonstration"));
        Demo::ChargerSocle(chargeur);
        const TCabinet cabinet = Demo::ChargerCabinet(chargeur);
        // The rows still waiting in the batches go before the commit.
        chargeur.vider();
        if (ancien) {
            TChargeur annees(connexion, cles);
            Demo::ChargerCabinetAncien(annees, cabinet);
            annees.vider();
        }
        unite.valider();
        cles.reglerGenerateurs(connexion);
    } catch (const EErreur& e) {
        QTest::qFail(qPrintable(e.message()), __FILE__, __LINE__);
        return false;
    } catch (const std::exception& e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
        return false;
    }
    return true;
}
} // namespace

bool ChargerCabinetDemo(TCConnexion& connexion) {
    return charger(connexion, false);
}

bool ChargerCabinetAncien(TCConnexion& connexion) {
    return charger(connexion, true);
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
    contexte.OuvrirSession(*medecin, {});
    return contexte.UtilisateurCourant() != nullptr;
}
