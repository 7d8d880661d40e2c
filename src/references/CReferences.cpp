/*
 * Holds the reference cache and the loaders and savers of the reference tables. On load, each item
 * records in m_stocke a TEtatReference of its row's raw values, which is how Modifie tells a
 * changed item from one to skip. On save, sauverElements and sauverGroupe delete negative codes
 * and skip stored items that have not changed. They send the others to enregistrer, which passes
 * the remembered row to the mapping for a check against the stored one and turns ELigneModifiee
 * into a message plus the m_modifieAilleurs flag. noterEcrit then refreshes the snapshot and
 * registers its restore on rollback. Load states are ints shared with the callers: NonCharge,
 * TableAbsente or the item count.
 */
#include "references/CReferences.h"

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CTablesReferences.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
const QString kTexteSauvegarde =
    QStringLiteral("Erreur lors de la sauvegarde d'un des éléments.\r\nDétails : ");
const QString kTexteGroupes = QStringLiteral(
    "Erreur lors de la sauvegarde des définitions de groupes d'utilisateurs\r\nDétails : ");
// Column lists given to Enregistrer; the key column is not among them.
const QString kColonnesCivilite =
    QStringLiteral("lib_civilite,code_sexe,type_civilite, ordre, inactif");
const QString kColonnesGroupe = QStringLiteral("lib_groupe, est_medecin, ordre, inactif");

// A stored integer as compared with the item's (NULL apart).
int brut(const QVariant& valeur) {
    // A NULL column becomes kNull, which no qint8 inactif can equal. An item read with a NULL
    // inactif thus holds 0 against a stored kNull, Modifie reports it changed, and the next save
    // writes 0.
    return valeur.isNull() ? TEtatReference::kNull : valeur.toInt();
}

[[noreturn]] void horsPlage(const QString& operation) {
    throw EErreur(QStringLiteral("indice en dehors de la plage lors de l'appel à TCReferences.") +
                  operation);
}

// The row of an item as it was read (or last written).
TLigneLue ligneStockee(const TEtatReference& e, const QString& colonneLibelle,
                       const QString& colonneData) {
    // kNull is turned back into a null QVariant, so the row passed for the check holds NULL where
    // the base did.
    const auto entier = [](int v) { return v == TEtatReference::kNull ? QVariant() : QVariant(v); };
    TLigneLue ligne;
    // The label column's key is lowercased.
    ligne.insert(colonneLibelle.toLower(), e.libelle.isNull() ? QVariant() : QVariant(e.libelle));
    ligne.insert(QStringLiteral("ordre"), entier(e.ordre));
    ligne.insert(QStringLiteral("inactif"), entier(e.inactif));
    // Civilities carry two data columns, and groups pass est_medecin as colonneData. Generic lists
    // pass an empty name, so their row has no data column.
    if (colonneData == QLatin1String("code_sexe")) {
        ligne.insert(QStringLiteral("code_sexe"), entier(e.code_sexe));
        ligne.insert(QStringLiteral("type_civilite"), entier(e.type_civilite));
    } else if (!colonneData.isEmpty()) {
        ligne.insert(colonneData, entier(e.data));
    }
    return ligne;
}

