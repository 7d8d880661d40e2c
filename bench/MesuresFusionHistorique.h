#pragma once

#include "BasesMesure.h"

// The patient merge (TCFusion) on the large practice with its history kept (one summary row
// written in the merge's unit) beside the same merge with the history suspended: the same pairs
// of records, each merge in a unit rolled back so that the practice stays as it was.
namespace MesuresFusionHistorique {
void Enregistrer(const TBaseMesure& base);
} // namespace MesuresFusionHistorique
