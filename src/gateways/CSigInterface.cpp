/*
 * Loads one patient's identifiers in other software from SIG_INTERFACE, with each gateway's label
 * taken from OPT_INTERFACE through a left join, and saves one identifier row. Both methods hand
 * their database work to ExecuterUnite as a lambda, together with a location name, an
 * error-message prefix and the ownTransaction flag. The bool that ExecuterUnite returns is what
 * the method returns. Charger fills the collection's m_items, and each TCSigInterfaceItem::Save
 * writes its own row.
 */
#include "gateways/CSigInterface.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "gateways/CInterfaces.h"

bool TCSigInterfaces::Charger(int code_patient, bool ownTransaction) {
    const QString lieu = QStringLiteral("TCSigInterfaces.Charger");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement des identifiant patient dans les logiciels "
                       "tiers.\r\nDétails : "),
        ownTransaction, [&] {
            // Filled by OpenRecordSet; the loop runs only when the open succeeds.
            std::unique_ptr<TCRecordSet> rs;
            // No row: a patient without identifiers.
            if (m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT SIG_INTERFACE.*, OPT_INTERFACE.libelle FROM "
                                   "SIG_INTERFACE LEFT JOIN OPT_INTERFACE ON "
                                   "SIG_INTERFACE.code_interface = OPT_INTERFACE.code_interface "
                                   "WHERE code_patient = :patient"),
                    rs, 0, {qMakePair(QStringLiteral(":patient"), QVariant(code_patient))}))
                for (; !rs->Eof(); rs->Next()) {
                    auto it = std::make_unique<TCSigInterfaceItem>();
                    // The key is read without a fallback, while the other columns fall back to 0
                    // or an empty string when null.
                    it->code_sig_interface = rs->AsInteger(QStringLiteral("code_sig_interface"));
                    it->code_patient = rs->AsIntegerOu(QStringLiteral("code_patient"), 0);
                    it->code_interface = rs->AsIntegerOu(QStringLiteral("code_interface"), 0);
                    it->identifiant = rs->AsStringOu(QStringLiteral("identifiant"));
                    // libelle comes from the LEFT JOIN, so it is null (empty here) for a
                    // code_interface with no OPT_INTERFACE row.
                    it->libelle = rs->AsStringOu(QStringLiteral("libelle"));
                    // Rows are appended after any items already held.
                    m_items.push_back(std::move(it));
                }
            // Set even when the query returned no row, so Charge() means the read ran, not that
            // identifiers exist.
            m_charge = true;
        });
}

bool TCSigInterfaceItem::Save(TCConnexion& connexion, bool ownTransaction) {
    const QString lieu = QStringLiteral("TCSigInterfaceItem.Save");
    return ExecuterUnite(
        connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde de la référence externe.\r\nDétails : "),
        ownTransaction, [&] {
            TCTSig_Interface table(connexion);
            // Enregistrer inserts or updates by code_sig_interface under m_garde, with the listed
            // fields as those written; the lambda fills the fields and learns whether the row is
            // new.
            if (!table.Enregistrer(
                    code_sig_interface, m_garde, QStringLiteral("code_interface, identifiant"),
                    [&](bool nouvelle) {
                        // code_patient is written only on insert, which keeps an update from
                        // moving an identifier to another patient.
                        if (nouvelle)
                            table.FieldByName(QStringLiteral("code_patient"))
                                .SetAsInteger(code_patient);
                        table.FieldByName(QStringLiteral("code_interface"))
                            .SetAsInteger(code_interface);
                        table.FieldByName(QStringLiteral("identifiant")).SetAsString(identifiant);
                    }))
                throw EErreur(QStringLiteral(
                    "Impossible de créer l'enregistrement dans la table SIG_INTERFACE"));
        });
}
