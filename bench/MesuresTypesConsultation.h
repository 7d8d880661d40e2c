#pragma once

#include "BasesMesure.h"

// The consultation types page opened as a user of the practice opens it: logged in, the list of
// the user's group shown, then the group's type with the most tasks chosen and its tasks drawn.
namespace MesuresTypesConsultation {
void Enregistrer(const TBaseMesure& base);
}
