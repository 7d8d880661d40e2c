#pragma once

#include "core/GardeVie.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TCConnexion;
class TCReferences;
class TCTable;
class TCTRef_Civilite;

// The values of a reference item that a save writes, as they stand in its row (a NULL column
// as kNull).
struct TEtatReference {
    static constexpr int kNull = -2147483647 - 1;
    QString libelle;
    int inactif = 0;
    int ordre = 0;
    int data = 0;
    int code_sexe = 0;
    int type_civilite = 0;
    bool operator==(const TEtatReference&) const = default;
};

// One row of a reference table in memory. code: 0 for an item not stored yet, the stored key
// when positive; negative marks a stored row to be deleted (its key is the absolute value).
class TCReferenceItem {
public:
    TCReferenceItem() = default;
    TCReferenceItem(int code, const QString& libelle, int inactif = 0, int ordre = 0,
                    const QVariant& data = QVariant());
    virtual ~TCReferenceItem() = default;

    int code = 0;
    QString libelle;
    QVariant data;
    qint8 inactif = 0;
    int ordre = 0;

    bool EstInactif() const { return inactif == -1; }
    // True when a save has something to write: the item was not read from the base, or differs
    // from its row as read or last written.
    bool Modifie() const { return !m_stocke || !(*m_stocke == etat()); }

protected:
    // The values as a save writes them.
    virtual TEtatReference etat() const;

private:
    friend class TCReferences;
    TGardeVie m_garde;
    std::optional<TEtatReference> m_stocke;
};

class TCReferenceCivilite : public TCReferenceItem {
public:
    using TCReferenceItem::TCReferenceItem;
    int code_sexe = 0;     // 0 not stated, 1 male, 2 female
    int type_civilite = 0; // 1 patients, 2 correspondents, 3 both

protected:
    TEtatReference etat() const override;
};

// A user group of GLB_GROUPE; data holds est_medecin.
class TCRefGroupeItem : public TCReferenceItem {
public:
    using TCReferenceItem::TCReferenceItem;
    // A practitioners' group: data numeric and equal to -1.
    bool EstGroupeMedecin() const;
    // Writes the group list of the program's reference cache to GLB_GROUPE.
    static bool Sauver(TCReferences& references, bool avecTransaction);
};

using TCReferenceItems = std::vector<std::unique_ptr<TCReferenceItem>>;
using TCRefGroupeItems = std::vector<std::unique_ptr<TCRefGroupeItem>>;

Q_DECLARE_METATYPE(TCReferenceItem*)

// The reference cache and the loaders and savers of the reference tables.
//
// Load states: NonCharge, TableAbsente, or the number of items loaded (0 or more). The global
// instance (the program context's) serves the telephone types and the user groups; the pages create
// their own instance for the loaders and savers, with lists that they own.
class TCReferences {
public:
    static constexpr int NonCharge = -1;
    static constexpr int TableAbsente = -9;

    explicit TCReferences(TCConnexion& connexion);
    ~TCReferences();
    TCReferences(const TCReferences&) = delete;
    TCReferences& operator=(const TCReferences&) = delete;

    TCConnexion& connexion() const { return m_connexion; }

    // Fill the caller's list (TCReferenceCivilite items for the civilities); return the number of
    // items, -1 for an empty table (the state then stays NonCharge), 0 for a missing civility
    // table. A query error passes to the caller.
    int ChargerCivilites(int& etat, TCReferenceItems& liste);
    int ChargerListe(int& etat, const QString& table, TCReferenceItems& liste,
                     const QString& colonneLibelle, const QString& colonneCle);

    int NbTypesTelephone();
    // The type at a 0-based index; raises EErreur beyond the last.
    TCReferenceItem* TypeTelephone(int index);
    // Searches the telephone types of this cache; false on any error.
    bool TypeTelephoneParCode(int code, TCReferenceItem*& item);
    void ViderTypesTelephone();

    int NbGroupes();
    TCRefGroupeItem* Groupe(int index);
    bool GroupeParCode(int code, TCRefGroupeItem*& item);
    // The list takes ownership.
    void AjouterGroupe(TCRefGroupeItem* item);
    void ViderGroupes();
    // Writes this instance's group list to GLB_GROUPE.
    bool SauverGroupes(bool avecTransaction);

    // Drop-down lists whose entries carry a TCReferenceItem* as item data (QComboBox or any
    // type with count(), itemData(int), currentIndex() and setCurrentIndex(int)).
    template <typename ListeDeroulante>
    static void SelectionnerCode(ListeDeroulante& liste, int code);
    template <typename ListeDeroulante> static int CodeSelectionne(const ListeDeroulante& liste);

    std::unique_ptr<TCTRef_Civilite> CreerTableCivilite();
    // A mapping of a catalogue table whose columns default to NULL.
    std::unique_ptr<TCTable> CreerTableGenerique(const QString& table, const QString& colonneCle,
                                                 const QString& colonneLibelle);

    // Insert (code 0, new key written back), update (positive) or delete (negative) each item.
    // Errors are shown here; the result says whether everything was written.
    bool CiviliteSave(TCReferenceItems& liste, TCTable& table, bool avecTransaction);
    bool GenericSave(TCReferenceItems& liste, const QString& table, bool avecTransaction,
                     TCTable& mapping, const QString& colonneLibelle, const QString& colonneCle);
    // The last save failed because another station had changed or deleted one of the rows
    // since the list was read: the list is to be read again.
    bool ModifieAilleurs() const { return m_modifieAilleurs; }

private:
    int chargerTable(int& etat, const QString& sql, TCReferenceItems& liste,
                     const QString& colonneLibelle, const QString& colonneCle, bool civilites);
    int chargerGroupes();
    void sauverElements(TCReferenceItems& liste, TCTable& mapping, const QString& colonneLibelle,
                        bool civilites);
    void sauverGroupe(TCRefGroupeItem& groupe, TCTable& mapping);
    // After its row is written: the item's values are those of the row, and again those before
    // if the unit rolls back.
    void noterEcrit(TCReferenceItem& item);
    // Writes an item, its stored row checked against the one read.
    void enregistrer(TCReferenceItem& item, TCTable& mapping, const QString& colonnes,
                     const QString& colonneLibelle, const std::function<void()>& remplir);
    int ordreSuivant(const QString& table, int ordre);

    TCConnexion& m_connexion;
    TCReferenceItems m_typesTelephone;
    int m_etatTypesTelephone = NonCharge;
    TCRefGroupeItems m_groupes;
    int m_etatGroupes = NonCharge;
    bool m_modifieAilleurs = false;
};

// inactif as stored: -1, 0 and 1 as they are, anything else (NULL included) 0.
qint8 LireInactif(const QVariant& valeur);

template <typename ListeDeroulante>
void TCReferences::SelectionnerCode(ListeDeroulante& liste, int code) {
    try {
        liste.setCurrentIndex(-1);
        for (int i = 0; i < liste.count(); ++i) {
            const TCReferenceItem* item = liste.itemData(i).template value<TCReferenceItem*>();
            if (item && item->code == code) {
                liste.setCurrentIndex(i);
                return;
            }
        }
    } catch (...) {
    }
}

template <typename ListeDeroulante>
int TCReferences::CodeSelectionne(const ListeDeroulante& liste) {
    const int i = liste.currentIndex();
    if (i < 0)
        return 0;
    const TCReferenceItem* item = liste.itemData(i).template value<TCReferenceItem*>();
    return item ? item->code : 0;
}
