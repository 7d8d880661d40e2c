#include "users/CMotDePasse.h"

#include "core/Globales.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "core/StrMan.h"
#include "users/CMedecin.h"

namespace {
const QString kTitreApp = QStringLiteral("*APP*");
} // namespace

QString RegleNouveauMotDePasse(const QString& saisie, const QString& confirmation) {
    const QString compacte = StrMan().Compact(saisie);
    if (compacte.isEmpty())
        return QStringLiteral("Il n'est pas possible d'avoir un mot de passe vide.");
    if (compacte != saisie)
        return QStringLiteral("Un mot de passe ne doit pas commencer ou se terminer par des "
                              "esspaces ou avoir plusieurs espaces consécutifs.");
    if (!SecretsEgaux(saisie, confirmation))
        return QStringLiteral("Les 2 saisies sont différentes !");
    return {};
}

bool ControlerNouveauMotDePasse(const QString& saisie, const QString& confirmation) {
    const QString message = RegleNouveauMotDePasse(saisie, confirmation);
    if (message.isEmpty())
        return true;
    MessageApp(nullptr, message, kTitreApp, MsgFlag::Ok);
    return false;
}

bool MotPasseCompteValide(TCMedecins& medecins, const QString& compte, const QString& saisie) {
    const int n = medecins.Count();
    for (int i = 0; i < n; ++i) {
        const TCMedecin* m = medecins.MedecinByIndex(i);
        if (StrMan().LowerStr(m->nom) != compte)
            continue;
        return SecretsEgaux(StrMan().TrimStr(saisie), StrMan().TrimStr(m->mot_passe_medecin));
    }
    return false;
}

bool ControlerMotPasseCompte(const QString& compte, const QString& saisie) {
    if (!Medecins)
        Medecins = new TCMedecins;
    if (MotPasseCompteValide(*Medecins, compte, saisie))
        return true;
    MessageApp(nullptr, QStringLiteral("Mot de passe incorrect !"), kTitreApp, MsgFlag::Ok);
    return false;
}
