#pragma once

#include <QString>

#include <memory>
#include <vector>

class TCConnexion;
class TCRecordSet;

// One item of a saved filter (a row of PAR_FILTRE_DETAILS).
struct TCFiltreItem {
    int code_item_filtre = 0;
    int code_filtre = 0;
    int operateur = 0;
    int type_item = 0;
    int code = 0;
    QString champ_fusion;
    QString incidence_reponse1;
    QString incidence_reponse2;
    int type_valeurs = 0;
    QString reponse1;
    QString reponse2;
    int contexte = 0; // NULL read as 0

    static std::unique_ptr<TCFiltreItem> Lire(const TCRecordSet& rs);
};

// A saved filter of the medical-records application, read here only to be offered by name.
class TCFiltreCustom {
public:
    int code_filtre = 0;
    int code_medecin = 0;
    QString libelle;
    int hors_contexte = 1; // NULL read as 1
    std::vector<std::unique_ptr<TCFiltreItem>> items;

    bool ChargerDetails(TCConnexion& connexion, bool avecTransaction);
};

class TCFiltres {
public:
    explicit TCFiltres(TCConnexion& connexion) : m_connexion(connexion) {}

    std::vector<std::unique_ptr<TCFiltreCustom>> items;

    // Every filter by label, each with its items.
    bool Charger(bool avecTransaction = true);
    // The filter of that code, null when there is none.
    TCFiltreCustom* ParCode(int code) const;

private:
    void lire();

    TCConnexion& m_connexion;
};
