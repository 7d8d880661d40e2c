#pragma once

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/GardeVie.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCConnexion;
class TCRecordSet;
class TCOptionItem;
class TCUserOption;
class TCStylesUtilisateur;
class TCClassesAntecedent;
class TCAntecedents;
class TCReferences;

// Record mapping of GLB_MEDECIN. adeli, ref_interface, cps_empreinte and cps_numero are missing
// from older databases; the mapping writes only the columns the table has.
class TCTGlb_Medecin : public TCTable {
public:
    explicit TCTGlb_Medecin(TCConnexion& connexion);
};

// A capability flag of a user (a "PEUT_" personal option) and its value.
using TDroits = QList<QPair<QString, bool>>;

// One row of GLB_MEDECIN: a doctor, a member of the staff or one of the two service accounts
// ("superviseur" and "doctor", recognised by their nom in lower case).
//
// The passwords are kept as typed because the medical-records application reads the same
// columns; they are never written to a message or a log. Compare them with SecretsEgaux.
class TCMedecin {
public:
    // The groups of the reference cache given decide the doctor flag of a user whose est_medecin
    // leaves it to the group (none: such a user is not a doctor).
    explicit TCMedecin(TCConnexion& connexion, TCReferences* references = nullptr)
        : m_connexion(connexion), m_references(references) {}

    int code_medecin = 0;
    QString nom;
    QString prenom;
    QString titre;
    QString titre_suite;
    QString initiales;
    int code_groupe = 0;
    QString adresse;
    QString code_postal;
    QString ville;
    QString telephone1, telephone2, telephone3, telephone4;
    int type_tel1 = 0, type_tel2 = 0, type_tel3 = 0, type_tel4 = 0;
    QString e_mail;
    QString mot_passe_medecin;
    QString mot_passe_secretaire;
    // -1 a doctor, -9 not a doctor, anything else: the group decides. NULL is held as 0.
    int est_medecin = 0;
    QString connected;           // read, never written
    QString dernier_responsable; // read (compacted), never written
    int inactif = 0;
    QString info_pers1, info_pers2, info_pers3, info_pers4;
    QString adeli;
    QString ref_interface;
    QString cps_empreinte;
    int cps_numero = 0;
    bool est_remplacant = false;
    QString cps_empreinte2;

    // Derived from est_medecin and the user's group (see CalculerEstMedecin).
    bool EstMedecin = false;
    // Set by TCMedecins::Charger: -1 for an inactive user or a service account, else the rank
    // among the other users.
    int RangActif = -1;

    // Telephone slot n (1 to 4); other numbers raise an error.
    QString& Telephone(int n);
    int& TypeTel(int n);

    bool EstSuperviseur() const;
    bool EstDoctor() const;
    bool EstCompteService() const { return EstSuperviseur() || EstDoctor(); }

    // Fills the record from the current row of "SELECT * FROM GLB_MEDECIN ...". Columns missing
    // from the row read as their defaults.
    void Charger(TCRecordSet& rs);
    // EstMedecin from est_medecin, and from the group reference data when est_medecin is
    // neither -1 nor -9 (false when the group is unknown). est_remplacant is cleared for a
    // user who is not a doctor.
    void CalculerEstMedecin();
    // Updates the row, or inserts it when code_medecin is 0 and takes the new code. Errors are
    // shown here; the result says whether the row was written. When the unit of work rolls
    // back, a new user gets its code back to 0.
    // A stored user is written column by column: only what differs from the row as read, and
    // only if another station has not changed those columns since (then the save fails with a
    // message naming the user). Alone (not inside the caller's unit), the user is then read
    // again.
    bool Sauver(bool avecTransaction);
    // After a save that failed because another station had changed the row: reads the row again
    // (the values typed are lost) and gives true. False when that was not the failure.
    bool RechargerSiModifieAilleurs();
    // The last save failed that way and the record was read again.
    bool Recharge() const { return m_recharge; }

    // The capability flags that the user page edits, in the order in which they are saved, with
    // their values when the option is missing.
    static const TDroits& DroitsParDefaut();
    // The capability flags of this user. For a stored user, a missing option is created with its
    // default (as every read of a personal flag does); for a new user (code 0) the defaults,
    // and nothing is written.
    TDroits LireDroits() const;
    // Saves the user, then (under the code it now has) the given capability flags, in one unit
    // of work when avecTransaction. False when something was not saved.
    bool SauverAvecDroits(const TDroits& droits, bool avecTransaction);

    TCConnexion& connexion() const { return m_connexion; }

private:
    void remplirTable(TCTGlb_Medecin& table) const;
    void ecrire();
    QString libelleLu();
    void sauverDroits(const TDroits& droits);

    TCConnexion& m_connexion;
    TCReferences* m_references;
    // The row as read or last written (empty for a user not read from the database).
    // The row as read, kept as the driver gave it until it is needed by name (lue()).
    TLigneBrute m_brute;
    TLigneLue m_lue;
    TLigneLue& lue();
    bool m_modifieAilleurs = false;
    bool m_recharge = false;
    TGardeVie m_garde;
};

// The list of all users. The program context holds one; the user page builds its own.
class TCMedecins {
public:
    // The users' doctor flags come from the groups of the reference cache given.
    explicit TCMedecins(TCConnexion& connexion, TCReferences* references = nullptr);
    TCMedecins(const TCMedecins&) = delete;
    TCMedecins& operator=(const TCMedecins&) = delete;
    ~TCMedecins();

    // -1 until loaded; -9: counts as empty, no load is attempted.
    int Etat() const { return m_count; }
    void MarquerVide() { m_count = -9; }