// The table exists; a failing question counts as a missing table.
bool tableExiste(TCConnexion& connexion, const QString& table) {
    try {
        // Only errors derived from std::exception are turned into false; any other kind still
        // reaches the caller.
        return connexion.TableExist(table);
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

// --- Items ------------------------------------------------------------------------------------

TCReferenceItem::TCReferenceItem(int code_, const QString& libelle_, int inactif_, int ordre_,
                                 const QVariant& data_)
    : code(code_), libelle(libelle_), data(data_), inactif(static_cast<qint8>(inactif_)),
      ordre(ordre_) {}

TEtatReference TCReferenceItem::etat() const {
    TEtatReference e;
    e.libelle = libelle;
    e.inactif = inactif;
    e.ordre = ordre;
    // A data value that does not convert to an int gives 0, as QVariant::toInt does.
    e.data = data.toInt();
    return e;
}

TEtatReference TCReferenceCivilite::etat() const {
    TEtatReference e = TCReferenceItem::etat();
    // Without these two fields, a change to the sex or the civility type would not make Modifie
    // true.
    e.code_sexe = code_sexe;
    e.type_civilite = type_civilite;
    return e;
}

bool TCRefGroupeItem::EstGroupeMedecin() const {
    bool numerique = false;
    // The ok flag keeps a null or non-numeric data from counting; a data of -1, or a string "-1",
    // makes a practitioners' group.
    const int valeur = data.toInt(&numerique);
    return numerique && valeur == -1;
}

bool TCRefGroupeItem::Sauver(TCReferences& references, bool avecTransaction) {
    // The item itself is not used: the whole group list of the given cache is saved.
    return references.SauverGroupes(avecTransaction);
}

qint8 LireInactif(const QVariant& valeur) {
    if (valeur.isNull())
        return 0;
    const int v = valeur.toInt();
    // 2 or 5 read as 0, as does a non-numeric value, which toInt turns into 0.
    return v == -1 || v == 1 ? static_cast<qint8>(v) : 0;
}

// --- Loading ----------------------------------------------------------------------------------

TCReferences::TCReferences(TCConnexion& connexion) : m_connexion(connexion) {}

TCReferences::~TCReferences() = default;

int TCReferences::chargerTable(int& etat, const QString& sql, TCReferenceItems& liste,
                               const QString& colonneLibelle, const QString& colonneCle,
                               bool civilites) {
    // The list is emptied first, so a failed open leaves it empty, the state NonCharge and the
    // result -1.
    liste.clear();
    std::unique_ptr<TCRecordSet> rs;
    if (m_connexion.OpenRecordSet(sql, rs)) {
        for (; !rs->Eof(); rs->Next()) {
            std::unique_ptr<TCReferenceItem> item;
            if (civilites) {
                auto civilite = std::make_unique<TCReferenceCivilite>();
                civilite->code_sexe = rs->AsInteger(QStringLiteral("code_sexe"));
                civilite->type_civilite = rs->AsInteger(QStringLiteral("type_civilite"));
                item = std::move(civilite);
            } else {
                item = std::make_unique<TCReferenceItem>();
            }
            item->code = rs->AsInteger(colonneCle);
            item->libelle = rs->AsString(colonneLibelle);
            item->inactif = LireInactif(rs->Valeur(QStringLiteral("inactif")));
            // The position in the list stands for the stored ordre.
            item->ordre = static_cast<int>(liste.size()) + 1;
            // The snapshot starts from the item and is then overwritten with the raw column
            // values, so Modifie compares with the row and not with the normalized item.
            TEtatReference stocke = item->etat();
            if (rs->IsNull(colonneLibelle))
                stocke.libelle = QString();
            stocke.inactif = brut(rs->Valeur(QStringLiteral("inactif")));
            // Stored ordre 5 at position 2 gives item ordre 2 against stocke.ordre 5, so the item
            // counts as modified and the next save writes ordre 2.
            stocke.ordre = brut(rs->Valeur(QStringLiteral("ordre")));
            if (civilites) {
                stocke.code_sexe = brut(rs->Valeur(QStringLiteral("code_sexe")));
                stocke.type_civilite = brut(rs->Valeur(QStringLiteral("type_civilite")));
            }
            item->m_stocke = stocke;
            liste.push_back(std::move(item));
        }
    }
    // An empty result leaves the state NonCharge, so the next call queries the table again.
    if (liste.empty()) {
        etat = NonCharge;
        return -1;
    }
    etat = static_cast<int>(liste.size());
    return etat;
}

int TCReferences::ChargerCivilites(int& etat, TCReferenceItems& liste) {
    // Once loaded, the count is returned and liste is left as it is.
    if (etat >= 0)
        return etat;
    // A table found missing is not looked for again; every later call returns 0 until the state is
    // reset.
    if (etat == TableAbsente)
        return 0;
    const TTableReference& t = *CatalogueReferences::Trouver(CatalogueReferences::Civilite);
    // Only the civility loader checks that the table exists; ChargerListe lets the query error
    // reach the caller.
    if (!tableExiste(m_connexion, t.table)) {
        etat = TableAbsente;
        return 0;
    }
    return chargerTable(etat,
                        QStringLiteral("SELECT * FROM ") + t.table +
                            QStringLiteral(" ORDER BY ordre, ") + t.libelle,
                        liste, t.libelle, t.cle, true);
}

int TCReferences::ChargerListe(int& etat, const QString& table, TCReferenceItems& liste,
                               const QString& colonneLibelle, const QString& colonneCle) {
    if (etat >= 0)
        return etat;
    if (etat == TableAbsente)
        return 0;
    // The query uses the table and column names of the catalogue entry Verifier returns.
    const TTableReference& t = CatalogueReferences::Verifier(table, colonneCle, colonneLibelle);
    return chargerTable(etat,
                        QStringLiteral("SELECT * FROM ") + t.table +
                            QStringLiteral(" ORDER BY ordre, ") + t.libelle,
                        liste, t.libelle, t.cle, false);
}

// --- Telephone types --------------------------------------------------------------------------

int TCReferences::NbTypesTelephone() {
    const TTableReference& t = *CatalogueReferences::Trouver(CatalogueReferences::TypeTelephone);
    // Loads the list on the first call only; after that the state is a count of 0 or more, or
    // NonCharge when the table was empty or could not be opened.
    ChargerListe(m_etatTypesTelephone, t.table, m_typesTelephone, t.libelle, t.cle);
    return static_cast<int>(m_typesTelephone.size());
}

TCReferenceItem* TCReferences::TypeTelephone(int index) {
    if (index < 0 || index >= NbTypesTelephone())
        horsPlage(QStringLiteral("TypeTelephone"));
    return m_typesTelephone[static_cast<size_t>(index)].get();
}

bool TCReferences::TypeTelephoneParCode(int code, TCReferenceItem*& item) {
    item = nullptr;
    // Any error from loading or from the index check ends the search with a null item and false.
    try {
        const int n = NbTypesTelephone();
        for (int i = 0; i < n; ++i) {
            TCReferenceItem* type = TypeTelephone(i);
            if (type->code == code) {
                item = type;
                return true;
            }
        }
    } catch (...) {
        item = nullptr;
    }
    return false;
}

void TCReferences::ViderTypesTelephone() {
    m_typesTelephone.clear();
    // Resetting the state makes the next NbTypesTelephone read the table again.
    m_etatTypesTelephone = NonCharge;
}

// --- Groups -----------------------------------------------------------------------------------

// Reads ordre and inactif as stored, so that a later save writes them back unchanged.
int TCReferences::chargerGroupes() {
    if (m_etatGroupes >= 0)
        return m_etatGroupes;
    if (m_etatGroupes == TableAbsente)
        return 0;
    const QString table = CatalogueReferences::Groupe;
    if (!tableExiste(m_connexion, table)) {
        m_etatGroupes = TableAbsente;
        return 0;
    }
    // Unlike chargerTable, ordre comes from its column and not from the position, so the groups'
    // ordre snapshot matches the row unless its ordre is NULL.
    m_groupes.clear();
    std::unique_ptr<TCRecordSet> rs;
    if (m_connexion.OpenRecordSet(QStringLiteral("SELECT * FROM ") + table +
                                      QStringLiteral(" ORDER BY code_groupe"),
                                  rs)) {
        for (; !rs->Eof(); rs->Next()) {
            auto groupe = std::make_unique<TCRefGroupeItem>(
                rs->AsInteger(QStringLiteral("code_groupe")),
                rs->AsString(QStringLiteral("lib_groupe")),
                LireInactif(rs->Valeur(QStringLiteral("inactif"))),
                rs->AsInteger(QStringLiteral("ordre")),
                QVariant(rs->AsInteger(QStringLiteral("est_medecin"))));
            TEtatReference stocke = groupe->etat();
            stocke.inactif = brut(rs->Valeur(QStringLiteral("inactif")));
            stocke.ordre = brut(rs->Valeur(QStringLiteral("ordre")));
            stocke.data = brut(rs->Valeur(QStringLiteral("est_medecin")));
            groupe->m_stocke = stocke;
            m_groupes.push_back(std::move(groupe));
        }
    }
    m_etatGroupes = m_groupes.empty() ? NonCharge : static_cast<int>(m_groupes.size());
    // An empty table leaves the state NonCharge and returns -1, the same contract as chargerTable.
    return m_groupes.empty() ? -1 : m_etatGroupes;
}

int TCReferences::NbGroupes() {
    chargerGroupes();
    return static_cast<int>(m_groupes.size());
}

TCRefGroupeItem* TCReferences::Groupe(int index) {
    if (index < 0 || index >= NbGroupes())
        horsPlage(QStringLiteral("Groupe"));
    return m_groupes[static_cast<size_t>(index)].get();
}

bool TCReferences::GroupeParCode(int code, TCRefGroupeItem*& item) {
    item = nullptr;
    try {
        // A loading error returns false with a null item.
        NbGroupes();
    } catch (...) {
        return false;
    }
    for (const auto& g : m_groupes)
        if (g->code == code) {
            item = g.get();
            return true;
        }
    return false;
}

// The count follows the list, whatever the state was: a group added to an empty or missing
// table must not be dropped by a reload.
void TCReferences::AjouterGroupe(TCRefGroupeItem* item) {
    // Taking ownership first frees the item if loading throws. Loading before the push_back keeps
    // the reload from clearing m_groupes after the new group is in.
    std::unique_ptr<TCRefGroupeItem> groupe(item);
    NbGroupes();
    m_groupes.push_back(std::move(groupe));
    // From an empty table (NonCharge), one added group sets the state to 1, so the next NbGroupes
    // does not reload and lose it.
    m_etatGroupes = static_cast<int>(m_groupes.size());
}

void TCReferences::ViderGroupes() {
    m_groupes.clear();
    m_etatGroupes = NonCharge;
}

void TCReferences::noterEcrit(TCReferenceItem& item) {
    // The previous snapshot is copied into the lambda along with the item's address, so a rollback
    // can restore it through the item's guard after this call has returned.
    const std::optional<TEtatReference> avant = item.m_stocke;
    item.m_stocke = item.etat();
    TCReferenceItem* p = &item;
    m_connexion.AuRetourArriere(item.m_garde.proteger([p, avant] { p->m_stocke = avant; }));
}

void TCReferences::enregistrer(TCReferenceItem& item, TCTable& mapping, const QString& colonnes,
                               const QString& colonneLibelle,
                               const std::function<void()>& remplir) {
    // The data column follows from the label column: code_sexe for civilities, est_medecin for
    // groups, none for other lists.
    const QString data =
        colonneLibelle == QLatin1String("lib_civilite") ? QStringLiteral("code_sexe")
        : colonneLibelle == QLatin1String("lib_groupe") ? QStringLiteral("est_medecin")
                                                        : QString();
    const TLigneLue lue =
        item.m_stocke ? ligneStockee(*item.m_stocke, colonneLibelle, data) : TLigneLue();
    try {
        mapping.Enregistrer(
            item.code, item.m_garde, colonnes, [&](bool) { remplir(); }, &lue);
    } catch (const ELigneModifiee&) {
        // The flag stays set until the next save resets it.
        m_modifieAilleurs = true;
        // The message names the label as it was read when there is one, the edited one for a new
        // item.
        const QString libelle = item.m_stocke ? item.m_stocke->libelle : item.libelle;
        throw ELigneModifiee(QStringLiteral("L'élément « ") + libelle +
                             QStringLiteral(" » de la table ") + mapping.NomTable() +
                             QStringLiteral(" a été modifié ou supprimé sur un autre poste depuis "
                                            "le chargement de la liste : la liste a été "
                                            "rechargée. Refaites vos modifications."));
    }
    // The item holds its label as the row now does (cut to the column's length).
    item.libelle = mapping.FieldByName(colonneLibelle).AsString();
    noterEcrit(item);
}

void TCReferences::sauverGroupe(TCRefGroupeItem& groupe, TCTable& mapping) {
    // A stored group whose values match its snapshot is not written.
    if (groupe.code > 0 && !groupe.Modifie())
        return;
    enregistrer(groupe, mapping, kColonnesGroupe, QStringLiteral("lib_groupe"), [&] {
        mapping.FieldByName(QStringLiteral("lib_groupe")).SetAsString(groupe.libelle);
        mapping.FieldByName(QStringLiteral("est_medecin")).SetAsInteger(groupe.data.toInt());
        mapping.FieldByName(QStringLiteral("ordre")).SetAsInteger(groupe.ordre);
        // LireInactif brings inactif back to -1, 0 or 1 before it is written.
        mapping.FieldByName(QStringLiteral("inactif")).SetAsInteger(LireInactif(groupe.inactif));
    });
}

bool TCReferences::SauverGroupes(bool avecTransaction) {
    const QString emplacement = QStringLiteral("TCRefGroupeItem.Sauver");
    return ExecuterUnite(m_connexion, emplacement, emplacement, kTexteGroupes, avecTransaction,
                         [this] {
                             // Reset at the start of every save, so ModifieAilleurs speaks of the
                             // last save only.
                             m_modifieAilleurs = false;
                             TCTGlb_Groupe mapping(m_connexion);
                             // Loads the groups if needed, so saving an instance never loaded
                             // reads the table first.
                             NbGroupes();
                             for (const auto& g : m_groupes)
                                 sauverGroupe(*g, mapping);
                         });
}

// --- Saving lists -----------------------------------------------------------------------------

std::unique_ptr<TCTRef_Civilite> TCReferences::CreerTableCivilite() {
    return std::make_unique<TCTRef_Civilite>(m_connexion);
}

std::unique_ptr<TCTable> TCReferences::CreerTableGenerique(const QString& table,
                                                           const QString& colonneCle,
                                                           const QString& colonneLibelle) {
    return std::make_unique<TCTRef_Generic>(m_connexion, table, colonneCle, colonneLibelle, true);
}

// A new item placed after every stored one goes to the end of the table as it is at the save,
// which may hold items that another station added since the list was read: its ordre is read
// in the unit. 32767 is the ordre of rows stored without one, left out.
int TCReferences::ordreSuivant(const QString& table, int ordre) {
    // A table without an ordre column keeps the item's ordre.
    if (!m_connexion.ColonnesTable(table).contains(QStringLiteral("ordre")))
        return ordre;
    QSqlQuery& q = m_connexion.Preparer(QStringLiteral("SELECT MAX(ordre) FROM ") + table +
                                        QStringLiteral(" WHERE ordre < 32767"));
    m_connexion.Executer(q);
    // MAX over no matching row is NULL and gives 0. With item ordre 3 and a largest ordre of 12,
    // the result is 13; it never exceeds 32767.
    const int dernier = q.next() ? q.value(0).toInt() : 0;
    // Frees the prepared query's result before the unit writes.
    q.finish();
    return std::min(std::max(ordre, dernier + 1), 32767);
}

void TCReferences::sauverElements(TCReferenceItems& liste, TCTable& mapping,
                                  const QString& colonneLibelle, bool civilites) {
    m_modifieAilleurs = false;
    const QString colonnes =
        civilites ? kColonnesCivilite : colonneLibelle + QStringLiteral(", ordre, inactif");
    // finStockes is the index just past the last stored item: codes [4, 0, 7, 0, 0] give 3. Only
    // the new items at 3 and 4 get their ordre from ordreSuivant; the one at 1 keeps its own.
    size_t finStockes = 0;
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i]->code > 0)
            finStockes = i + 1;
    for (size_t i = 0; i < liste.size(); ++i) {
        TCReferenceItem* item = liste[i].get();
        // Deletions skip the concurrency check of enregistrer and do not touch the item.
        if (item->code < 0) {
            mapping.Delete(-item->code, false, false, true);
            continue;
        }
        // A stored item whose values match its snapshot is not written.
        if (item->code > 0 && !item->Modifie())
            continue;
        if (item->code == 0 && i >= finStockes)
            item->ordre = ordreSuivant(mapping.NomTable(), item->ordre);
        enregistrer(*item, mapping, colonnes, colonneLibelle, [&] {
            // The label is cut to 50 characters here; enregistrer then reads the label back from
            // the row.
            mapping.FieldByName(colonneLibelle).SetAsString(item->libelle.left(50));
            mapping.FieldByName(QStringLiteral("ordre")).SetAsInteger(item->ordre);
            mapping.FieldByName(QStringLiteral("inactif")).SetAsInteger(item->inactif);
            if (!civilites)
                return;
            // A plain item in a civility list writes code_sexe 0 and type_civilite 1.
            const auto* civilite = dynamic_cast<const TCReferenceCivilite*>(item);
            mapping.FieldByName(QStringLiteral("code_sexe"))
                .SetAsInteger(civilite ? civilite->code_sexe : 0);
            mapping.FieldByName(QStringLiteral("type_civilite"))
                .SetAsInteger(civilite ? civilite->type_civilite : 1);
        });
    }
}

