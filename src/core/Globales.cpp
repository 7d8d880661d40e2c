#include "core/Globales.h"

#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/StrMan.h"

TCConnexion* Connexion = nullptr;
bool SuperviseurDeverrouille = false;

namespace {
bool gCrees = false;

template <class T> void detruire(T*& objet) {
    delete objet;
    objet = nullptr;
}
} // namespace

void Globales::creer() {
    if (gCrees)
        return;
    AppNames() = TCAppNames();
    StrMan();
    Connexion = new TCConnexion;
    // The option objects (DefaultOption, LocaleOption, GlobaleOption) and the two acts-key
    // lists (personal and practice-wide) are created here, after the connection.

    // The reference cache, the history list, the current user, the user and group lists and
    // the messaging object only exist once the start-up sequence or the login made them.
    SuperviseurDeverrouille = false;
    gCrees = true;
}

void Globales::liberer() {
    // Shutdown order: history list, current user, user list, reference cache, LocaleOption,
    // GlobaleOption, messaging object, DefaultOption, then the connection. Only the connection
    // exists so far; the others take their place above it as they appear.
    detruire(Connexion);
    gCrees = false;
}

bool Globales::crees() {
    return gCrees;
}
