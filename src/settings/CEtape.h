#pragma once

#include "core/GardeVie.h"
#include "settings/CStyle.h"

class TCConnexion;

#include <QList>
#include <QString>

#include <array>
#include <memory>

// One step of the consultation sequence, with the placements of its seven windows.
class TCEtape {
public:
    // 1 identity, 2 consultation, 3 prescription, 4 history, 5 synthesis.
    explicit TCEtape(int type);

    int type;
    TCPositionFenetre signaletique;
    TCPositionFenetre consultation;
    TCPositionFenetre ordonnance;
    TCPositionFenetre antecedent;
    TCPositionFenetre synthese;
    TCPositionFenetre sa; // starts 350 x 175
    TCPositionFenetre historique;

    // The caption in the step list ("inconnue" for a type outside 1 to 5).
    QString Libelle() const;
    static QString LibelleType(int type);
    // The caption offered by the add dialog (empty outside 1 to 5).
    static QString LibelleAjout(int type);

    // The seven placements, in the order above; their names are the window name followed by
    // the step type ("signaletique2").
    QList<TCPositionFenetre*> Positions();
};

// The consultation steps of a user: the personal option "EtapesConsultation" (the types joined
// by ";") and five slots, the sequence ending at the first empty one.
class TCEtapes {
public:
    static constexpr int NombreEtapes = 5;

    // Slot 0 holds a consultation step, the others are empty.
    explicit TCEtapes(TCConnexion& connexion);

    int code_param_medecin = 0; // the "EtapesConsultation" row, 0 when there is none
    int code_medecin = 0;

    // Reads the user's steps and the placements of their windows.
    bool Charger(int codeMedecin);
    // Filled slots from slot 0 to the first empty one; an empty slot 0 receives a
    // consultation step first.
    int Count();
    // Writes the types of the first Count steps; a new row's key is kept for the next save.
    bool Sauver();
    // The stored form of the first Count steps ("1;2;3").
    QString FormeStockee();

    TCEtape* Etape(int index) const { return m_etapes.at(index).get(); }
    // Puts a step in a slot (nullptr empties it); the previous step is freed.
    void DefinirEtape(int index, std::unique_ptr<TCEtape> etape);
    // Takes the step out of its slot, which becomes empty.
    std::unique_ptr<TCEtape> Prendre(int index);
    void Vider();

private:
    void lire(int codeMedecin);

    TCConnexion& m_connexion;

    std::array<std::unique_ptr<TCEtape>, NombreEtapes> m_etapes;
    TGardeVie m_garde;
};

class TCUserOption;

// What the "Déroulement Consultation" page edits: the user's steps and the number of headings
// shown open in the consultation, prescription and synthesis trees (0 to 10; a stored value
// outside that range counts as 0).
class TCDeroulementConsultation {
public:
    static constexpr int NtoMaximum = 10;

    TCDeroulementConsultation(TCConnexion& connexion, TCUserOption& options)
        : m_connexion(connexion), m_options(options) {}

    int ntoConsultation = 0;
    int ntoOrdonnance = 0;
    int ntoSynthese = 0;
    // The step types of the list, in order.
    QList<int> types;

    bool Charger();
    // Puts the listed steps (at most five) into the user's slots, keeping the window placements
    // of the steps already there, saves the sequence, then the three numbers.
    bool Sauver(bool avecTransaction);

    static int DansIntervalle(int valeur);

private:
    void sauverNombres();

    TCConnexion& m_connexion;
    TCUserOption& m_options;
};
