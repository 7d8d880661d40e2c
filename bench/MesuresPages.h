#pragma once

#include "BasesMesure.h"

#include "app/Navigation.h"

#include <benchmark/benchmark.h>

// Registers one measure per page of the navigation table (entries without a page are skipped):
// the page created, shown and drawn offscreen on the base, on the program's context, with a
// user logged in as in the program.
namespace MesuresPages {
void Enregistrer(const TBaseMesure& base);
// The time to create the page made by fabrique, show it and draw it offscreen, per iteration.
// preparer, when given, readies the context first (a login), outside the time measured.
void Mesurer(benchmark::State& state, const TBaseMesure& base, const TFabriquePage& fabrique,
             const std::function<void(TContexte&)>& preparer = {});
// The user administration pages (users, access list, groups) the same way, but with the session
// of the first active user open, as an administrator finds them: the user page then lists that
// user's group and loads the first user into its editor.
void EnregistrerAdministration(const TBaseMesure& base);
// The session of the first active user, with the supervisor password given.
void OuvrirSession(TContexte& contexte);
} // namespace MesuresPages
