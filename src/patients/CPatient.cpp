/*
 * Searches GLB_PATIENT for the patient list. A search text made only of ASCII digits is matched
 * exactly against the patient code, and any other text is matched as the start of a name. Each row
 * read becomes a TCPatientSmallItem appended to the list, and reading stops after LimiteLignes
 * rows. The whole search runs inside ExecuterUnite, which receives the transaction flag and the
 * error text.
 */
#include "patients/CPatient.h"

#include "core/CConnexion.h"
#include "platform/Cp1252.h"

namespace {
// Characters of GLB_PATIENT.nom.
constexpr int kLongueurNom = 255;
} // namespace

bool EstCodePatient(const QString& texte, int* code) {
    bool ok = false;
    // toInt alone would accept "+5", " 5" or "-5", so the loop refuses any character that is not
    // an ASCII digit. isDigit also accepts non-Latin digits, which the check above 127 refuses.
    // Ten digits or more can overflow int, so toInt fails and "99999999999" is searched as a name.
    const int valeur = texte.toInt(&ok);
    // Digits only: "+5" or " 5" are names for this search.
    for (const QChar c : texte)
        if (!c.isDigit() || c.unicode() > 127)
            ok = false;
    if (ok && code)
        *code = valeur;
    // An empty text already fails toInt; the emptiness test keeps that outcome explicit. The code
    // is written only on success.
    return ok && !texte.isEmpty();
}

bool TCPatientListe::Charger(const QString& recherche, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCPatientListe.Charger");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement d'une liste de patient.\r\nDétails : "),
        avecTransaction, [&] {
            QString sql = QStringLiteral(
                "SELECT code_patient, nom, prenom, date_naissance, code_medecin, numero_dossier, "
                "nom_naissance, adresse, code_postal, ville FROM GLB_PATIENT ");
            TParametres parametres;
            int code = 0;
            if (EstCodePatient(recherche, &code)) {
                sql += QStringLiteral("WHERE code_patient = :code");
                parametres << qMakePair(QStringLiteral(":code"), QVariant(code));
            } else {
                // A name the column cannot hold (a character outside the database's code page,
                // more characters than the column) is no patient's, and the server would refuse
                // it as a parameter. A name of the column's full length can only be itself.
                if (recherche.size() > kLongueurNom || !Cp1252::texteRepresentable(recherche))
                    return;
                sql += QStringLiteral("WHERE nom LIKE :nom ORDER BY nom, prenom");
                // A shorter text gets the connection's match-all wildcard appended, so "DUP" finds
                // every name starting with DUP, sorted for display.
                parametres << qMakePair(QStringLiteral(":nom"),
                                        QVariant(recherche.size() == kLongueurNom
                                                     ? recherche
                                                     : recherche + m_connexion.WildcardAll()));
            }
            std::unique_ptr<TCRecordSet> rs;
            if (!m_connexion.OpenRecordSet(sql, rs, LimiteLignes, parametres))
                return;
            // The loop counts rows as well as passing the limit to OpenRecordSet, so at most 250
            // items are added even if more rows come back.
            for (int n = 0; !rs->Eof() && n < LimiteLignes; rs->Next(), ++n) {
                auto p = std::make_unique<TCPatientSmallItem>();
                p->code_patient = rs->AsIntegerOu(QStringLiteral("code_patient"), 0);
                p->nom = rs->AsStringOu(QStringLiteral("nom"));
                p->prenom = rs->AsStringOu(QStringLiteral("prenom"));
                // When the column is absent, date_naissance keeps its default null QDate.
                if (rs->AColonne(QStringLiteral("date_naissance")))
                    p->date_naissance = rs->Valeur(QStringLiteral("date_naissance")).toDate();
                p->code_medecin = rs->AsIntegerOu(QStringLiteral("code_medecin"), 0);
                p->numero_dossier = rs->AsStringOu(QStringLiteral("numero_dossier"));
                p->nom_naissance = rs->AsStringOu(QStringLiteral("nom_naissance"));
                p->adresse = rs->AsStringOu(QStringLiteral("adresse"));
                p->code_postal = rs->AsStringOu(QStringLiteral("code_postal"));
                p->ville = rs->AsStringOu(QStringLiteral("ville"));
                // Charger only appends; call Vider first to make a fresh search replace the
                // previous results.
                m_items.push_back(std::move(p));
            }
        });
}
