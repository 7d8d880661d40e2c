#include "support/CabinetDemo.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "settings/COption.h"
#include "setup/Demo.h"
#include "users/CMedecin.h"

#include <QTest>

bool ChargerCabinetDemo(TCConnexion& connexion) {
    TCles cles;
    TChargeur chargeur(connexion, cles);
    try {
        TUniteTravail unite(connexion, QStringLiteral("Cabinet de démonstration"));
        Demo::ChargerSocle(chargeur);
        Demo::ChargerCabinet(chargeur);
        // The rows still waiting in the batches go before the commit.
        chargeur.vider();
        unite.valider();
        cles.reglerGenerateurs(connexion);
    } catch (const std::exception& e) {
        QTest::qFail(e.what(), __FILE__, __LINE__);
        return false;
    }
    return true;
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
