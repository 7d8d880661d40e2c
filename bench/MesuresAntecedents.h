#pragma once

#include "BasesMesure.h"

// The history items on the large practice:
// - the merge of two items across the patients' records (TCAntecedents::Fusionner) beside the
//   best set-based statements written by hand for the engine, sent with QSqlQuery, on a fixture
//   written before each side (one patient in three has the kept item, one in five the obsolete one,
//   with comments) and removed after;
// - the opening of the history classes page for a logged-in user, the library read again at
//   each opening.
namespace MesuresAntecedents {
void Enregistrer(const TBaseMesure& base);
// The page measure, on one base.
void EnregistrerPage(const TBaseMesure& base);
} // namespace MesuresAntecedents