    // Loads ("nom, prenom") on first use.
    int Count();
    // Appends one record per row of "SELECT * FROM GLB_MEDECIN ORDER BY " + ordre and numbers
    // the active users. ordre is a list of column names of the program.
    void Charger(const QString& ordre);
    // Takes ownership; loads the list first when needed.
    TCMedecin* Ajouter(std::unique_ptr<TCMedecin> medecin);
    // Raises "Appel à MedecinByIndex avec un paramètre hors limite" outside 0 to Count-1.
    TCMedecin* MedecinByIndex(int index);
    bool ParCode(int code, TCMedecin*& medecin);
    TCMedecin* ParRangActif(int rang);
    int NombreActifs();
    TCMedecin* Superviseur();
    TCMedecin* Doctor();

    TCConnexion& connexion() const { return m_connexion; }
    TCReferences* references() const { return m_references; }

private:
    TCMedecin* premierNomme(const QString& nomMinuscule);
    void chargerLignes(const QString& ordre);

    TCConnexion& m_connexion;
    TCReferences* m_references;
    int m_count = -1;
    std::vector<std::unique_ptr<TCMedecin>> m_liste;
};

// The logged-in user with its personal context. The program context's current user is made by
// the login.
class TCUtilisateur {
public:
    // The records belong to the user list, not to this object. Medecin and Responsable start as
    // the given user. The user's history classes fall back on those of the reference group and
    // are given to the items of the history library when there is one.
    TCUtilisateur(TCMedecin* medecin, TCMedecins& medecins, int groupeReferent = 0,
                  TCAntecedents* antecedents = nullptr);
    TCUtilisateur(const TCUtilisateur&) = delete;
    TCUtilisateur& operator=(const TCUtilisateur&) = delete;
    ~TCUtilisateur();

    TCMedecin* Medecin;
    TCMedecin* Responsable;
    std::vector<TCMedecin*> Responsables;

    TCUserOption& Options() const { return *m_options; }
    TCStylesUtilisateur& Styles() const { return *m_styles; }
    // The antecedent class assignments, loaded with the personal options.
    TCClassesAntecedent& ClassesAntecedent() const { return *m_classes; }

    // The personal context of a session: options, antecedent classes (given to the items of the
    // history library) and styles.
    void ChargerContexte();
    // Gives the items of the history library the user's classes.
    void AssignerClasseAntecedent();

    // The user's option; a missing one is created (and saved) with the default.
    TCOptionItem* OptionNum(const QString& mnemonique, int defaut);
    TCOptionItem* OptionBool(const QString& mnemonique, bool defaut);
    TCOptionItem* Option(const QString& mnemonique);
    TCOptionItem* OptionChaine(const QString& mnemonique, const QString& defaut);

    void ChargerResponsables();
    void ChoisirDernierResponsable();

    // The codes of a "LISTE_RESPONSABLES" value, in order; parts that are not decimal integers
    // are left out.
    static QList<int> CodesResponsables(const QString& valeur);

private:
    TCOptionItem* option(const QString& mnemonique, int num, const QString& chaine);
    void lireListeResponsables();

    TCMedecins& m_medecins;
    TCAntecedents* m_antecedents;
    std::unique_ptr<TCUserOption> m_options;
    std::unique_ptr<TCClassesAntecedent> m_classes;
    std::unique_ptr<TCStylesUtilisateur> m_styles;
};

// One row of GLB_GROUPE. A negative code marks a group to delete, 0 a new group.
class TCGroupe {
public:
    explicit TCGroupe(TCConnexion& connexion) : m_connexion(connexion) {}
    TCGroupe(TCConnexion& connexion, int code, const QString& libelle, bool estMedecin,
             int ordreGroupe = 0, int inactifGroupe = 0);

    int code_groupe = 0;
    QString lib_groupe;
    bool est_medecin = false;
    int ordre = 0;
    int inactif = 0;

    // Fills the group from the current row; each column is read only when present.
    void Charger(TCRecordSet& rs);
    // True when no user belongs to the group. False after an error.
    bool EstVide(bool avecTransaction);

private:
    friend class TCGroupes;
    // The stored flag as read: a flag left as it was is written back unchanged (the system
    // group is stored with 1, which the reference data does not count as a doctor group).
    int m_estMedecinLu = 0;
    TCConnexion& m_connexion;
    TGardeVie m_garde;
};

// A list of groups. The program context holds one.
class TCGroupes {
public:
    explicit TCGroupes(TCConnexion& connexion) : m_connexion(connexion) {}
    TCGroupes(const TCGroupes&) = delete;
    TCGroupes& operator=(const TCGroupes&) = delete;

    int Count() const { return static_cast<int>(m_liste.size()); }
    TCGroupe* Item(int index) const { return m_liste.at(index).get(); }
    TCGroupe* Ajouter(std::unique_ptr<TCGroupe> groupe);
    // Drops a group of the list (one never saved); the pointer is then invalid.
    void Retirer(const TCGroupe* groupe);

    // Appends one group per row of "SELECT * FROM GLB_GROUPE ORDER BY " + ordre.
    bool Charger(bool avecTransaction, const QString& ordre);
    TCGroupe* ParCode(int code) const;
    // Deletes the groups of negative code (and drops them from the list), inserts the new ones
    // and updates the others with their label, doctor flag, order and state. When the unit of
    // work rolls back, the list and the codes go back to what they were.
    bool Sauvegarder(bool avecTransaction);

private:
    void sauverGroupe(TCTGlb_Groupe& table, int index);
    void supprimer(TCTGlb_Groupe& table, int index);

    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCGroupe>> m_liste;
    TGardeVie m_garde;
};
