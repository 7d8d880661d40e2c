#pragma once

#include "platform/Aide.h"
#include "platform/Horloge.h"
#include "platform/Planificateur.h"
#include "platform/ProfilPrive.h"
#include "platform/Registre.h"
#include "platform/Shell.h"

// Where the program finds the platform layers. The Linux implementations are created on first
// use; tests install their doubles (not owned) and put back nullptr to restore the defaults.
namespace Plateforme {
IRegistre& registre();
IProfilPrive& profils();
IShell& shell();
IHorloge& horloge();
IAide& aide();
IPlanificateur& planificateur();

void definirRegistre(IRegistre* r);
void definirProfils(IProfilPrive* p);
void definirShell(IShell* s);
void definirHorloge(IHorloge* h);
void definirAide(IAide* a);
void definirPlanificateur(IPlanificateur* p);
} // namespace Plateforme
