#pragma once

class TCConnexion;
class TContexte;

// Fills a test database with the demo practice that the set-up tool builds (groups, users,
// reference tables, history library, templates, gateways, accounting, options), in one unit.
// False after a reported test failure.
bool ChargerCabinetDemo(TCConnexion& connexion);

// What tavadmin-setup writes without --demo: the groups, the service accounts and the referent
// group's option. False after a reported test failure.
bool ChargerCabinetVide(TCConnexion& connexion);

// The demo practice and what years of use by the other program add to it, as
// "tavadmin-setup --demo --cabinet-ancien" builds them (without the patients: the patient
// identifiers of the gateways point to codes 1 and 2). False after a reported test failure.
bool ChargerCabinetAncien(TCConnexion& connexion);

// Loads what the start-up loads (practice options, reference cache) and opens the session of
// the demo's first doctor, as the login would. False after a reported test failure.
bool OuvrirSessionDemo(TContexte& contexte);
