/*
 * Checks the passwords of the two service accounts and vets a new password. RegleNouveauMotDePasse
 * gives the first rule a new password breaks as a message, empty when it is accepted, and
 * ControlerNouveauMotDePasse shows that message. MotPasseCompteValide compares typed text with the
 * stored password of the user whose nom, in lower case, matches the account. DemandeSuperPass
 * builds the dialog request whose check calls that comparison, and demander runs it through the
 * message service. DeverrouillerSuperviseur keeps a success in the context, so the supervisor
 * password is asked for only while that flag is false.
 */
#include "users/CMotDePasse.h"

#include "contexte/Contexte.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "core/StrMan.h"
#include "platform/Cp1252.h"
#include "users/CMedecin.h"

// The rules are checked in order and the first one broken gives the message. Text that is empty
// after Compact gets the empty-password message, not the spacing one.
QString RegleNouveauMotDePasse(const QString& saisie, const QString& confirmation) {
    const QString compacte = StrMan().Compact(saisie);
    if (compacte.isEmpty())
        return QStringLiteral("Il n'est pas possible d'avoir un mot de passe vide.");
    if (compacte != saisie)
        return QStringLiteral("Un mot de passe ne doit pas commencer ou se terminer par des "
                              "esspaces ou avoir plusieurs espaces consécutifs.");
    // The characters themselves are not repeated: they are part of a secret.
    if (!Cp1252::texteRepresentable(saisie))
        return QStringLiteral("Le mot de passe contient des caractères que la base de données ne "
                              "peut pas enregistrer.\r\nUtilisez les lettres, chiffres et signes "
                              "du clavier français.");
    // The length is counted in QString characters and is checked only after the text is known to
    // be representable.
    if (saisie.size() > LongueurMaxMotDePasse)
        return QStringLiteral("Un mot de passe ne peut pas dépasser %1 caractères.")
            .arg(LongueurMaxMotDePasse);
    // The confirmation is compared only once the typed text has passed every other rule.
    if (!SecretsEgaux(saisie, confirmation))
        return QStringLiteral("Les 2 saisies sont différentes !");
    return {};
}

bool ControlerNouveauMotDePasse(const QString& saisie, const QString& confirmation) {
    const QString message = RegleNouveauMotDePasse(saisie, confirmation);
    if (message.isEmpty())
        return true;
    MessageApp(nullptr, message, TitreApp, MsgFlag::Ok);
    return false;
}

bool MotPasseCompteValide(TCMedecins& medecins, const QString& compte, const QString& saisie) {
    const int n = medecins.Count();
    for (int i = 0; i < n; ++i) {
        const TCMedecin* m = medecins.MedecinByIndex(i);
        // Only nom is lowered, so compte must already be in lower case. The first user that
        // matches decides the result, and no match gives false.
        if (StrMan().LowerStr(m->nom) != compte)
            continue;
        // Both sides are trimmed before the comparison.
        return SecretsEgaux(StrMan().TrimStr(saisie), StrMan().TrimStr(m->mot_passe_medecin));
    }
    return false;
}

bool ControlerMotPasseCompte(TCMedecins& medecins, const QString& compte, const QString& saisie) {
    if (MotPasseCompteValide(medecins, compte, saisie))
        return true;
    MessageApp(nullptr, QStringLiteral("Mot de passe incorrect !"), TitreApp, MsgFlag::Ok);
    return false;
}

DemandeMotDePasse DemandeSuperPass(TCMedecins& medecins, bool doctor, int mode) {
    DemandeMotDePasse d;
    d.genre = GenreMotDePasse::Superviseur;
    d.mode = mode;
    d.titre = doctor ? QStringLiteral("Mot de Passe DOCTOR")
                     : QStringLiteral("Mot de Passe : Superviseur");
    d.compte = doctor ? QStringLiteral("doctor") : QStringLiteral("superviseur");
    switch (mode) {
    case ModeSuperPass::ReSaisir:
        d.question = QStringLiteral("Vous devez d'abord ré-entrer le mot de passe");
        break;
    case ModeSuperPass::Nouveau:
        d.question = QStringLiteral("Entrer le nouveau mot de passe");
        break;
    case ModeSuperPass::Confirmer:
        d.question = QStringLiteral("Confirmer le nouveau mot de passe");
        break;
    default:
        d.question = doctor ? QStringLiteral("Entrez le mot de passe Doctor : ")
                            : QStringLiteral("Entrez le mot de passe du Superviseur :");
    }
    d.libelleActuel = mode == ModeSuperPass::ReSaisir;
    // The list is captured by reference and must outlive the request. The account name is captured
    // as its own copy.
    if (ModeSuperPass::Controle(mode)) {
        const QString compte = d.compte;
        d.controle = [&medecins, compte](const QString& texte, const QString&) {
            return ControlerMotPasseCompte(medecins, compte, texte);
        };
    }
    return d;
}

namespace {
bool demander(TCMedecins& medecins, bool doctor, int mode, QString& texte) {
    const int resultat =
        ServiceMessages().motDePasse(DemandeSuperPass(medecins, doctor, mode), texte);
    // In a mode without a check, the result is false even when the dialog returned 1.
    return resultat == 1 && ModeSuperPass::Controle(mode);
}
} // namespace

bool DemanderMotPasseSuperviseur(TCMedecins& medecins, int mode, QString& texte) {
    return demander(medecins, false, mode, texte);
}

bool DemanderMotPasseDoctor(TCMedecins& medecins, int mode, QString& texte) {
    return demander(medecins, true, mode, texte);
}

bool DeverrouillerSuperviseur(TContexte& contexte) {
    bool& deverrouille = contexte.SuperviseurDeverrouille;
    if (!deverrouille) {
        QString texte;
        deverrouille =
            DemanderMotPasseSuperviseur(contexte.Medecins(), ModeSuperPass::Verifier, texte);
        // The typed password is overwritten with spaces so that it does not stay in the string
        // once it has been used.
        texte.fill(QLatin1Char(' '));
    }
    return deverrouille;
}
