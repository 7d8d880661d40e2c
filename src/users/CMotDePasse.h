#pragma once

#include "core/Messages.h"

#include <QString>

class TContexte;

class TCMedecins;

// The checks of the password dialogs. The dialogs call them when OK is pressed, and the
// requests sent to the message service carry them, so that every service runs the same rules.

// The longest password the user table holds.
constexpr int LongueurMaxMotDePasse = 50;

// The message of the first rule of a new password that the entries break, empty when they are
// accepted: not empty once compacted; no blank at either end, no two blanks in a row, no control
// character; only characters the database stores (Windows-1252), at most
// LongueurMaxMotDePasse of them; the two entries equal.
QString RegleNouveauMotDePasse(const QString& saisie, const QString& confirmation);
// The new-password dialog's check: the message of the broken rule, and false.
bool ControlerNouveauMotDePasse(const QString& saisie, const QString& confirmation);

// The service accounts' check: the first user of the list whose nom in lower case is compte
// decides; its password and the entry are compared with blanks trimmed at both ends. False
// when no user has that name.
bool MotPasseCompteValide(TCMedecins& medecins, const QString& compte, const QString& saisie);
// The same, with "Mot de passe incorrect !" when the entry is refused.
bool ControlerMotPasseCompte(TCMedecins& medecins, const QString& compte, const QString& saisie);

// The supervisor dialog's modes.
namespace ModeSuperPass {
enum : int { Verifier = 0, ReSaisir = 1, Nouveau = 2, Confirmer = 3 };
// Modes 2 and 3 check nothing: the caller uses the text.
inline bool Controle(int mode) {
    return mode != Nouveau && mode != Confirmer;
}
} // namespace ModeSuperPass

// The request of a service-account prompt (the supervisor, or "doctor"), prepared for its mode;
// modes 0 and 1 check the entry against the account of the user list.
DemandeMotDePasse DemandeSuperPass(TCMedecins& medecins, bool doctor, int mode);

// Shows the supervisor (or doctor) prompt in the given mode through the message service. texte
// receives what was typed (empty when cancelled); the result is true when the password was
// accepted, always false in modes 2 and 3.
bool DemanderMotPasseSuperviseur(TCMedecins& medecins, int mode, QString& texte);
bool DemanderMotPasseDoctor(TCMedecins& medecins, int mode, QString& texte);

// The supervisor's password asked once for the run: true when it was given already in this run
// (the context remembers it), or is given now.
bool DeverrouillerSuperviseur(TContexte& contexte);
