#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"

#include <QString>

#include <memory>
#include <vector>

// The record mapping of OPT_RACCOURCI. Its statements write the column "groups" in back
// quotes on MySQL, where GROUPS is a reserved word from 8.0 on.
class TCTOpt_Raccourci : public TCTable {
public:
    explicit TCTOpt_Raccourci(TCConnexion& connexion);
    QString NomSql(const QString& colonne) const override;
};

// A shortcut that launches an outside program (a row of OPT_RACCOURCI). Flags are 1 or 0.
// A negative code marks a stored shortcut to delete at the next save.
class TCRaccourciItem {
public:
    int code_raccourci = 0;
    QString libelle;
    QString mnemonique;
    QString chemin;
    QString params;
    int ordre = 0;
    int waitEndProcess = 0;
    int actifLogin = 0;
    int actifListe = 0;
    int actifDossier = 0;
    QString groups;       // "*" or the group codes, each between commas
    QString users;        // "*" or the user codes, each between commas
    QString computername; // workstation names ("*" is a wildcard)
    int reduceApp = 0;
    int ImageIndex = 0;
    // Only modified shortcuts are written by TCRaccourcis::Sauver.
    bool Modifie = false;

private:
    friend class TCRaccourcis;
    TGardeVie m_garde;
};

// The shortcuts of the practice.
class TCRaccourcis {
public:
    explicit TCRaccourcis(TCConnexion& connexion) : m_connexion(connexion) {}

    // The whole list (group and user 0), or what a user of a group is offered. Without the
    // table OPT_RACCOURCI the list is empty and Count stays -1, without any message.
    bool Charger(bool avecTransaction, int codeGroupe, int codeMedecin);
    // Deletes, inserts and updates the modified shortcuts, then drops the deleted ones.
    bool Sauver(bool avecTransaction);

    // -1 until loaded, else the number of shortcuts.
    int Count() const { return m_count; }
    TCRaccourciItem* Item(int index) const { return m_items.at(index).get(); }
    // Appends a shortcut; the count follows the list once it has been loaded.
    TCRaccourciItem* Ajouter(std::unique_ptr<TCRaccourciItem> item);
    // Removes a shortcut from the list without touching the database (one never saved).
    void Retirer(int index);

    // The rule of Charger for one shortcut: groups "*" or holding ",group," (when the group is
    // positive), users "*" or holding ",user," (when the user is positive).
    static bool Autorise(const TCRaccourciItem& item, int codeGroupe, int codeMedecin);
    // Copies of the shortcuts of this list that Charger would give for that group and user,
    // ordered like it (ordre, then libelle); shortcuts marked for deletion are left out.
    // Nothing is read from or written to the database.
    std::unique_ptr<TCRaccourcis> Filtrer(int codeGroupe, int codeMedecin) const;

private:
    void lireLignes(int codeGroupe, int codeMedecin);
    void ecrire(TCTOpt_Raccourci& table, TCRaccourciItem& item);
    void retirerSupprimes();
    TCConnexion& cnx() const { return m_connexion; }

    TCConnexion& m_connexion;
    int m_count = -1;
    std::vector<std::unique_ptr<TCRaccourciItem>> m_items;
    TGardeVie m_garde;
};
