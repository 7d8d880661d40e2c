#pragma once

#include "core/CTables.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

class TCConnexion;

// Record mappings of the consultations, which this program only reads.
class TCTCon_Consultation : public TCTable {
public:
    explicit TCTCon_Consultation(TCConnexion& connexion);
};

class TCTCon_Sous_Consultation : public TCTable {
public:
    explicit TCTCon_Sous_Consultation(TCConnexion& connexion);
};

// One consultation of a patient (a row of CON_CONSULTATION).
class TCConsultation {
public:
    int code_consultation = 0;
    int code_patient = 0;
    int code_medecin = 0;
    QDateTime date_creation;
    QString donnees;
    int type_consultation = 0;
    bool locked = false; // the column holds -1
};

// The consultations of one patient, oldest first.
class TCConsultations {
public:
    explicit TCConsultations(TCConnexion& connexion);
    ~TCConsultations();
    TCConsultations(const TCConsultations&) = delete;
    TCConsultations& operator=(const TCConsultations&) = delete;

    // Replaces the list with the patient's consultations; errors are shown here.
    bool Charger(int code_patient, bool avecTransaction);
    int Count() const { return static_cast<int>(m_items.size()); }
    const TCConsultation& Items(int index) const { return *m_items.at(index); }

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCConsultation>> m_items;
    std::unique_ptr<TCTCon_Consultation> m_tableConsultation;
    std::unique_ptr<TCTCon_Sous_Consultation> m_tableSousConsultation;
};
