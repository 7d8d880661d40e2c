#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TCConnexion;

// Record mappings of the history tables.
class TCTAnt_Antecedent : public TCTable {
public:
    explicit TCTAnt_Antecedent(TCConnexion& connexion);
};

class TCTAnt_Classe : public TCTable {
public:
    explicit TCTAnt_Classe(TCConnexion& connexion);
};

class TCTAnt_TC_Antecedent_Classe : public TCTable {
public:
    explicit TCTAnt_TC_Antecedent_Classe(TCConnexion& connexion);
};

// A history item of the shared library (a row of ANT_ANTECEDENT).
class TCAntecedent {
public:
    explicit TCAntecedent(TCConnexion& connexion, int code = 0, const QString& libelle = QString());

    int code = 0; // 0 while not stored
    QString libelle;
    // The class of the group being edited: a class code, 0 while being worked out or after being
    // taken out of a class, -1 for the catch-all "Divers".
    int classe = 0;
    int code_tc = 0;      // key of its assignment row, 0 when none
    bool modifie = false; // its label was changed

    // Deletes its assignment rows, then its row.
    bool Supprimer(bool avecTransaction);
    // Number of patient history items that use it; 99 when the check fails.
    int VerifierSupprimable(bool avecTransaction);

private:
    friend class TCAntecedents;
    friend class TCClassesAntecedent;
    // code_classe of its assignment row as last read or written, so that an unchanged
    // assignment is not written again.
    int m_classeStockee = 0;
    TCConnexion& m_connexion;
    TGardeVie m_garde;
};

// Receives the progress texts of a merge; the page shows each one at once.
using TProgressionFusion = std::function<void(const QString& texte)>;

// The library of history items. One instance lives for the whole run (Antecedents).
class TCAntecedents {
public:
    explicit TCAntecedents(TCConnexion& connexion) : m_connexion(connexion) {}
    TCConnexion& connexion() const { return m_connexion; }

    // How long the last progress text of a merge stays before the merge returns.
    static int DureeAffichageFin; // milliseconds, 1000

    bool Charger();
    // Writes the new and the relabelled items.
    bool Sauver(bool avecTransaction = true);
    // The first item with that code.
    TCAntecedent* ParCode(int code) const;
    // Moves every patient history item and comment of the obsolete item to the kept one, in one
    // unit that either completes or changes nothing; a patient who had both keeps one entry.
    // Raises on failure; a run that is ending (Application::arretDemande) stops it before its
    // next statement, rolled back. The obsolete item stays in the library, unused.
    void Fusionner(int conserve, int obsolete, const TProgressionFusion& progression = {});

    int Count() const { return static_cast<int>(m_items.size()); }
    TCAntecedent* Item(int i) const { return m_items.at(i).get(); }
    TCAntecedent* Ajouter(std::unique_ptr<TCAntecedent> antecedent);
    // Frees an item of the list; false when it is not in it.
    bool Retirer(TCAntecedent* antecedent);
    void Vider() { m_items.clear(); }

private:
    void lire();
    void ecrire(TCTAnt_Antecedent& table, TCAntecedent& antecedent);
    // The two items' labels, by code; raises when one is gone.
    QHash<int, QString> exigerPresents(int conserve, int obsolete);
    // Deletes the obsolete entries of the patients who have both items; returns how many.
    int fusionnerDoubles(int conserve, int obsolete);
    TCConnexion& cnx() const { return m_connexion; }

    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCAntecedent>> m_items;
};

// A class of history items of a group or a user (a row of ANT_CLASSE).
class TCClasseAntecedent {
public:
    TCClasseAntecedent(int code = 0, const QString& libelle = QString());

    int code = 0; // 0 while not stored, -1 for the catch-all "Divers"
    QString libelle;
    int code_origine = -1; // during a copy, the code of the class copied

private:
    friend class TCClassesAntecedent;
    TGardeVie m_garde;
};

// The classes of a group (and of a user). After every load the last one is the catch-all
// "Divers" (code -1), which is never stored.
class TCClassesAntecedent {
public:
    // A group without classes of its own uses those of the reference group (groupeReferent,
    // GroupeDefaut of the practice options).
    explicit TCClassesAntecedent(TCConnexion& connexion, int groupeReferent = 0)
        : m_connexion(connexion), m_groupeReferent(groupeReferent) {}

    int code_medecin = 0;
    int code_groupe = 0;

    // The classes of the group and of the user. A group without classes of its own uses the
    // reference group's (GroupeDefaut), unless sansRepli is set: then only "Divers" comes back.
    bool Charger(int codeGroupe, int codeMedecin, bool sansRepli);
    // Gives each item of the library the class it belongs to in this list, "Divers" (-1) when
    // none: one query.
    bool AssignerClasse(TCAntecedents& antecedents, bool avecTransaction);
    // Makes every class but the catch-all a new class of the group, remembering its origin.
    void PreparerCopie(int codeGroupe);
    // After a copy saved: the items take the new code of the class copied from theirs, as new
    // assignments; the others lose their class.
    void ReporterCopie(TCAntecedents& antecedents) const;
    // Inserts the new classes and renames the stored ones.
    bool Sauver(bool avecTransaction);
    // Inserts, moves or deletes the assignment rows of the library's items.
    bool SauverAffectation(TCAntecedents& antecedents, bool avecTransaction);
    // Deletes a class with its assignment rows and frees it.
    bool SupprimerClasse(TCClasseAntecedent* classe, bool avecTransaction);

    // After a class was deleted with its assignment rows: its items become "Divers", and the
    // items whose stored row was in it will need a new row, whatever class they were moved to.
    void OublierAffectations(TCAntecedents& antecedents, int codeClasse) const;

    int Count() const { return static_cast<int>(m_classes.size()); }
    TCClasseAntecedent* Item(int i) const { return m_classes.at(i).get(); }
    TCClasseAntecedent* ParCode(int code) const;
    // Number of classes with a positive code (0: the group has no class of its own).
    int NombreClassesStockees() const;
    // Adds a class before the catch-all, which stays last.
    TCClasseAntecedent* Ajouter(std::unique_ptr<TCClasseAntecedent> classe);

private:
    std::optional<int> groupeEffectif(int codeGroupe, bool sansRepli);
    void lireClasses(int groupe, int codeMedecin);
    void ajouterDivers();
    void lireAffectations(TCAntecedents& antecedents);
    void ecrireClasse(TCTAnt_Classe& table, TCClasseAntecedent& classe);
    void ecrireAffectation(TCTAnt_TC_Antecedent_Classe& table, TCAntecedent& antecedent);
    void retirer(TCClasseAntecedent* classe);
    TCConnexion& cnx() const { return m_connexion; }

    TCConnexion& m_connexion;
    int m_groupeReferent;
    std::vector<std::unique_ptr<TCClasseAntecedent>> m_classes;
    TGardeVie m_garde;
};
