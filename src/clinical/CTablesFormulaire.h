#pragma once

#include <QString>

#include <memory>
#include <vector>

class TCConnexion;

// A code and a name, the item of the simple choice lists.
struct TCustomItemData {
    int code = 0;
    QString libelle;
};

// The released (or never versioned) master forms of one page type, by name: a read-only list
// of FTD_FORMULAIRE offered as choices (page type 1: the multi-patient forms).
class TCFormulairesCustom {
public:
    explicit TCFormulairesCustom(TCConnexion& connexion) : m_connexion(connexion) {}

    // Appends; false after a reported error.
    bool Charger(int typePage, bool avecTransaction);
    // The statement Charger runs (the page type bound to ":type").
    QString Requete() const;

    int Count() const { return static_cast<int>(m_items.size()); }
    const TCustomItemData& Item(int i) const { return *m_items.at(static_cast<size_t>(i)); }
    void Vider() { m_items.clear(); }

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCustomItemData>> m_items;
};

// A master form as the task dialog of the consultation types lists it.
struct TCFormulaire {
    int code_formulaire = 0;
    QString nom;
    int type_page = 0;
    int no_version = 0;
    int code_original = 0;
    int statut_release = 0;
    QString label_release; // NULL read as empty
    QString macro_date_normale;
};

// Every master form (without a master page), by name.
class TCFormulaires {
public:
    explicit TCFormulaires(TCConnexion& connexion) : m_connexion(connexion) {}

    // Replaces the list. A failure is not reported: the list holds what was read (false).
    bool Charger();
    QString Requete() const;

    int Count() const { return static_cast<int>(m_items.size()); }
    const TCFormulaire& Item(int i) const { return *m_items.at(static_cast<size_t>(i)); }
    const TCFormulaire* ParCode(int code) const;

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCFormulaire>> m_items;
};
