/*
 * Saves one work-journal item as a WRK_JOURNAL row inside ExecuterUnite, which receives the
 * location name, the error prefix and the transaction choice. TCTWrk_Journal::Enregistrer, keyed
 * by code and m_garde, then sets the five columns in its callback.
 */
#include "patients/CJournal.h"

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"

bool TCJournalItem::Sauver(bool ownTransaction) {
    const QString lieu = QStringLiteral("TCJournalItem.Sauver");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde d'un élément dans le journal.\r\nDétails : "),
        ownTransaction, [this] {
            TCTWrk_Journal table(m_connexion);
            Exiger(table.Enregistrer(
                code, m_garde,
                QStringLiteral("type_element, date_action, signature, descriptif, journal"),
                [&](bool) {
                    table.FieldByName(QStringLiteral("type_element")).SetAsInteger(type);
                    TCChamp& quand = table.FieldByName(QStringLiteral("date_action"));
                    // A null QDateTime is written as SQL NULL, not as an invalid date.
                    if (date.isNull())
                        quand.SetNull();
                    else
                        quand.SetAsDateTime(date);
                    table.FieldByName(QStringLiteral("signature")).SetAsString(signature);
                    table.FieldByName(QStringLiteral("descriptif")).SetAsString(description);
                    table.FieldByName(QStringLiteral("journal")).SetAsString(journal);
                }));
        });
}
