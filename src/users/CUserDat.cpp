#include "users/CUserDat.h"

#include "core/StrMan.h"
#include "platform/Cp1252.h"
#include "platform/FichiersPrives.h"
#include "users/CMedecin.h"

#include <QFileInfo>

namespace {
// A tab or a line break inside a name would shift the module's columns or rows.
QString champ(const QString& valeur) {
    QString v = valeur;
    for (QChar& c : v)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return v;
}
} // namespace

namespace UserDat {

QString Contenu(TCMedecins& medecins) {
    QString texte;
    const QChar tab(QLatin1Char('\t'));
    for (int i = 0; i < medecins.Count(); ++i) {
        const TCMedecin& m = *medecins.MedecinByIndex(i);
        // A user added on the page but never validated has no code the module could use.
        if (m.code_medecin <= 0)
            continue;
        texte += QString::number(m.code_medecin) + tab + champ(m.nom) + tab + champ(m.prenom) +
                 tab + QString::number(m.EstMedecin ? -1 : 0) + tab + QString::number(m.inactif) +
                 QStringLiteral("\r\n");
    }
    return texte;
}

// The receiving module reads the file whole: a half-written file must never replace the last
// good one, so the new text goes to a new file renamed over the old one. The folder is shared:
// a link planted under the name is replaced, never written through.
bool Ecrire(const QString& dossier, TCMedecins& medecins, QString& erreur) {
    const QString chemin = CheminLocal(JoindreChemin(dossier, NomFichier));
    const QString local = CheminLocal(dossier);
    if (dossier.trimmed().isEmpty() || !QFileInfo(local).isDir()) {
        erreur = QStringLiteral("Le dossier hPrim « %1 » est introuvable.\r\nLe fichier %2 "
                                "n'a pas été écrit.")
                     .arg(dossier, NomFichier);
        return false;
    }
    QString raison;
    if (FichiersPrives::EcrireParRemplacement(chemin, Cp1252::encoder(Contenu(medecins)), raison))
        return true;
    erreur = QStringLiteral("Impossible d'écrire le fichier « %1 ».\r\nDétails : %2")
                 .arg(chemin, raison);
    return false;
}

} // namespace UserDat
