#pragma once

#include "BasesMesure.h"

// The towns sheet of the reference tables page on a base holding every commune: the sheet
// opened (the page created, shown, its towns tab chosen and drawn) and a search typed and run
// until the list is drawn.
namespace MesuresVilles {
void Enregistrer(const TBaseMesure& base);
}
