#pragma once

#include "setup/Insertion.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>

// Inserts rows with keys handed out by TCles, one prepared statement per table.
class TChargeur {
public:
    TChargeur(TCConnexion& connexion, TCles& cles) : m_connexion(connexion), m_cles(cles) {}
    // Inserts one row: the key column first, then the others; returns the key.
    int ajouter(const QString& table, const QStringList& colonnes, const QVariantList& valeurs);
    // Sends the rows still waiting in the batches; before the commit.
    void vider();
    TCConnexion& connexion() { return m_connexion; }
    TCles& cles() { return m_cles; }

private:
    TCConnexion& m_connexion;
    TCles& m_cles;
    std::map<QString, std::unique_ptr<TInsertion>> m_insertions;
};

// What the patient generator needs to know of the practice.
struct TCabinet {
    QList<int> medecins;          // doctors who follow patients
    QList<int> utilisateurs;      // every user who writes in records
    QList<int> antecedents;       // ANT_ANTECEDENT codes
    QList<int> typesConsultation; // CON_TYPE_CONSULTATION codes
    QList<int> interfaces;        // gateways that carry patient identifiers
};

namespace Demo {

// The minimum any practice needs to start: the system group with the "superviseur" and
// "doctor" accounts, the doctors' and secretaries' groups, the referent group option.
void ChargerSocle(TChargeur& chargeur);

// The demo practice: users, reference tables, history library and classes, questionnaires and
// forms, consultation types, letter templates, gateways, shortcuts, accounting, options.
TCabinet ChargerCabinet(TChargeur& chargeur);

// The volumes of a large practice: villes towns, utilisateurs users spread over 20 new groups,
// antecedents history items. Deterministic: the same counts give the same rows.
void ChargerVolumes(TChargeur& chargeur, int villes, int utilisateurs, int antecedents);

// Codes the demo fixes (the socle's groups and accounts).
enum : int {
    GroupeSysteme = 1,
    GroupeMedecins = 2,
    GroupeSecretariat = 3,
    GroupeParamedical = 4,
    CompteSuperviseur = 1,
    CompteDoctor = 2
};

} // namespace Demo
