/*
 * Shows the logged-in user's access-control list in a TccACL control built over the practice's
 * doctors. Charger reads the rights for the current user's code, Afficher hands the loaded data to
 * the control and makes its changes mark the page modified, and Sauver writes the list back.
 */
#include "users/OptAclIndividuelle.h"

#include "users/caACL.h"

#include <QVBoxLayout>

TfOptAclIndividuelle::TfOptAclIndividuelle(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCAclMedecin>(contexte, proprietaire) {
    setObjectName(QStringLiteral("fOptAclIndividuelle"));
    setWindowTitle(QStringLiteral("Liste de contrôle d'Accès"));
    auto* page = new QVBoxLayout(Contenu());
    ccACL = new TccACL(contexte.Medecins(), Contenu());
    page->addWidget(ccACL);
}

bool TfOptAclIndividuelle::Charger(TCAclMedecin& acl) {
    return acl.ChargerDroitSurMedecin(Contexte().CodeUtilisateurCourant(), true);
}

bool TfOptAclIndividuelle::Sauver(TCAclMedecin& acl) {
    return acl.Sauvegarder(true);
}

void TfOptAclIndividuelle::Afficher() {
    ccACL->Initialiser(&Donnees());
    ccACL->OnChange = [this] { SetModifie(true); };
}
