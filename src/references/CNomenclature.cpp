/*
 * Keeps an owned list of nomenclature items, fills it from the nomenclature catalogue table and
 * writes it back. Charger builds a query from whichever filters are given, binds them as
 * parameters and appends one item per row, inside a unit run by ExecuterUnite. Sauver writes every
 * item through one mapping in a single unit, deleting rows whose item code is negative, then drops
 * those items with retirerSupprimes. Both go through the shared m_connexion, and the list and its
 * guard m_garde are shared by the load, save and edit methods.
 */
#include "references/CNomenclature.h"

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "references/CReferences.h"
#include "references/CTablesReferences.h"

#include <algorithm>

namespace {
// code_passerelle is not in this list; sauverElement sets it only when Enregistrer reports a new
// row.
const QString kColonnesMaj = QStringLiteral("nomenclature, code_element, nature, libelle, valeur");
}

TCNomenclatures::TCNomenclatures(TCConnexion& connexion) : m_connexion(connexion) {}

TCNomenclatureItem* TCNomenclatures::Item(int index) const {
    // Supprimer relies on this check too, so a bad index raises EErreur before anything is erased.
    if (index < 0 || index >= Count())
        throw EErreur(QStringLiteral("indice en dehors de la plage lors de l'appel à "
                                     "TCNomenclatures.Item"));
    return m_items[static_cast<size_t>(index)].get();
}

void TCNomenclatures::Ajouter(TCNomenclatureItem* item) {
    // The raw pointer goes straight into a unique_ptr, so from here on the list frees the item.
    m_items.emplace_back(item);
}

void TCNomenclatures::Supprimer(int index) {
    // Called only for its range check: an index out of range throws here and the list is left
    // unchanged.
    Item(index);
    m_items.erase(m_items.begin() + index);
}

void TCNomenclatures::Vider() {
    m_items.clear();
}

bool TCNomenclatures::Charger(int codePasserelle, const QString& nomenclature,
                              const QString& nature) {
    // With codePasserelle 3 and nature "X" the text becomes "SELECT * FROM <table> WHERE
    // (code_passerelle = :passerelle) AND (nature = :nature) ORDER BY code_nomcl"; with no filter
    // the whole table is read.
    QString sql =
        QStringLiteral("SELECT * FROM ") + CatalogueReferences::Nomenclature + QLatin1Char(' ');
    TParametres parametres;
    // The WHERE/AND choice comes from whether a parameter has already been appended, so each
    // filter must be added through this lambda and in one piece.
    const auto filtre = [&](const QString& condition, const QString& nom, const QVariant& valeur) {
        sql +=
            (parametres.isEmpty() ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + condition;
        parametres.append(qMakePair(nom, valeur));
    };
    if (codePasserelle > 0)
        filtre(QStringLiteral("(code_passerelle = :passerelle) "), QStringLiteral("passerelle"),
               codePasserelle);
    if (!nomenclature.isEmpty())
        filtre(QStringLiteral("(nomenclature = :nomenclature) "), QStringLiteral("nomenclature"),
               nomenclature);
    if (!nature.isEmpty())
        filtre(QStringLiteral("(nature = :nature) "), QStringLiteral("nature"), nature);
    sql += QStringLiteral("ORDER BY code_nomcl");

    // m_items is not cleared, so rows are appended to what the list already holds: calling twice
    // with the same filters loads the same rows twice.
    return ExecuterUnite(
        m_connexion, QStringLiteral(" TCNomenclatures.Charger"),
        QStringLiteral("TCNomenclatures.Charge"),
        QStringLiteral("Erreur lors du chargement de la nomenclature.\r\n"), true, [&] {
            std::unique_ptr<TCRecordSet> rs;
            // When the record set cannot be opened, the lambda returns and nothing is appended.
            if (!m_connexion.OpenRecordSet(sql, rs, 0, parametres))
                return;
            for (; !rs->Eof(); rs->Next()) {
                auto item = std::make_unique<TCNomenclatureItem>();
                item->code_nomcl = rs->AsInteger(QStringLiteral("code_nomcl"));
                item->code_passerelle = rs->AsInteger(QStringLiteral("code_passerelle"));
                item->nomenclature = rs->AsString(QStringLiteral("nomenclature"));
                item->code_element = rs->AsString(QStringLiteral("code_element"));
                item->nature = rs->AsString(QStringLiteral("nature"));
                item->libelle = rs->AsString(QStringLiteral("libelle"));
                item->valeur = rs->AsString(QStringLiteral("valeur"));
                m_items.push_back(std::move(item));
            }
        });
}

// Without a key a gateway has no element in the database: loading "its" elements would read the
// whole table.
bool TCNomenclatures::ChargerPasserelle(int codePasserelle) {
    if (codePasserelle <= 0)
        return true;
    // A single element of this gateway in the list counts as loaded, including one added with
    // Ajouter and not stored yet.
    for (const auto& item : m_items)
        if (item->code_passerelle == codePasserelle)
            return true;
    return Charger(codePasserelle, QString(), QString());
}

void TCNomenclatures::sauverElement(TCNomenclatureItem& item, TCTable& mapping) {
    // A negative code marks a stored row to delete, its key being the absolute value: code -12
    // deletes row 12.
    if (item.code_nomcl < 0) {
        mapping.Delete(-item.code_nomcl, false, false);
        return;
    }
    // Only nomenclature, code_element and nature are cut to 50 characters; libelle and valeur are
    // written whole.
    mapping.Enregistrer(item.code_nomcl, item.m_garde, kColonnesMaj, [&](bool nouvelle) {
        if (nouvelle)
            mapping.FieldByName(QStringLiteral("code_passerelle"))
                .SetAsInteger(item.code_passerelle);
        mapping.FieldByName(QStringLiteral("nomenclature")).SetAsString(item.nomenclature.left(50));
        mapping.FieldByName(QStringLiteral("code_element")).SetAsString(item.code_element.left(50));
        mapping.FieldByName(QStringLiteral("nature")).SetAsString(item.nature.left(50));
        mapping.FieldByName(QStringLiteral("libelle")).SetAsString(item.libelle);
        mapping.FieldByName(QStringLiteral("valeur")).SetAsString(item.valeur);
    });
}

// The dropped elements come back, at their places, if the unit rolls back (their rows too).
void TCNomenclatures::retirerSupprimes() {
    RetirerJusquAuRetourArriere(m_connexion, m_garde, m_items,
                                [](const TCNomenclatureItem& i) { return i.code_nomcl < 0; });
}

bool TCNomenclatures::Sauver() {
    return ExecuterUnite(m_connexion, QStringLiteral(" TCNomenclatures.Sauver"),
                         QStringLiteral("TCNomenclatures.Sauver"),
                         QStringLiteral("Erreur lors de la sauvegarde de la nomenclature.\r\n"),
                         true, [this] {
                             // retirerSupprimes runs after the loop, so the negative items leave
                             // the list only once every write in the unit has gone through without
                             // throwing.
                             TCTRef_Nomenclature mapping(m_connexion);
                             for (const auto& item : m_items)
                                 sauverElement(*item, mapping);
                             retirerSupprimes();
                         });
}
