#pragma once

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
    bool Sauver(bool avecTransaction);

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

private:
    void remplirTable(TCTGlb_Medecin& table) const;
    void inserer();
    void mettreAJour();
    bool sauverDroits(const TDroits& droits);
    TGardeVie m_garde;
};

// The list of all users. The process-wide instance is Medecins; the user page builds its own.
class TCMedecins {
public:
    // The connection given, or the program's connection when none is given.
    explicit TCMedecins(TCConnexion* connexion = nullptr);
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

private:
    TCConnexion& cnx() const;
    TCMedecin* premierNomme(const QString& nomMinuscule);
    void chargerLignes(const QString& ordre);

    TCConnexion* m_connexion;
    int m_count = -1;
    std::vector<std::unique_ptr<TCMedecin>> m_liste;
};

// The logged-in user with its personal context. The process-wide instance is
// UtilisateurCourant, made by the login.
class TCUtilisateur {
public:
    // The records belong to the user list (by default the process-wide Medecins), not to this
    // object. Medecin and Responsable start as the given user.
    explicit TCUtilisateur(TCMedecin* medecin, TCMedecins* medecins = nullptr);
    TCUtilisateur(const TCUtilisateur&) = delete;
    TCUtilisateur& operator=(const TCUtilisateur&) = delete;
    ~TCUtilisateur();

    TCMedecin* Medecin;
    TCMedecin* Responsable;
    std::vector<TCMedecin*> Responsables;

    TCUserOption& Options() const { return *m_options; }
    TCStylesUtilisateur& Styles() const { return *m_styles; }
    // The antecedent class assignments, loaded with the personal options.
    TCClassesAntecedent& ClassesAntecedent() const;

    // The personal context of a session: options (with the antecedent classes) and styles.
    void ChargerContexte();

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
    TCMedecins* liste() const;
    TCOptionItem* option(const QString& mnemonique, int num, const QString& chaine);
    void lireListeResponsables();

    TCMedecins* m_medecins;
    std::unique_ptr<TCUserOption> m_options;
    std::unique_ptr<TCStylesUtilisateur> m_styles;
};

// One row of GLB_GROUPE. A negative code marks a group to delete, 0 a new group.
class TCGroupe {
public:
    TCGroupe() = default;
    TCGroupe(int code, const QString& libelle, bool estMedecin, int ordreGroupe = 0,
             int inactifGroupe = 0);

    int code_groupe = 0;
    QString lib_groupe;
    bool est_medecin = false;
    int ordre = 0;
    int inactif = 0;

    // Fills the group from the current row; each column is read only when present.
    void Charger(TCRecordSet& rs);
    // True when no user belongs to the group. False after an error.
    bool EstVide(bool avecTransaction);
};

// A list of groups. The process-wide instance is Groupes.
class TCGroupes {
public:
    TCGroupes() = default;
    TCGroupes(const TCGroupes&) = delete;
    TCGroupes& operator=(const TCGroupes&) = delete;

    int Count() const { return static_cast<int>(m_liste.size()); }
    TCGroupe* Item(int index) const { return m_liste.at(index).get(); }
    TCGroupe* Ajouter(std::unique_ptr<TCGroupe> groupe);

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

    std::vector<std::unique_ptr<TCGroupe>> m_liste;
    TGardeVie m_garde;
};
