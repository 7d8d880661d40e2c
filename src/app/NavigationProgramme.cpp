#include "app/Navigation.h"

#include "core/Globales.h"
#include "users/CJetonRelance.h"
#include "users/CMedecin.h"
#include "users/SuperPass.h"

// Page classes, by bar page and button (see TableNavigation()).
void EnregistrerPagesProgramme() {
    // Example: Navigation::enregistrerPage<TfOptTelephone>(3, 0);
}

Navigation::Crochets CrochetsProgramme() {
    Navigation::Crochets c;
    c.demanderMotPasseSuperviseur = DemanderMotPasseSuperviseur;
    c.codeUtilisateurCourant = [] {
        return UtilisateurCourant && UtilisateurCourant->Medecin
                   ? UtilisateurCourant->Medecin->code_medecin
                   : 0;
    };
    // The elevated instance logs the same user in without asking the password again.
    c.argumentJetonRelance = [] {
        const int code = UtilisateurCourant && UtilisateurCourant->Medecin
                             ? UtilisateurCourant->Medecin->code_medecin
                             : 0;
        return TCJetonRelance::Argument(code);
    };
    return c;
}
