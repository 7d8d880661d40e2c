/*
 * Holds one slot for each platform layer and hands out the double a test installed, or else a
 * Linux implementation built on first use and kept from then on. A slot owns its default object
 * but only points to an installed double. Installing nullptr makes get fall back to the default,
 * reusing the one built earlier or building it now.
 */
#include "platform/Plateforme.h"

#include "platform/AideHtml.h"
#include "platform/PlanificateurCrontab.h"
#include "platform/ProfilPriveFichiers.h"
#include "platform/RegistreFichiers.h"
#include "platform/ShellLinux.h"

#include <memory>

namespace {
class THorlogeSysteme : public IHorloge {
public:
    QDateTime maintenant() override { return QDateTime::currentDateTime(); }
};

// A layer is either the installed double or the default implementation made on first use.
template <class I> struct Couche {
    I* installee = nullptr;
    std::unique_ptr<I> defaut;
    // creer runs at most once for each slot, only when no double is installed and no default
    // exists yet; a default built earlier survives the installing and removal of a double.
    template <class F> I& get(F creer) {
        if (installee)
            return *installee;
        if (!defaut)
            defaut = creer();
        return *defaut;
    }
};

// The slots are globals of this file: their default objects live until the program exits.
Couche<IRegistre> gRegistre;
Couche<IProfilPrive> gProfils;
Couche<IShell> gShell;
Couche<IHorloge> gHorloge;
Couche<IAide> gAide;
Couche<IPlanificateur> gPlanificateur;
} // namespace

IRegistre& Plateforme::registre() {
    // The registry is built from the user file and the local file that TRegistreFichiers names by
    // default.
    return gRegistre.get([] {
        return std::make_unique<TRegistreFichiers>(TRegistreFichiers::fichierUtilisateurParDefaut(),
                                                   TRegistreFichiers::fichierLocalParDefaut());
    });
}
IProfilPrive& Plateforme::profils() {
    return gProfils.get([] {
        return std::make_unique<TProfilPriveFichiers>(
            TProfilPriveFichiers::dossierWindowsParDefaut());
    });
}
IShell& Plateforme::shell() {
    return gShell.get([] { return std::make_unique<TShellLinux>(); });
}
IHorloge& Plateforme::horloge() {
    return gHorloge.get([] { return std::make_unique<THorlogeSysteme>(); });
}
IAide& Plateforme::aide() {
    // Help is built on the folder that TAideHtml names by default.
    return gAide.get([] { return std::make_unique<TAideHtml>(TAideHtml::dossierParDefaut()); });
}
IPlanificateur& Plateforme::planificateur() {
    return gPlanificateur.get([] { return std::make_unique<TPlanificateurCrontab>(); });
}

void Plateforme::definirRegistre(IRegistre* r) {
    gRegistre.installee = r;
}
void Plateforme::definirProfils(IProfilPrive* p) {
    gProfils.installee = p;
}
void Plateforme::definirShell(IShell* s) {
    gShell.installee = s;
}
void Plateforme::definirHorloge(IHorloge* h) {
    gHorloge.installee = h;
}
void Plateforme::definirAide(IAide* a) {
    gAide.installee = a;
}
void Plateforme::definirPlanificateur(IPlanificateur* p) {
    gPlanificateur.installee = p;
}
