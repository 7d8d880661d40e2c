#pragma once

#include "setup/OptionsSetup.h"

#include "core/CConnexion.h"

#include <memory>

// The database the tool builds: whether it exists, dropping, creating and opening it.
// Every failure raises EErreur with a French message; the password never leaves the process
// other than on the standard input of isql-fb.
namespace CibleBase {

bool Existe(const TCible& cible);
void Supprimer(const TCible& cible);
void Creer(const TCible& cible);
// Firebird: the tool builds with forced writes (synchronous page writes) off and a large page
// cache, many times faster, then puts both back to their usual values.
void ModeConstruction(const TCible& cible, bool actif);
// A connection with the station's parameters of the target, connected.
std::unique_ptr<TCConnexion> Connecter(const TCible& cible);
// Sets up a connection's parameters as a station reaching the target would.
void Parametrer(TCConnexion& connexion, const TCible& cible);

} // namespace CibleBase
