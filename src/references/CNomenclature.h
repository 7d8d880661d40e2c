#pragma once

#include "core/GardeVie.h"

#include <QString>

#include <memory>
#include <vector>

class TCConnexion;
class TCTable;

// One row of REF_NOMENCLATURE: an element of a gateway's code list. code_nomcl follows the code
// convention of the reference items (0 new, positive stored, negative to delete).
class TCNomenclatureItem {
public:
    int code_nomcl = 0;
    int code_passerelle = 0;
    QString nomenclature;
    QString code_element;
    QString nature;
    QString libelle;
    QString valeur;

private:
    friend class TCNomenclatures;
    TGardeVie m_garde;
};

// The nomenclature elements a page works on. Loads append; only the owner empties the list.
class TCNomenclatures {
public:
    explicit TCNomenclatures(TCConnexion& connexion);
    TCNomenclatures(const TCNomenclatures&) = delete;
    TCNomenclatures& operator=(const TCNomenclatures&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    TCNomenclatureItem* Item(int index) const;
    // The list takes ownership.
    void Ajouter(TCNomenclatureItem* item);
    // Frees the item at index.
    void Supprimer(int index);
    void Vider();

    // Appends the rows matching the filters given (gateway > 0, texts not empty). Errors are
    // shown here; false then.
    bool Charger(int codePasserelle, const QString& nomenclature, const QString& nature);
    // The elements of a stored gateway, once: nothing when the list already holds one of its
    // elements, nor for a gateway not stored yet (code 0 or less).
    bool ChargerPasserelle(int codePasserelle);
    // Inserts, updates or deletes every element, then drops those with a negative code. Errors
    // are shown here; false then.
    bool Sauver();

private:
    void sauverElement(TCNomenclatureItem& item, TCTable& mapping);
    void retirerSupprimes();

    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCNomenclatureItem>> m_items;
    TGardeVie m_garde;
};
