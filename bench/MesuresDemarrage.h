#pragma once

#include "BasesMesure.h"

// Start to the login dialog on the demo practice: the program (context, main window, start-up
// sequence) against a minimal Qt program doing the same database work.
namespace MesuresDemarrage {
// False when the demo practice is missing (the measure is then left out).
bool Enregistrer(const TDemoMesure& demo);
} // namespace MesuresDemarrage
