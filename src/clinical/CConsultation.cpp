/*
 * Reads a patient's consultations into memory. The two table mappings declare the columns of
 * CON_CONSULTATION and CON_SOUS_CONSULTATION. TCConsultations::Charger fills its list from one
 * parameterized query ordered by creation date. Charger empties the list before it runs, so after
 * a failed load the list is empty or holds only the rows read before the failure.
 */
#include "clinical/CConsultation.h"

#include "core/CConnexion.h"

// Declares each column with its kind, then builds the default insert statement once every column
// of the table is declared.
TCTCon_Consultation::TCTCon_Consultation(TCConnexion& connexion)
    : TCTable(QStringLiteral("CON_CONSULTATION"), connexion) {
    AddChamp(QStringLiteral("code_consultation"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_patient"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_medecin"), GenreChamp::Entier);
    AddChamp(QStringLiteral("date_creation"), GenreChamp::DateHeure);
    AddChamp(QStringLiteral("donnees"), GenreChamp::GrandTexte);
    AddChamp(QStringLiteral("type_consultation"), GenreChamp::Entier);
    AddChamp(QStringLiteral("locked"), GenreChamp::PetitEntier);
    BuildDefaultInsertString();
}

TCTCon_Sous_Consultation::TCTCon_Sous_Consultation(TCConnexion& connexion)
    : TCTable(QStringLiteral("CON_SOUS_CONSULTATION"), connexion) {
    AddChamp(QStringLiteral("code_ligne"), GenreChamp::Entier);
    AddChamp(QStringLiteral("code_consultation"), GenreChamp::Entier);
    AddChamp(QStringLiteral("niveau"), GenreChamp::Entier);
    AddChamp(QStringLiteral("genre"), GenreChamp::Entier);
    AddChamp(QStringLiteral("donnees"), GenreChamp::GrandTexte);
    AddChamp(QStringLiteral("code_donnee"), GenreChamp::Entier);
    AddChamp(QStringLiteral("no_ordre"), GenreChamp::Entier);
    BuildDefaultInsertString();
}

TCConsultations::TCConsultations(TCConnexion& connexion)
    : m_connexion(connexion), m_tableConsultation(std::make_unique<TCTCon_Consultation>(connexion)),
      m_tableSousConsultation(std::make_unique<TCTCon_Sous_Consultation>(connexion)) {}

TCConsultations::~TCConsultations() = default;

bool TCConsultations::Charger(int code_patient, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCConsultations.Charger");
    // Emptied before the unit runs, so the list never mixes two patients' consultations, even when
    // the query cannot be opened.
    m_items.clear();
    // ExecuterUnite runs the lambda as one unit, with the place and message text given here, and
    // passes avecTransaction through.
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement de la liste des consultations.\r\nDétails : "),
        avecTransaction, [&] {
            std::unique_ptr<TCRecordSet> rs;
            // When the statement cannot be opened, the lambda returns with nothing added, and
            // Charger's result comes from ExecuterUnite.
            if (!m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT * FROM CON_CONSULTATION WHERE CODE_PATIENT = :patient "
                                   "ORDER BY date_creation"),
                    rs, 0, {qMakePair(QStringLiteral(":patient"), QVariant(code_patient))}))
                return;
            for (; !rs->Eof(); rs->Next()) {
                auto c = std::make_unique<TCConsultation>();
                c->code_consultation = rs->AsIntegerOu(QStringLiteral("code_consultation"), 0);
                c->code_patient = rs->AsIntegerOu(QStringLiteral("code_patient"), 0);
                c->code_medecin = rs->AsIntegerOu(QStringLiteral("code_medecin"), 0);
                // date_creation is read only when the result has that column; otherwise it stays a
                // default, null QDateTime.
                if (rs->AColonne(QStringLiteral("date_creation")))
                    c->date_creation =
                        TCConnexion::FieldAsDateTime(rs->Valeur(QStringLiteral("date_creation")));
                c->donnees = rs->AsStringOu(QStringLiteral("donnees"));
                c->type_consultation = rs->AsIntegerOu(QStringLiteral("type_consultation"), 0);
                // Only -1 counts as locked: 1 or any other non-zero value reads as false, and so
                // does NULL, which falls back to 0.
                c->locked = rs->AsIntegerOu(QStringLiteral("locked"), 0) == -1;
                m_items.push_back(std::move(c));
            }
        });
}
