#include "core/Globales.h"

#include "clinical/CAntecedent.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/StrMan.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "users/CMedecin.h"

TCConnexion* Connexion = nullptr;
TCDefaultOption* DefaultOption = nullptr;
TCLocaleOption* LocaleOption = nullptr;
TCGlobaleOption* GlobaleOption = nullptr;
TCReferences* References = nullptr;
TCUtilisateur* UtilisateurCourant = nullptr;
TCMedecins* Medecins = nullptr;
TCGroupes* Groupes = nullptr;
TCAntecedents* Antecedents = nullptr;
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
    DefaultOption = new TCDefaultOption;
    LocaleOption = new TCLocaleOption;
    GlobaleOption = new TCGlobaleOption;
    // The two acts-key lists (personal and practice-wide) are created here, after the option
    // objects.

    // The reference cache, the history list, the current user, the user and group lists and
    // the messaging object only exist once the start-up sequence or the login made them.
    SuperviseurDeverrouille = false;
    gCrees = true;
}

void Globales::liberer() {
    // Shutdown order: history list, current user, user list, reference cache, LocaleOption,
    // GlobaleOption, messaging object, DefaultOption, then the connection. The objects not made
    // yet take their place here as they appear.
    detruire(Antecedents);
    detruire(UtilisateurCourant);
    detruire(Medecins);
    detruire(Groupes);
    detruire(References);
    detruire(LocaleOption);
    detruire(GlobaleOption);
    detruire(DefaultOption);
    detruire(Connexion);
    gCrees = false;
}

bool Globales::crees() {
    return gCrees;
}

void Globales::creerReferences() {
    if (References || !Connexion)
        return;
    References = new TCReferences(*Connexion);
}

void Globales::creerAntecedents() {
    if (!Antecedents)
        Antecedents = new TCAntecedents;
}
