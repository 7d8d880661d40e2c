#pragma once

#include "setup/Demo.h"
#include "setup/Insertion.h"

#include <QDate>
#include <QPair>

#include <functional>
#include <memory>
#include <random>

// Generates patients with their clinical data: consultations, history items and comments,
// identifiers in the gateways, and rows in every patient table that the record merge moves.
// The same seed gives the same practice.
class TGenerateurPatients {
public:
    TGenerateurPatients(TCConnexion& connexion, TCles& cles, TCabinet cabinet, quint32 graine);
    ~TGenerateurPatients();

    // nombre patients, committed every parLot; progression receives the patients done so far.
    void generer(int nombre, int parLot, const std::function<void(int)>& progression);
    // The demo practice's 60 patients, two of whom are recorded twice.
    void genererDemo();
    // Rows inserted so far, all tables together.
    qint64 lignes() const { return m_lignes; }

    // Tables of the record merge that hold nothing but a key and code_patient, with their key.
    static const QList<QPair<QString, QString>>& TablesSimples();

private:
    struct Identite {
        QString nom, prenom, nomNaissance, adresse, codePostal, ville, dossier;
        QDate naissance;
        bool femme = false;
        int medecin = 0;
    };
    struct Clinique {
        bool complet = false;                    // at least one row in every table
        bool generique = true;                   // history items and identifiers drawn at random
        QList<int> antecedents;                  // when not generique
        QList<int> commentes;                    // history items that carry a comment
        QList<QPair<int, QString>> identifiants; // (gateway, identifier)
    };
    struct Requetes;

    void ouvrirLot();
    void fermerLot();
    int entre(int min, int max); // both included
    bool chance(int pourMille);
    const QString& parmi(const QStringList& liste);
    Identite tirerIdentite();
    int inserer(const Identite& id, const Clinique& clinique);
    void insererConsultations(int patient, const Identite& id, bool complet);
    void insererAntecedents(int patient, const Clinique& clinique);
    void insererIdentifiants(int patient, const Clinique& clinique);
    void insererTablesSimples(int patient, const Identite& id, bool complet);
    QString texteConsultation();

    TCConnexion& m_connexion;
    TCles& m_cles;
    TCabinet m_cabinet;
    std::mt19937 m_alea;
    std::unique_ptr<Requetes> m_requetes;
    qint64 m_lignes = 0;
    int m_numero = 0;
};
