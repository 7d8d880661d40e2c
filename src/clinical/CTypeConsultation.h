#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TCConnexion;
class TCRecordSet;

// CON_TYPE_CONSULTATION: the consultation types of the user groups.
class TCTCon_Type_Consultation : public TCTable {
public:
    explicit TCTCon_Type_Consultation(TCConnexion& connexion);
};

// CON_SCRIPT: the tasks of the consultation types, one row a task.
class TCTCon_Script : public TCTable {
public:
    explicit TCTCon_Script(TCConnexion& connexion);
};

// One task of a consultation type's script.
class TCScriptItem {
public:
    // Kinds of task (type_element); below 1 marks a task to delete at the next save.
    enum Genre { Courrier = 1, Formulaire = 3, Questionnaire = 5 };

    int code = 0; // code_script, 0 while not stored
    int type_element = 0;
    int code_element = 0;
    int ordre = 0;
    QString incidence; // carried unchanged; empty for a new task
    // Display label (not stored), from the element's table; empty while not found.
    QString libelle;
    // The labels were looked for (an element deleted since keeps an empty label).
    bool libelleCherche = false;

    bool ASupprimer() const { return type_element < 1; }
    // The label, or a text saying the element no longer exists.
    QString LibelleAffiche() const;

private:
    friend class TCType_Consultation;
    friend class TCType_Consultations;
    TGardeVie m_garde;
};

// A consultation type of a group, with its ordered script of tasks.
class TCType_Consultation {
public:
    explicit TCType_Consultation(TCConnexion& connexion) : m_connexion(connexion) {}

    int code = 0; // code_type_cons, 0 while not stored
    int code_groupe = 0;
    QString libelle;
    int options = 0; // bit 0: a consultation of this type changes who follows the patient
    bool scriptCharge = false;

    static constexpr int LongueurLibelle = 50;

    int NbTaches() const { return static_cast<int>(m_script.size()); }
    TCScriptItem* Tache(int i) const { return m_script.at(static_cast<size_t>(i)).get(); }
    // Appends a new task (code 0, empty incidence).
    TCScriptItem* AjouterTache(int typeElement, int codeElement, const QString& libelle);
    // The tasks kept get ordre 1, 2, 3 ... in script order.
    void NumeroterTaches();

    // Replaces the script with the rows of CON_SCRIPT of the type (0: this type's code). A
    // failure is not reported (false; the script holds what was read).
    bool ChargerScript(int codeType = 0);
    // Fills the display labels of the tasks from their elements' tables, in one statement a kind.
    bool DeterminerScriptLibelle();
    // Inserts or updates the type's row (label cut to 50 characters).
    bool Sauver(bool avecTransaction);
    // Writes the script: deletes the tasks marked, inserts the new ones, updates the others;
    // the tasks deleted leave the script. Either all of it is written or nothing.
    bool SauverScript(bool avecTransaction);
    // Deletes the whole script, then the type's row; the type's code goes back to 0.
    bool Supprimer(bool avecTransaction);

private:
    friend class TCType_Consultations;
    void lireScript(TCRecordSet& rs);
    void ecrireScript(TCTCon_Script& table);
    void ecrireTache(TCTCon_Script& table, TCScriptItem& tache);

    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCScriptItem>> m_script;
    TGardeVie m_garde;
};

// The consultation types, each with its script loaded.
class TCType_Consultations {
public:
    explicit TCType_Consultations(TCConnexion& connexion) : m_connexion(connexion) {}

    // Appends the types of the group (every group when 0 or below) and of the codes given (all
    // when none), by label, each with its script. A failure is not reported: the types read so
    // far stay (false).
    bool Charger(int codeGroupe, const QList<int>& codes = {});
    // The conditions of Charger's statements, with their bound values.
    static QString Condition(int codeGroupe, const QList<int>& codes,
                             QList<QPair<QString, QVariant>>& parametres);

    int Count() const { return static_cast<int>(m_items.size()); }
    TCType_Consultation* Item(int i) const { return m_items.at(static_cast<size_t>(i)).get(); }
    TCType_Consultation* ParCode(int code) const;
    int IndexDe(const TCType_Consultation* type) const;
    TCType_Consultation* Ajouter(std::unique_ptr<TCType_Consultation> type);
    // Frees the type; false when it is not in the list.
    bool Retirer(TCType_Consultation* type);
    void Vider() { m_items.clear(); }

private:
    void lire(int codeGroupe, const QList<int>& codes);

    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCType_Consultation>> m_items;
};

// The data of the consultation types page: the types of one group and the type being edited,
// whose script the page's validation writes.
class TCDefinitionTypesConsultation {
public:
    explicit TCDefinitionTypesConsultation(TCConnexion& connexion) : Types(connexion) {}

    TCType_Consultations Types;
    int code_groupe = 0;                    // 0: every group
    TCType_Consultation* Courant = nullptr; // a type of Types, or none

    // The group's types, none current. A failure is not reported (false).
    bool Charger();
    // Writes the current type's script (nothing without one).
    bool Sauver(bool avecTransaction);
};
