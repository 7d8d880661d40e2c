#pragma once

#include "core/GardeVie.h"
#include "references/CReferences.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCConnexion;
class TCMedecin;
class TCMedecins;
class TCOptionItem;
class TCRecordSet;
class TCUtilisateur;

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
    // Removes a key never stored (code 0 or less) from the list; a stored key stays (it can only
    // be made inactive) and the result is false.
    bool Retirer(const TCCleActe* cle);
    // A warning, empty when no other key of the list (inactive ones included) has this label
    // (labels compared trimmed, without regard to case). Only a warning: the practice's other
    // program stores keys that share a label, and the save writes them as they are.
    QString LibelleEnDouble(const TCCleActe* cle, const QString& libelle) const;

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCCleActe>> m_cles;
};

// One bank (a row of RCT_BANQUE). A code of 0 or less: not stored yet.
class TCBanque {
public:
    int code = 0;
    QString raison_sociale;
    QString ville;
    int ordre = 0;
    int inactif = 0; // -1 inactive

    // A NULL name reads as "sans nom", NULL integers as 0.
    void Lire(TCRecordSet& rs);

private:
    friend class TCBanques;
    TGardeVie m_garde;
};

// The banks of the practice. A bank is never deleted.
class TCBanques {
public:
    explicit TCBanques(TCConnexion& connexion) : m_connexion(connexion) {}

    // Set once Charger has run, even after a failure.
    bool Charge = false;

    // Appends the banks by rank, then name. Failures are reported here.
    void Charger(bool avecTransaction);
    // Inserts the new banks (the columns this program does not handle stay NULL) and updates the
    // name, town, rank and state of the others, a bank stored without a name included. False
    // after a failure (reported here).
    bool Sauver(bool avecTransaction);

    int Count() const { return static_cast<int>(m_banques.size()); }
    TCBanque* Item(int i) const { return m_banques.at(i).get(); }
    // "Nouvelle banque", rank 9999, active.
    TCBanque* Ajouter();
    void Deplacer(int de, int vers);
    // Every bank takes the rank of its place in the list, from 1.
    void Numeroter();

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCBanque>> m_banques;
};

// What the personal accounting page edits: the logged-in user's option "RECETTTE_ACTIVE"
// (numeric value 1 when the user keeps receipts of his own, text value the codes of the users
// allowed to reach them, joined by ";") and the user's acts keys.
class TCRecettePersonnelle {
public:
    // Without a logged-in user there is nothing to load nor to write.
    TCRecettePersonnelle(TCUtilisateur* utilisateur, TCClesActes& cles)
        : m_utilisateur(utilisateur), m_cles(cles) {}

    bool active = false;
    // The allowed codes, as written in the option.
    QStringList autorises;
    // Set when the keys were edited: only then are they written.
    bool ClesModifiees = false;

    TCClesActes& Cles() const { return m_cles; }
    // Reads the option (created when missing), then empties and reloads the user's keys.
    bool Charger();
    bool Sauver(bool avecTransaction);

    // The codes of an option text: split at ";", each piece trimmed, empty pieces skipped.
    static QStringList CodesAutorises(const QString& valeur);

private:
    TCUtilisateur* m_utilisateur;
    TCClesActes& m_cles;
    TCOptionItem* m_option = nullptr;
};

// What the practice-wide accounting page edits: the acts keys of the practice (those of the
// user named "superviseur"), the payment modes and the banks. Modes and banks are loaded when
// the page first shows them, and only what was loaded is written.
class TCRecetteCabinet {
public:
    TCRecetteCabinet(TCConnexion& connexion, TCMedecins& medecins, TCClesActes& cles);

    bool ClesModifiees = false;
    // Set by the page when the modes are to be written.
    bool ModesModifies = false;

    TCClesActes& Cles() const { return m_cles; }
    // The supervisor found by the last Charger, null when the practice has none.
    TCMedecin* Superviseur() const { return m_superviseur; }
    // Empties the keys and reloads those of the supervisor; false when there is no supervisor.
    bool Charger();
    // Keys when edited, modes when modified, banks when loaded.
    bool Sauver(bool avecTransaction);

    TCReferenceItems Modes;
    bool ModesCharges() const { return m_modesCharges; }
    // Empties the modes and reads them again; a query error passes to the caller.
    void ChargerModes();
    TCReferenceItem* AjouterMode();
    // A mode never stored leaves the list (true); a stored one stays.
    bool RetirerMode(int index);
    void DeplacerMode(int de, int vers);

    TCBanques Banques;

private:
    TCConnexion& m_connexion;
    TCMedecins& m_medecins;
    TCClesActes& m_cles;
    TCMedecin* m_superviseur = nullptr;
    TCReferences m_references;
    int m_etatModes = TCReferences::NonCharge;
    bool m_modesCharges = false;
};

// Decimals of the acts keys as the user reads and types them: French format, a comma before
// the decimals. At most 10 digits before the comma and 5 after, so that every value typed is
// held exactly enough by a double to come back as typed from either server.
namespace DecimalFr {
constexpr int ChiffresEntiers = 10;
constexpr int Decimales = 5;
// The value of a text typed ("12,50", "0,1"), or false with the reason, in French, for the
// field named champ. Negative values, a point, units and signs are refused.
bool Lire(const QString& texte, const QString& champ, double& valeur, QString& erreur);
// For an edit field: up to 5 decimals, no trailing zeros ("12,35", "0,1", "3").
QString Saisie(double valeur);
// For a list column: at least one integer digit and always two decimals ("1,00", "12,35").
QString Colonne(double valeur);
} // namespace DecimalFr
