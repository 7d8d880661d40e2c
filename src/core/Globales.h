#pragma once

class TCConnexion;
class TCDefaultOption;
class TCGlobaleOption;
class TCLocaleOption;

// The objects that live for the whole run, reachable from everywhere. Null until created.
extern TCConnexion* Connexion;

// The option objects (settings/COption.h, settings/COptionEx.h).
extern TCDefaultOption* DefaultOption;
extern TCLocaleOption* LocaleOption;
extern TCGlobaleOption* GlobaleOption;

// True once the supervisor password has been given in this run.
extern bool SuperviseurDeverrouille;

namespace Globales {
// Program load: fills the names record, creates the string toolkit, the connection (which
// reads the registry mode) and the option objects. Does nothing when they already exist.
void creer();
// Frees what exists, in the shutdown order (the connection last but one), skipping nulls.
void liberer();
bool crees();
} // namespace Globales
