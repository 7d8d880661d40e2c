#pragma once

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

class TCConnexion;

// One patient as listed (read from GLB_PATIENT).
class TCPatientSmallItem {
public:
    int code_patient = 0;
    QString nom;
    QString prenom;
    QDate date_naissance;
    QString nom_naissance;
    QString adresse;
    QString code_postal;
    QString ville;
    QString numero_dossier;
    int code_medecin = 0;
};

// The patients found by a search.
class TCPatientListe {
public:
    // The most rows one search reads.
    static constexpr int LimiteLignes = 250;

    explicit TCPatientListe(TCConnexion& connexion) : m_connexion(connexion) {}
    TCPatientListe(const TCPatientListe&) = delete;
    TCPatientListe& operator=(const TCPatientListe&) = delete;

    // Appends the patients whose code is the text (a whole number), else those whose name
    // starts with it, in name and first-name order. Errors are shown here.
    bool Charger(const QString& recherche, bool avecTransaction);
    void Vider() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    const TCPatientSmallItem& Items(int index) const { return *m_items.at(index); }

private:
    TCConnexion& m_connexion;
    std::vector<std::unique_ptr<TCPatientSmallItem>> m_items;
};

// The search text as a patient code: true for a whole number.
bool EstCodePatient(const QString& texte, int* code = nullptr);
