#pragma once

class TCAntecedents;
class TCConnexion;
class TCDefaultOption;
class TCGlobaleOption;
class TCLocaleOption;
class TCReferences;
class TCGroupes;
class TCMedecins;
class TCUtilisateur;

// The objects that live for the whole run, reachable from everywhere. Null until created.
extern TCConnexion* Connexion;

// The option objects (settings/COption.h, settings/COptionEx.h).
extern TCDefaultOption* DefaultOption;
extern TCLocaleOption* LocaleOption;
extern TCGlobaleOption* GlobaleOption;

// The reference cache (references/CReferences.h): telephone types and user groups. Created right
// after the connection is established (Globales::creerReferences).
extern TCReferences* References;

// The users and groups (users/CMedecin.h): the logged-in user, made by each login; every user
// and every group, made by the login dialog when missing.
extern TCUtilisateur* UtilisateurCourant;
extern TCMedecins* Medecins;
extern TCGroupes* Groupes;

// The library of history items (clinical/CAntecedent.h), created empty right after the
// connection is established (Globales::creerAntecedents) and loaded by its page.
extern TCAntecedents* Antecedents;

// True once the supervisor password has been given in this run.
extern bool SuperviseurDeverrouille;

namespace Globales {
// Program load: fills the names record, creates the string toolkit, the connection (which
// reads the registry mode) and the option objects. Does nothing when they already exist.
void creer();
// Frees what exists, in the shutdown order (the connection last but one), skipping nulls.
void liberer();
bool crees();
// Creates the reference cache on the connection (empty lists, loaded on demand); does nothing
// when it exists or without a connection.
void creerReferences();
// Creates the empty library of history items; does nothing when it exists.
void creerAntecedents();
} // namespace Globales
