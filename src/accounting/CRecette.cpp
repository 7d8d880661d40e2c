#include "accounting/CRecette.h"

#include "accounting/CTablesRecette.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"

namespace {

// " ( code_medecin = 12) ", " ( code_cac = 3) ", joined by " AND " when both are given.
QString condition(int codeMedecin, int codeCac) {
    QStringList parties;
    if (codeMedecin > 0)
        parties << QStringLiteral(" ( code_medecin = ") + QString::number(codeMedecin) +
                       QStringLiteral(") ");
    if (codeCac > 0)
        parties << QStringLiteral(" ( code_cac = ") + QString::number(codeCac) +
                       QStringLiteral(") ");
    return parties.join(QStringLiteral(" AND "));
}
} // namespace

void TCCleActe::Lire(TCRecordSet& rs) {
    code = rs.AsInteger(QStringLiteral("code_cle_acte"));
    code_medecin = rs.AsIntegerOu(QStringLiteral("code_medecin"), 0);
    code_cac = rs.AsIntegerOu(QStringLiteral("code_cac"), 0);
    libelle = rs.AsStringOu(QStringLiteral("libelle"));
    indice = rs.AsFloatOu(QStringLiteral("indice"), 0);
    pourcentage = rs.AsFloatOu(QStringLiteral("pourcentage"), 0);
    base_calcul = rs.AsFloatOu(QStringLiteral("base_calcul"), 0);
    inactif = rs.AsIntegerOu(QStringLiteral("inactif"), 0) == -1 ? -1 : 0;
}

void TCClesActes::Charger(int codeMedecin, int codeCac, bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClesActes.Charger");
    code_medecin = codeMedecin;
    code_cac = codeCac;
    const QString filtre = condition(codeMedecin, codeCac);
    ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors du chargement des clés d'actes.\r\nDétails : "),
        avecTransaction, [&] {
            std::unique_ptr<TCRecordSet> rs;
            if (!m_connexion.OpenRecordSet(
                    QStringLiteral("SELECT * FROM RCT_CLE_ACTE ") +
                        (filtre.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtre) +
                        QStringLiteral("ORDER BY libelle"),
                    rs))
                return;
            for (; !rs->Eof(); rs->Next()) {
                m_cles.push_back(std::make_unique<TCCleActe>());
                m_cles.back()->Lire(*rs);
            }
        });
    Charge = true;
}

void TCClesActes::Vider() {
    m_cles.clear();
    Charge = false;
}

TCCleActe* TCClesActes::Ajouter(const QString& libelle) {
    auto cle = std::make_unique<TCCleActe>();
    cle->code_medecin = code_medecin;
    cle->code_cac = code_cac;
    cle->libelle = libelle;
    m_cles.push_back(std::move(cle));
    return m_cles.back().get();
}

bool TCClesActes::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCClesActes.Sauver");
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la sauvegarde des clés d'Actes.\r\nDétails : "),
        avecTransaction, [this] {
            TCTRct_Cle_Acte table(m_connexion);
            for (const auto& cle : m_cles) {
                const bool ecrite = table.Enregistrer(
                    cle->code, cle->m_garde,
                    QStringLiteral("code_medecin,code_cac,libelle,indice,pourcentage,"
                                   "base_calcul,inactif"),
                    [&](bool) {
                        table.FieldByName(QStringLiteral("code_medecin"))
                            .SetAsInteger(cle->code_medecin);
                        table.FieldByName(QStringLiteral("code_cac")).SetAsInteger(cle->code_cac);
                        table.FieldByName(QStringLiteral("libelle")).SetAsString(cle->libelle);
                        table.FieldByName(QStringLiteral("indice")).SetAsFloat(cle->indice);
                        table.FieldByName(QStringLiteral("pourcentage"))
                            .SetAsFloat(cle->pourcentage);
                        table.FieldByName(QStringLiteral("base_calcul"))
                            .SetAsFloat(cle->base_calcul);
                        table.FieldByName(QStringLiteral("inactif")).SetAsInteger(cle->inactif);
                    });
                if (!ecrite)
                    throw EErreur(QStringLiteral("Impossible de créer la clé « ") + cle->libelle +
                                  QStringLiteral(" »."));
            }
        });
}
