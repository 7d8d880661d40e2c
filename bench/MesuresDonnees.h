#pragma once

#include "BasesMesure.h"

#include <QString>

// The measures of the data layer on one base, each beside its baseline written with QSqlQuery.
namespace MesuresDonnees {
// What the checks before the measures learnt of a base; raises EErreur when it is unusable.
qint64 Examiner(const TBaseMesure& base);
// Rows of GLB_MEDECIN; raises EErreur when the base cannot be opened.
qint64 CompterUtilisateurs(const TBaseMesure& base);
// Registers the measures of the base; lignes: rows of an insert or update unit.
void Enregistrer(const TBaseMesure& base, int lignes);
} // namespace MesuresDonnees
