#pragma once

#include "core/GardeVie.h"

#include <QString>

#include <memory>
#include <vector>

class TCConnexion;

// A patient's identifier in another software (a row of SIG_INTERFACE). libelle is the gateway's
// name, read through the join and never written.
class TCSigInterfaceItem {
public:
    int code_sig_interface = 0;
    int code_patient = 0;
    int code_interface = 0;
    QString identifiant;
    QString libelle;

    // Inserts (code 0 or less) or updates the row; code_patient is never changed by an update.
    // Errors are shown here.
    bool Save(TCConnexion& connexion, bool ownTransaction);

private:
    TGardeVie m_garde;
};

// The identifiers of one patient.
class TCSigInterfaces {
public:
    explicit TCSigInterfaces(TCConnexion& connexion) : m_connexion(connexion) {}
    TCSigInterfaces(const TCSigInterfaces&) = delete;
    TCSigInterfaces& operator=(const TCSigInterfaces&) = delete;

    bool Charger(int code_patient, bool ownTransaction);
    bool Charge() const { return m_charge; }
    int Count() const { return static_cast<int>(m_items.size()); }
    TCSigInterfaceItem* Items(int index) const { return m_items.at(index).get(); }

private:
    TCConnexion& m_connexion;
    bool m_charge = false;
    std::vector<std::unique_ptr<TCSigInterfaceItem>> m_items;
};
