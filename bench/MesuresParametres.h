#pragma once

#include "BasesMesure.h"

// The practice's settings file on the large practice: its export (without and with the users)
// against the database's own dump tool reading the same tables in one run (isql-fb, mariadb-dump),
// and its import into an empty practice, the history kept, against the set-up tool's batched load
// of the same rows (TInsertion, one unit).
namespace MesuresParametres {
void Enregistrer(const TBaseMesure& base);
} // namespace MesuresParametres
