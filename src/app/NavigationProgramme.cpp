#include "app/Navigation.h"

// Page classes, by bar page and button (see TableNavigation()).
void EnregistrerPagesProgramme() {
    // Example: Navigation::enregistrerPage<TfOptTelephone>(3, 0);
}

Navigation::Crochets CrochetsProgramme() {
    Navigation::Crochets c;
    // Until the supervisor password dialog exists, the global pages stay locked.
    c.demanderMotPasseSuperviseur = [](int, QString& texte) {
        texte.clear();
        return false;
    };
    c.codeUtilisateurCourant = [] { return 0; };
    c.argumentJetonRelance = [] { return QString(); };
    return c;
}
