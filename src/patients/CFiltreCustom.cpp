/*
 * Loads custom filters and their items from PAR_FILTRE and PAR_FILTRE_DETAILS. TCFiltreItem::Lire
 * turns one detail row into an item. ChargerDetails reloads one filter's items, and
 * TCFiltres::Charger loads every filter with its items. Each load runs inside ExecuterUnite with
 * its own error text.
 */
#include "patients/CFiltreCustom.h"

#include "core/CConnexion.h"

#include <QHash>

std::unique_ptr<TCFiltreItem> TCFiltreItem::Lire(const TCRecordSet& rs) {
    auto i = std::make_unique<TCFiltreItem>();
    // Only the item code is read as required. Every other column falls back to 0 or to the
    // AsStringOu default when absent.
    i->code_item_filtre = rs.AsInteger(QStringLiteral("code_item_filtre"));
    i->code_filtre = rs.AsIntegerOu(QStringLiteral("code_filtre"), 0);
    i->operateur = rs.AsIntegerOu(QStringLiteral("operateur"), 0);
    i->type_item = rs.AsIntegerOu(QStringLiteral("type_item"), 0);
    i->code = rs.AsIntegerOu(QStringLiteral("code"), 0);
    i->champ_fusion = rs.AsStringOu(QStringLiteral("champ_fusion"));
    i->incidence_reponse1 = rs.AsStringOu(QStringLiteral("incidence_reponse1"));
    i->incidence_reponse2 = rs.AsStringOu(QStringLiteral("incidence_reponse2"));
    i->type_valeurs = rs.AsIntegerOu(QStringLiteral("type_valeurs"), 0);
    i->reponse1 = rs.AsStringOu(QStringLiteral("reponse1"));
    i->reponse2 = rs.AsStringOu(QStringLiteral("reponse2"));
    i->contexte = rs.AsIntegerOu(QStringLiteral("contexte"), 0);
    return i;
}

bool TCFiltreCustom::ChargerDetails(TCConnexion& connexion, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCFiltreCustom.ChargerDetails");
    return ExecuterUnite(
        connexion, lieu, lieu, QStringLiteral("Erreur lors du chargement du filtre.\r\nDétails : "),
        avecTransaction, [&] {
            // Items are cleared first, so a failed open leaves the filter with no items instead of
            // stale ones. Rows come in item-code order.
            items.clear();
            std::unique_ptr<TCRecordSet> rs;
            if (!connexion.OpenRecordSet(QStringLiteral("SELECT * FROM PAR_FILTRE_DETAILS WHERE "
                                                        "code_filtre = :code ORDER BY "
                                                        "code_item_filtre "),
                                         rs, 0, {{QStringLiteral("code"), code_filtre}}))
                return;
            for (; !rs->Eof(); rs->Next())
                items.push_back(TCFiltreItem::Lire(*rs));
        });
}

bool TCFiltres::Charger(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCFiltres.Charger");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Erreur lors du chargement des filtres.\r\nErr : "),
                         avecTransaction, [this] { lire(); });
}

// Two statements whatever the number of filters: the filters, then every item, dealt out to
// their filters.
void TCFiltres::lire() {
    items.clear();
    std::unique_ptr<TCRecordSet> rs;
    QHash<int, TCFiltreCustom*> parCode;
    if (m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM PAR_FILTRE  ORDER BY libelle "),
                                  rs))
        for (; !rs->Eof(); rs->Next()) {
            auto f = std::make_unique<TCFiltreCustom>();
            f->code_filtre = rs->AsInteger(QStringLiteral("code_filtre"));
            f->code_medecin = rs->AsIntegerOu(QStringLiteral("code_medecin"), 0);
            f->libelle = rs->AsStringOu(QStringLiteral("libelle"));
            // A missing hors_contexte counts as 1, unlike the other integers, which default to 0.
            f->hors_contexte = rs->AsIntegerOu(QStringLiteral("hors_contexte"), 1);
            // The map holds raw pointers to the owned filters. Moving the unique_ptr into items
            // keeps the filter itself in place, so the pointers stay valid.
            parCode.insert(f->code_filtre, f.get());
            items.push_back(std::move(f));
        }
    // With no filters the detail query is skipped. The second open reuses rs.
    if (items.empty() ||
        !m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM PAR_FILTRE_DETAILS ORDER BY "
                                                  "code_filtre, code_item_filtre"),
                                   rs))
        return;
    for (; !rs->Eof(); rs->Next()) {
        // Details whose filter code matches no loaded filter are dropped. Ordering by filter, then
        // item, keeps each filter's items in item order.
        TCFiltreCustom* f = parCode.value(rs->AsIntegerOu(QStringLiteral("code_filtre"), 0));
        if (f)
            f->items.push_back(TCFiltreItem::Lire(*rs));
    }
}

TCFiltreCustom* TCFiltres::ParCode(int code) const {
    // A linear search that returns the first match, or null. The filter stays owned by items.
    for (const auto& f : items)
        if (f->code_filtre == code)
            return f.get();
    return nullptr;
}
