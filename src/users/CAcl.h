#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"

#include <memory>
#include <vector>

class TCConnexion;
class TCRecordSet;

// Record mapping of ACL_MEDECIN.
class TCTAcl_Medecin : public TCTable {
public:
    explicit TCTAcl_Medecin(TCConnexion& connexion);
};

// One entry of a user's access list: code_medauth may act on the consultations of
// code_medecin.
class TCAclItem {
public:
    int code_acl = 0; // 0 while unsaved
    int code_medecin = 0;
    int code_medauth = 0;
    int code_groupe = 0;
    // Deleted at the next save.
    bool Supprime = false;

    // Fills the entry from the current row. Errors are shown here.
    void AssignerChamps(TCRecordSet& rs);

    const TGardeVie& garde() const { return m_garde; }

private:
    TGardeVie m_garde;
};

// An owning list of access entries.
class TCAclCustom {
public:
    TCAclCustom() = default;
    TCAclCustom(const TCAclCustom&) = delete;
    TCAclCustom& operator=(const TCAclCustom&) = delete;
    virtual ~TCAclCustom() = default;

    int Count() const { return static_cast<int>(m_liste.size()); }
    TCAclItem* Item(int index) const { return m_liste.at(static_cast<size_t>(index)).get(); }
    TCAclItem* Ajouter(std::unique_ptr<TCAclItem> item);
    // Removes and frees the entry (one never saved).
    void Retirer(TCAclItem* item);
    // An entry not marked for deletion authorises this user.
    bool EstAutorise(int code) const;

protected:
    std::vector<std::unique_ptr<TCAclItem>> m_liste;
};

// The access list of one user (the owner).
class TCAclMedecin : public TCAclCustom {
public:
    explicit TCAclMedecin(TCConnexion& connexion) : m_connexion(connexion) {}

    int code_medecin = 0;

    // Appends the owner's stored entries to the list. False after a shown error.
    bool ChargerDroitSurMedecin(int code, bool avecTransaction);
    // Deletes the marked entries, inserts the new ones (which take their keys) and updates the
    // others. If the unit rolls back, new entries get key 0 again and the marked ones stay.
    bool Sauvegarder(bool avecTransaction);

    // The names a settings page uses: the owner's list, as given by code_medecin.
    bool Charger() { return ChargerDroitSurMedecin(code_medecin, true); }
    bool Sauver(bool avecTransaction) { return Sauvegarder(avecTransaction); }

    TCConnexion& connexion() const { return m_connexion; }

private:
    void sauverItem(TCTAcl_Medecin& table, TCAclItem& item);

    TCConnexion& m_connexion;
    TGardeVie m_garde;
};
