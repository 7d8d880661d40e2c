#pragma once

#include "ui/OptPage.h"
#include "users/CAcl.h"

class TccACL;

// "Liste de contrôle d'Accès": the logged-in user chooses who may act on his consultations.
class TfOptAclIndividuelle : public TfOptPage<TCAclMedecin> {
    Q_OBJECT
public:
    TfOptAclIndividuelle(TContexte& contexte, QWidget* proprietaire);

    TccACL* ccACL;

protected:
    bool Charger(TCAclMedecin& acl) override;
    bool Sauver(TCAclMedecin& acl) override;
    void Afficher() override;
};
