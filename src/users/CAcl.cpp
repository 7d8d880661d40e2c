/*
 * Loads, edits and saves a user's access entries in ACL_MEDECIN. TCAclItem copies one row's
 * columns. TCAclCustom owns the entries in a vector and answers whether a user code is authorised.
 * TCAclMedecin fills that vector for its owner and writes it back inside a unit run by
 * ExecuterUnite: it deletes the entries marked Supprime, writes the others through TCTAcl_Medecin,
 * and then drops the deleted ones from the list.
 */
#include "users/CAcl.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"

#include <algorithm>

namespace {
const QString kMessage = QStringLiteral("\r\nmessage : ");
const QString kColonnes = QStringLiteral("code_medecin, code_medauth, code_groupe");
} // namespace

TCTAcl_Medecin::TCTAcl_Medecin(TCConnexion& connexion)
    : TCTable(QStringLiteral("ACL_MEDECIN"), connexion) {
    AddChamp(QStringLiteral("code_acl_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_medauth"), GenreChamp::Entier);
    // Only code_groupe gets a default, 0; the other columns have none.
    AddChamp(QStringLiteral("code_groupe"), GenreChamp::Entier, 0);
    BuildDefaultInsertString();
}

void TCAclItem::AssignerChamps(TCRecordSet& rs) {
    const QString lieu = QStringLiteral("TCAclItem.AssignerChamps");
    try {
        // The row's key and owner are read only when the key column is present; without it the
        // error is shown and execution goes on with the remaining columns, leaving code_acl and
        // code_medecin as they were.
        if (rs.AColonne(QStringLiteral("code_acl_medecin"))) {
            code_acl = rs.AsIntegerOu(QStringLiteral("code_acl_medecin"), 0);
            code_medecin = rs.AsIntegerOu(QStringLiteral("code_medecin"), 0);
        } else {
            ErreurApp(nullptr, QStringLiteral("ERREUR INTERNE : pas de champs code_acl_yyy."),
                      lieu);
        }
        code_medauth = rs.AsIntegerOu(QStringLiteral("code_medauth"), 0);
        code_groupe = rs.AsIntegerOu(QStringLiteral("code_groupe"), 0);
    } catch (const EErreur& e) {
        ErreurApp(nullptr,
                  QStringLiteral("erreur lors de la récupération de l'enregistrement.") + kMessage +
                      e.message(),
                  lieu);
    }
}

TCAclItem* TCAclCustom::Ajouter(std::unique_ptr<TCAclItem> item) {
    m_liste.push_back(std::move(item));
    // The vector moves its unique_ptrs when it grows, not the entries, so the returned pointer
    // stays valid until Retirer frees the entry or the list is destroyed.
    return m_liste.back().get();
}

void TCAclCustom::Retirer(TCAclItem* item) {
    const auto it = std::find_if(m_liste.begin(), m_liste.end(),
                                 [item](const auto& i) { return i.get() == item; });
    // An entry not in the list is ignored.
    if (it != m_liste.end())
        m_liste.erase(it);
}

bool TCAclCustom::EstAutorise(int code) const {
    // Marked entries no longer count, so a revoked authorisation takes effect before the save.
    // Example: entries for 5 (marked) and 7 give false for 5 and true for 7.
    return std::any_of(m_liste.begin(), m_liste.end(),
                       [code](const auto& i) { return !i->Supprime && i->code_medauth == code; });
}

bool TCAclMedecin::ChargerDroitSurMedecin(int code, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCAclMedecin.ChargerDroitSurMedecin");
    // Set before the query, so the owner code changes even when loading fails.
    code_medecin = code;
    return ExecuterUnite(
        m_connexion, lieu, lieu, QStringLiteral("Erreur lors du chargement des droits.") + kMessage,
        avecTransaction, [&] {
            std::unique_ptr<TCRecordSet> rs;
            // False for an empty result: the user has no entry.
            if (!m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT * FROM ACL_MEDECIN WHERE code_medecin = :code"), rs, 0,
                    {{QStringLiteral("code"), code}}))
                return;
            // Loaded entries are appended after any already in the list; nothing is cleared first.
            for (; !rs->Eof(); rs->Next()) {
                auto item = std::make_unique<TCAclItem>();
                item->AssignerChamps(*rs);
                Ajouter(std::move(item));
            }
        });
}

void TCAclMedecin::sauverItem(TCTAcl_Medecin& table, TCAclItem& item) {
    // A marked entry is deleted by its key and never written.
    if (item.Supprime) {
        // A row already gone (another session) is what was asked for.
        table.Delete(item.code_acl, false, true);
        return;
    }
    // Enregistrer gets the key, the entry's guard and the column list; the lambda fills the three
    // columns. A false result becomes an exception, so the whole unit fails.
    const bool ecrit = table.Enregistrer(item.code_acl, item.garde(), kColonnes, [&](bool) {
        table.FieldByName(QStringLiteral("code_medecin")).SetAsInteger(item.code_medecin);
        table.FieldByName(QStringLiteral("code_medauth")).SetAsInteger(item.code_medauth);
        table.FieldByName(QStringLiteral("code_groupe")).SetAsInteger(item.code_groupe);
    });
    if (!ecrit)
        throw EErreur(
            QStringLiteral("L'autorisation n'a pas été créée dans la table ACL_MEDECIN."));
}

bool TCAclMedecin::Sauvegarder(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCAclMedecin.Sauvegarder");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde de la liste des autorisations.") + kMessage,
        avecTransaction, [this] {
            TCTAcl_Medecin table(m_connexion);
            // Every entry is written in list order before any is removed, so an exception part-way
            // leaves the list as it was.
            for (const auto& item : m_liste)
                sauverItem(table, *item);
            // Only after all rows are written does RetirerJusquAuRetourArriere take off the
            // entries the lambda selects, here the marked ones.
            RetirerJusquAuRetourArriere(m_connexion, m_garde, m_liste,
                                        [](const TCAclItem& i) { return i.Supprime; });
        });
}
