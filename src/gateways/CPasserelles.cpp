#include "gateways/CPasserelles.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"

#include <QSet>

#include <algorithm>

TCPasserelles::TCPasserelles(TCConnexion& connexion)
    : Interfaces(connexion), Nomenclatures(connexion), Raccourcis(connexion),
      m_connexion(connexion) {}

bool TCPasserelles::Charger() {
    const bool interfaces = Interfaces.Charger(true);
    return Raccourcis.Charger(false, 0, 0) && interfaces;
}

QString TCPasserelles::Verifier() const {
    for (int i = 0; i < Interfaces.Taille(); ++i) {
        const TCInterfaceItem& it = *Interfaces.Items(i);
        if (it.code >= 0 && it.libelle.trimmed().isEmpty())
            return QStringLiteral("Le libellé d'une passerelle ne peut pas être vide.");
    }
    const QString double_ = Interfaces.LibelleEnDouble();
    if (!double_.isEmpty())
        return QStringLiteral("Deux passerelles portent le libellé \u00ab ") + double_ +
               QStringLiteral(" \u00bb.\r\nDonnez-leur des libellés différents avant d'appliquer.");
    // The elements of a gateway being deleted can no longer be shown, nor corrected.
    QSet<int> supprimees;
    for (int i = 0; i < Interfaces.Taille(); ++i)
        if (Interfaces.Items(i)->code < 0)
            supprimees.insert(-Interfaces.Items(i)->code);
    for (int i = 0; i < Nomenclatures.Count(); ++i) {
        const TCNomenclatureItem& e = *Nomenclatures.Item(i);
        if (e.code_nomcl >= 0 && !supprimees.contains(e.code_passerelle) &&
            e.code_element.trimmed().isEmpty())
            return QStringLiteral("L'élément de nomenclature \u00ab ") + e.libelle +
                   QStringLiteral(" \u00bb n'a pas de référence.\r\nSaisissez son code avant "
                                  "d'appliquer.");
    }
    return QString();
}

bool TCPasserelles::Sauver(bool avecTransaction) {
    return ExecuterUnite(m_connexion, QStringLiteral("TCPasserelles.Sauver"),
                         QStringLiteral("TCPasserelles.Sauver"),
                         QStringLiteral("Erreur lors de l'enregistrement des passerelles.\r\n"
                                        "Détails : "),
                         avecTransaction, [this] {
                             if (Interfaces.Count() > 0)
                                 Exiger(Interfaces.Sauver(true));
                             if (Nomenclatures.Count() > 0)
                                 Exiger(Nomenclatures.Sauver());
                             if (Raccourcis.Count() > 0)
                                 Exiger(Raccourcis.Sauver(true));
                         });
}
