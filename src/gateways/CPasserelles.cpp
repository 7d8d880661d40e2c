/*
 * Groups the three lists the gateways page edits and drives them as one. Charger loads the
 * gateways in their own transaction, and the shortcuts. Verifier gives the blocking message and
 * Avertissements the non-blocking ones, both from memory only, with no database read. Sauver runs
 * the three saves inside a single ExecuterUnite call. Each list is saved only when its Count is
 * positive.
 */
#include "gateways/CPasserelles.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"

#include <QSet>

#include <algorithm>

TCPasserelles::TCPasserelles(TCConnexion& connexion)
    : Interfaces(connexion), Nomenclatures(connexion), Raccourcis(connexion),
      m_connexion(connexion) {}

bool TCPasserelles::Charger() {
    // The gateways are loaded into a local first so the shortcuts load even if the gateways fail.
    // The result is true only when both loads succeed.
    const bool interfaces = Interfaces.Charger(true);
    return Raccourcis.Charger(false, 0, 0) && interfaces;
}

// Only what the user typed is refused: a gateway stored without a name keeps it.
QString TCPasserelles::Verifier() const {
    for (int i = 0; i < Interfaces.Taille(); ++i) {
        const TCInterfaceItem& it = *Interfaces.Items(i);
        // Deleted items and unchanged names are skipped. A gateway stored with a blank name and
        // left as it is passes.
        if (it.code >= 0 && it.LibelleSaisi() && it.libelle.trimmed().isEmpty())
            return QStringLiteral("Le libellé d'une passerelle ne peut pas être vide.");
    }
    return QString();
}

// Names typed that another gateway has, and new elements left without a reference: the user may
// apply them all the same. What is stored already is never questioned.
QStringList TCPasserelles::Avertissements() const {
    QStringList avertissements;
    for (const QString& libelle : Interfaces.LibellesEnDouble())
        avertissements << QStringLiteral("Une autre passerelle porte déjà le libellé \u00ab ") +
                              libelle + QStringLiteral(" \u00bb.");
    // Deleted gateway codes are kept positive so they compare directly with an element's
    // code_passerelle. Elements of a gateway being deleted are not warned about.
    QSet<int> supprimees;
    for (int i = 0; i < Interfaces.Taille(); ++i)
        if (Interfaces.Items(i)->code < 0)
            supprimees.insert(-Interfaces.Items(i)->code);
    for (int i = 0; i < Nomenclatures.Count(); ++i) {
        const TCNomenclatureItem& e = *Nomenclatures.Item(i);
        // Only elements with code_nomcl 0 and a blank code_element are reported.
        if (e.code_nomcl == 0 && !supprimees.contains(e.code_passerelle) &&
            e.code_element.trimmed().isEmpty())
            avertissements << QStringLiteral("L'élément de nomenclature \u00ab ") + e.libelle +
                                  QStringLiteral(" \u00bb n'a pas de référence.");
    }
    return avertissements;
}

bool TCPasserelles::Sauver(bool avecTransaction) {
    return ExecuterUnite(m_connexion, QStringLiteral("TCPasserelles.Sauver"),
                         QStringLiteral("TCPasserelles.Sauver"),
                         QStringLiteral("Erreur lors de l'enregistrement des passerelles.\r\n"
                                        "Détails : "),
                         avecTransaction, [this] {
                             // Count is -1 when a list was never loaded, so that list is not
                             // written. For gateways, Count includes items marked for deletion, so
                             // deleting every gateway still reaches Interfaces.Sauver.
                             if (Interfaces.Count() > 0)
                                 Exiger(Interfaces.Sauver(true));
                             if (Nomenclatures.Count() > 0)
                                 Exiger(Nomenclatures.Sauver());
                             if (Raccourcis.Count() > 0)
                                 Exiger(Raccourcis.Sauver(true));
                         });
}
