#pragma once

#include "BasesMesure.h"

// Registers one measure per page of the navigation table (entries without a page are skipped):
// the page created, shown and drawn offscreen on the base, on the program's context.
namespace MesuresPages {
void Enregistrer(const TBaseMesure& base);
}
