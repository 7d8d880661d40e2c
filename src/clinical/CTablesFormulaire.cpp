/*
 * Loads lists of forms from FTD_FORMULAIRE. TCFormulairesCustom keeps the code and name of the
 * released forms of one page type; it loads through ExecuterUnite and appends to its list.
 * TCFormulaires empties its list, reads every form without a master page and manages its own
 * transaction. Both build their statement in Requete and ask the connection for the NULL test of a
 * column.
 */
#include "clinical/CTablesFormulaire.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"

// --- TCFormulairesCustom -----------------------------------------------------------------------

QString TCFormulairesCustom::Requete() const {
    // Released means statut_release is 0 or NULL, and only rows with ordre 0 are kept; Charger
    // binds :type.
    return QStringLiteral("SELECT code_formulaire, nom FROM FTD_FORMULAIRE WHERE (type_page = "
                          ":type) AND ((statut_release=0) OR ") +
           m_connexion.IsNullExpr(QStringLiteral("statut_release")) +
           QStringLiteral(") AND (ordre=0) ORDER BY nom");
}

bool TCFormulairesCustom::Charger(int typePage, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCFormulairesCustom.Charger");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la liste des formulaires.\r\nmessage : "),
        avecTransaction, [&] {
            std::unique_ptr<TCRecordSet> rs;
            // Appends to m_items, which is never cleared here.
            if (!m_connexion.OpenRecordSet(Requete(), rs, 0, {{QStringLiteral(":type"), typePage}}))
                return;
            for (; !rs->Eof(); rs->Next())
                m_items.push_back(std::make_unique<TCustomItemData>(
                    TCustomItemData{rs->AsIntegerOu(QStringLiteral("code_formulaire"), 0),
                                    rs->AsStringOu(QStringLiteral("nom"))}));
        });
}

// --- TCFormulaires -----------------------------------------------------------------------------

QString TCFormulaires::Requete() const {
    // A form has no master page when code_page_maitre is NULL or 0.
    return QStringLiteral("SELECT code_formulaire, nom, type_page, no_version, code_original, "
                          "statut_release, label_release, macro_date_normale FROM FTD_FORMULAIRE "
                          "WHERE ") +
           m_connexion.IsNullExpr(QStringLiteral("code_page_maitre")) +
           QStringLiteral(" OR ( code_page_maitre=0 ) order by nom");
}

bool TCFormulaires::Charger() {
    m_items.clear();
    int ticket = 0;
    try {
        ticket = m_connexion.StartTransaction(QStringLiteral("TCFormulaires.Charger"));
        std::unique_ptr<TCRecordSet> rs;
        // When the statement cannot be opened, nothing is read, but the transaction is still
        // committed and Charger returns true with an empty list.
        if (m_connexion.OpenRecordSet(Requete(), rs)) {
            for (; !rs->Eof(); rs->Next()) {
                auto f = std::make_unique<TCFormulaire>();
                f->code_formulaire = rs->AsIntegerOu(QStringLiteral("code_formulaire"), 0);
                f->nom = rs->AsStringOu(QStringLiteral("nom"));
                f->type_page = rs->AsIntegerOu(QStringLiteral("type_page"), 0);
                f->no_version = rs->AsIntegerOu(QStringLiteral("no_version"), 0);
                f->code_original = rs->AsIntegerOu(QStringLiteral("code_original"), 0);
                f->statut_release = rs->AsIntegerOu(QStringLiteral("statut_release"), 0);
                f->label_release = rs->AsStringOu(QStringLiteral("label_release"));
                f->macro_date_normale = rs->AsStringOu(QStringLiteral("macro_date_normale"));
                m_items.push_back(std::move(f));
            }
        }
        m_connexion.Commit(ticket);
        return true;
    } catch (...) {
        m_connexion.Rollback(ticket);
        return false;
    }
}

// The first form with that code, or nullptr. The pointer stays valid until the next Charger
// empties the list.
const TCFormulaire* TCFormulaires::ParCode(int code) const {
    for (const auto& f : m_items)
        if (f->code_formulaire == code)
            return f.get();
    return nullptr;
}
