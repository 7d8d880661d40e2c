#pragma once

#include "core/GardeVie.h"

#include <QString>

#include <memory>
#include <vector>

class TCConnexion;
class TCRecordSet;

// One acts key (a row of RCT_CLE_ACTE). A code of 0 or less: not stored yet.
class TCCleActe {
public:
    int code = 0;
    int code_medecin = 0;
    int code_cac = 0;
    QString libelle;
    double indice = 0;
    double pourcentage = 0;
    double base_calcul = 0;
    int inactif = 0; // -1 inactive, 0 active

    // Reads the current row: NULL owners read as 0, a NULL label as empty, NULL decimals as 0,
    // inactif as -1 only when the column holds -1.
    void Lire(TCRecordSet& rs);

private:
    friend class TCClesActes;
    TGardeVie m_garde;
};

// The acts keys of one owner. The program keeps two lists for the whole run: the keys of the
// logged-in user (personal page) and the practice's, owned by the supervisor.
class TCClesActes {
public:
    explicit TCClesActes(TCConnexion& connexion) : m_connexion(connexion) {}

    bool Charge = false;
    // The owners of the last load, which a new key takes over.
    int code_medecin = 0;
    int code_cac = 0;

    // Appends the keys of the owners (a code of 0 or less is no condition), sorted by label; the
    // list is not emptied first. Sets Charge, even after a failure (reported here).
    void Charger(int codeMedecin, int codeCac, bool avecTransaction);
    void Vider();
    // Inserts the keys not stored yet and updates the others; there is no delete. False after a
    // failure (reported here).
    bool Sauver(bool avecTransaction);

    int Count() const { return static_cast<int>(m_cles.size()); }
    TCCleActe* Item(int i) const { return m_cles.at(i).get(); }
    // A new key of the list's owners.
    TCCleActe* Ajouter(const QString& libelle);

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCCleActe>> m_cles;
};
