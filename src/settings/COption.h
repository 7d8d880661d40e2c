#pragma once

#include "core/CTables.h"
#include "core/GardeVie.h"
#include "settings/CEtape.h"

#include <QString>
#include <QVariant>

#include <array>
#include <memory>
#include <vector>

class TCConnexion;

// One row of OPT_PARAM_MEDECIN in memory. A code of 0 (or below) means the row was never saved.
class TCOptionItem {
public:
    explicit TCOptionItem(TCConnexion& connexion);
    TCOptionItem(TCConnexion& connexion, int codeParamMedecin, const QString& mnemonique,
                 int codeMedecin, int valeurNum, const QString& valeurChaine);

    int code_param_medecin = 0;
    QString mnemonique;
    int code_medecin = 0;
    int valeur_num = 0;
    QString valeur_chaine;

    bool AsBoolean() const { return valeur_num != 0; }
    void setAsBoolean(bool valeur) { valeur_num = valeur ? -1 : 0; }

    // Reads the row (code_medecin, mnemonique); false when there is none or on error.
    bool Charger(int codeMedecin, const QString& mnemonique, bool avecTransaction);
    // Inserts or updates the row. Errors are reported here; the result says whether it was saved.
    bool Sauver(bool avecTransaction);
    // The row as it was read (lower-case column names): a save then writes only what changed,
    // without reading the row again.
    void SetLue(const TLigneLue& ligne);

private:
    TCConnexion& cnx() const { return *m_connexion; }
    void ecrire();
    void enregistrer(TCTOpt_Param_Medecin& table);
    TCConnexion* m_connexion;
    TLigneLue m_lue;
    // The connection's count of writes of the row when m_lue was taken.
    quint64 m_ecrituresLues = 0;
    TGardeVie m_garde;
};

using TCOptionItems = std::vector<std::unique_ptr<TCOptionItem>>;

// One of the 15 free fields of the patient record ("CHAMP_LIBRE_" + n).
struct TChampLibre {
    int valeur = 0;
    QString libelle;
};

// The practice-wide options: rows of OPT_PARAM_MEDECIN whose code_medecin is -1.
class TCReferenceItem;
class TCReferences;

class TCGlobaleOption {
public:
    static constexpr int NombreChampsLibres = 15;

    // The telephone types come from the reference cache given.
    TCGlobaleOption(TCConnexion& connexion, TCReferences& references);
    TCGlobaleOption(const TCGlobaleOption&) = delete;
    TCGlobaleOption& operator=(const TCGlobaleOption&) = delete;

    int GroupeDefaut = 0;
    std::array<TChampLibre, NombreChampsLibres> ChampsLibres;

    // True when the options are loaded and a default group is known. Without a default group the
    // application is asked to stop.
    bool Charger();
    bool Find(const QString& mnemonique, TCOptionItem*& item);
    TCOptionItem* GetOption(const QString& mnemonique);
    TCOptionItem* Ajouter(const QString& mnemonique, const QString& valeurChaine,
                          bool avecTransaction, int valeurNum);
    TCOptionItem* GetOptionDefaut(const QString& mnemonique, int defaut);
    // The telephone type offered for slot position + 1 of a correspondent or of a patient: the
    // type the option names, else the type at the same place of the reference list, else the
    // first one; null when there is no telephone type at all.
    TCReferenceItem* TypeTelephoneCorrespondant(int position);
    TCReferenceItem* TypeTelephonePatient(int position);

    int Count() const { return static_cast<int>(m_items.size()); }
    TCOptionItem* Item(int i) const { return m_items.at(i).get(); }

private:
    void chargerLignes(QString& derniere);
    void analyserChampLibre(const QString& mnemonique, int valeur, const QString& libelle);
    bool chercherEnMemoire(const QString& mnemonique, TCOptionItem*& item) const;
    bool chercherEnBase(const QString& mnemonique, TCOptionItem*& item);
    TCOptionItem* ajouterItem(std::unique_ptr<TCOptionItem> item);
    TCReferenceItem* typeTelephone(const QString& prefixe, int position);
    TCConnexion& cnx() const { return m_connexion; }

    TCConnexion& m_connexion;
    TCReferences& m_references;
    TCOptionItems m_items;
};

// Heading slots 1 to 9 of a user (only 1 to 5 are ever loaded).
struct TPlanLevel {
    QString rtf;
    int taille = -1;
};

// The personal options of one user: rows of OPT_PARAM_MEDECIN carrying the user's code.
class TCUserOption {
public:
    TCUserOption(TCConnexion& connexion, int codeMedecin, int codeGroupe);
    TCUserOption(const TCUserOption&) = delete;
    TCUserOption& operator=(const TCUserOption&) = delete;

    int code_medecin;
    int code_groupe;
    int ListeLimite = 150;
    int FiltreCourrier = 1;
    int NtoConsultation = 1;
    int NtoOrdonnance = 1;
    int NtoSynthese = 1;
    // The consultation steps of the user (loaded last by Charger).
    TCEtapes Etapes;

    void Charger();
    bool Find(const QString& mnemonique, TCOptionItem*& item) const;
    TCOptionItem* Ajouter(int codeMedecin, const QString& mnemonique, bool avecTransaction,
                          int valeurNum, const QString& valeurChaine);

    QString PlanLevelRtf(int niveau) const;
    int PlanLevelTaille(int niveau) const;
    // The slot as loaded (niveau 1 to 9).
    const TPlanLevel& PlanLevel(int niveau) const { return m_planLevels.at(niveau); }

    int Count() const { return static_cast<int>(m_items.size()); }
    TCOptionItem* Item(int i) const { return m_items.at(i).get(); }

private:
    void chargerLignes();
    void lireLigne(const QString& mnemonique, const QVariant& num, const QVariant& chaine);
    TCConnexion& cnx() const { return m_connexion; }

    TCConnexion& m_connexion;
    TCOptionItems m_items;
    std::array<TPlanLevel, 10> m_planLevels; // index 0 is never loaded
};

// Built-in defaults of the five heading styles.
class TCDefaultOption {
public:
    int PlanLevelTailleDefaut(int niveau) const;
    QString PlanLevelRtfDefaut(int niveau) const;
};