namespace {
// The mapping must write the catalogue table it is given for.
void verifierMapping(const TCTable& mapping, const TTableReference& t) {
    // The names are compared ignoring case.
    if (mapping.NomTable().compare(t.table, Qt::CaseInsensitive) != 0)
        throw EErreur(QStringLiteral("La table « ") + mapping.NomTable() +
                      QStringLiteral(" » ne correspond pas à la table de référence « ") + t.table +
                      QStringLiteral(" »."));
}
} // namespace

bool TCReferences::CiviliteSave(TCReferenceItems& liste, TCTable& table, bool avecTransaction) {
    const QString emplacement = QStringLiteral("TCReferences.CiviliteSave");
    return ExecuterUnite(
        m_connexion, emplacement, emplacement, kTexteSauvegarde, avecTransaction, [&] {
            const TTableReference& t = *CatalogueReferences::Trouver(CatalogueReferences::Civilite);
            // The check runs inside the unit, so a mismatch ends it before any row is written.
            verifierMapping(table, t);
            sauverElements(liste, table, t.libelle, true);
        });
}

bool TCReferences::GenericSave(TCReferenceItems& liste, const QString& table, bool avecTransaction,
                               TCTable& mapping, const QString& colonneLibelle,
                               const QString& colonneCle) {
    const QString emplacement = QStringLiteral("TCReferences.GenericSave");
    return ExecuterUnite(m_connexion, emplacement, emplacement, kTexteSauvegarde, avecTransaction,
                         [&] {
                             const TTableReference& t =
                                 CatalogueReferences::Verifier(table, colonneCle, colonneLibelle);
                             verifierMapping(mapping, t);
                             sauverElements(liste, mapping, t.libelle, false);
                         });
}
