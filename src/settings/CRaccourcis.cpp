/*
 * Loads, edits and saves program shortcuts kept in OPT_RACCOURCI. TCTOpt_Raccourci describes the
 * columns of a row. TCRaccourcis holds the items and m_count, which is -1 until a load succeeds
 * and follows the list size afterwards. An item to delete carries the negation of its key: Sauver
 * deletes its row, writes only the items marked Modifie, and then drops the deleted items from the
 * list. Group and user restrictions are texts such as ",3,7," or "*". They are matched in SQL by
 * Charger and in memory by Autorise and Filtrer.
 */
#include "settings/CRaccourcis.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {
const QString kTable = QStringLiteral("OPT_RACCOURCI");

// On MySQL only, the column "groups" is quoted with backticks because the name is a reserved word
// there; the match ignores case, so "GROUPS" is quoted too.
QString nomColonne(const TCConnexion& connexion, const QString& colonne) {
    if (connexion.famille() == TCConnexion::Famille::MySQL &&
        colonne.compare(QLatin1String("groups"), Qt::CaseInsensitive) == 0)
        return QLatin1Char('`') + colonne + QLatin1Char('`');
    return colonne;
}

// The key is read with AsInteger, while the flags, order and image index fall back to 0 through
// AsIntegerOu.
std::unique_ptr<TCRaccourciItem> lireItem(const TCRecordSet& rs) {
    auto it = std::make_unique<TCRaccourciItem>();
    it->code_raccourci = rs.AsInteger(QStringLiteral("code_raccourci"));
    it->libelle = rs.AsString(QStringLiteral("libelle"));
    it->mnemonique = rs.AsString(QStringLiteral("mnemonique"));
    it->chemin = rs.AsString(QStringLiteral("chemin"));
    it->params = rs.AsString(QStringLiteral("params"));
    it->ordre = rs.AsIntegerOu(QStringLiteral("ordre"), 0);
    it->waitEndProcess = rs.AsIntegerOu(QStringLiteral("waitEndProcess"), 0);
    it->actifLogin = rs.AsIntegerOu(QStringLiteral("actifLogin"), 0);
    it->actifListe = rs.AsIntegerOu(QStringLiteral("actifListe"), 0);
    it->actifDossier = rs.AsIntegerOu(QStringLiteral("actifDossier"), 0);
    it->groups = rs.AsString(QStringLiteral("groups"));
    it->users = rs.AsString(QStringLiteral("users"));
    it->computername = rs.AsString(QStringLiteral("computername"));
    it->reduceApp = rs.AsIntegerOu(QStringLiteral("reduceApp"), 0);
    it->ImageIndex = rs.AsIntegerOu(QStringLiteral("imageIndex"), 0);
    return it;
}

// The key column is not set here; Enregistrer receives it separately.
void assigner(TCTable& table, const TCRaccourciItem& it) {
    table.FieldByName(QStringLiteral("libelle")).SetAsString(it.libelle);
    table.FieldByName(QStringLiteral("mnemonique")).SetAsString(it.mnemonique);
    table.FieldByName(QStringLiteral("chemin")).SetAsString(it.chemin);
    table.FieldByName(QStringLiteral("params")).SetAsString(it.params);
    table.FieldByName(QStringLiteral("ordre")).SetAsInteger(it.ordre);
    table.FieldByName(QStringLiteral("waitEndProcess")).SetAsInteger(it.waitEndProcess);
    table.FieldByName(QStringLiteral("actifLogin")).SetAsInteger(it.actifLogin);
    table.FieldByName(QStringLiteral("actifListe")).SetAsInteger(it.actifListe);
    table.FieldByName(QStringLiteral("actifDossier")).SetAsInteger(it.actifDossier);
    table.FieldByName(QStringLiteral("groups")).SetAsString(it.groups);
    table.FieldByName(QStringLiteral("users")).SetAsString(it.users);
    table.FieldByName(QStringLiteral("computername")).SetAsString(it.computername);
    table.FieldByName(QStringLiteral("reduceApp")).SetAsInteger(it.reduceApp);
    table.FieldByName(QStringLiteral("ImageIndex")).SetAsInteger(it.ImageIndex);
}

// "*" matches every code; otherwise the code must appear between two commas, so ",3,7," contains 3
// and 7 but not 37, and "3,7" without the outer commas contains neither.
bool contientCode(const QString& liste, int code) {
    return liste == QLatin1String("*") ||
           liste.contains(QLatin1Char(',') + QString::number(code) + QLatin1Char(','));
}
} // namespace

// --- TCTOpt_Raccourci --------------------------------------------------------------------------

TCTOpt_Raccourci::TCTOpt_Raccourci(TCConnexion& connexion) : TCTable(kTable, connexion) {
    // The columns are declared in the same order and with the same names that assigner and
    // lireItem use.
    AddChamp(QStringLiteral("code_raccourci"), GenreChamp::Entier, 0);
    for (const char* nom : {"libelle", "mnemonique", "chemin", "params"})
        AddChamp(QString::fromLatin1(nom), GenreChamp::TexteLong, QString());
    AddChamp(QStringLiteral("ordre"), GenreChamp::Entier, 0);
    for (const char* nom : {"waitEndProcess", "actifLogin", "actifListe", "actifDossier"})
        AddChamp(QString::fromLatin1(nom), GenreChamp::PetitEntier, 0);
    for (const char* nom : {"groups", "users", "computername"})
        AddChamp(QString::fromLatin1(nom), GenreChamp::TexteLong, QString());
    AddChamp(QStringLiteral("reduceApp"), GenreChamp::PetitEntier, 0);
    AddChamp(QStringLiteral("ImageIndex"), GenreChamp::Entier, 0);
}

// Lets the table's own SQL quote "groups" the same way the queries here do.
QString TCTOpt_Raccourci::NomSql(const QString& colonne) const {
    return nomColonne(m_connexion, colonne);
}

// --- TCRaccourcis ------------------------------------------------------------------------------

bool TCRaccourcis::Charger(bool avecTransaction, int codeGroupe, int codeMedecin) {
    const QString lieu = QStringLiteral("TCRaccourcis.Charger");
    // The list is emptied and the count set to -1 before reading. If the table does not exist, the
    // list stays empty and m_count stays -1.
    m_items.clear();
    m_count = -1;
    const bool ok =
        ExecuterUnite(cnx(), lieu, lieu,
                      QStringLiteral("Erreur lors du chargement des raccourcis.\r\nDétails : "),
                      avecTransaction, [&] {
                          if (!cnx().TableExist(kTable))
                              return;
                          lireLignes(codeGroupe, codeMedecin);
                          m_count = static_cast<int>(m_items.size());
                      });
    // After a failure, nothing partly read is kept and the collection counts as not loaded.
    if (!ok) {
        m_items.clear();
        m_count = -1;
    }
    return ok;
}

void TCRaccourcis::lireLignes(int codeGroupe, int codeMedecin) {
    // Rows with a key of 0 or less are never loaded.
    QString sql = QStringLiteral("SELECT * FROM OPT_RACCOURCI WHERE code_raccourci>0 ");
    TParametres parametres;
    // A code of 0 or less adds no condition. For group 5, the pattern is "%,5,%", so "*" and
    // ",2,5," match but "5" does not.
    if (codeGroupe > 0) {
        const QString groups = nomColonne(cnx(), QStringLiteral("groups"));
        sql += QStringLiteral(" AND  (") + groups + QStringLiteral(" = '*' or ") +
               cnx().LikeExprParam(groups, QStringLiteral(":groupe")) + QLatin1Char(')');
        parametres.append(qMakePair(
            QStringLiteral(":groupe"),
            QVariant(QStringLiteral("%,") + QString::number(codeGroupe) + QStringLiteral(",%"))));
    }
    // Here the column is named directly, without nomColonne, since only "groups" needs quoting.
    if (codeMedecin > 0) {
        sql += QStringLiteral(" AND  (users = '*' or ") +
               cnx().LikeExprParam(QStringLiteral("users"), QStringLiteral(":medecin")) +
               QLatin1Char(')');
        parametres.append(qMakePair(
            QStringLiteral(":medecin"),
            QVariant(QStringLiteral("%,") + QString::number(codeMedecin) + QStringLiteral(",%"))));
    }
    // Rows come back sorted by ordre and then by libelle, as the database orders them.
    sql += QStringLiteral(" ORDER BY ordre,libelle");
    std::unique_ptr<TCRecordSet> rs;
    // When OpenRecordSet returns false, no row is read and the list stays empty.
    if (!cnx().OpenRecordSet(sql, rs, 0, parametres))
        return;
    for (; !rs->Eof(); rs->Next())
        m_items.push_back(lireItem(*rs));
}

bool TCRaccourcis::Sauver(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCRaccourcis.Sauver");
    return ExecuterUnite(cnx(), lieu, lieu,
                         QStringLiteral("Erreur lors de la sauvegarde des raccourcis.\r\n"),
                         avecTransaction, [&] {
                             TCTOpt_Raccourci table(cnx());
                             // Items not marked Modifie are skipped, so an unchanged item costs no
                             // write.
                             for (const auto& it : m_items)
                                 if (it->Modifie)
                                     ecrire(table, *it);
                             retirerSupprimes();
                         });
}

void TCRaccourcis::ecrire(TCTOpt_Raccourci& table, TCRaccourciItem& item) {
    if (item.code_raccourci < 0) {
        // A code of -5 deletes the row with key 5; its item leaves the list later, in
        // retirerSupprimes.
        table.Delete(-item.code_raccourci, false, false);
        return;
    }
    // Enregistrer gets the key and the item's m_garde, and fills the columns through assigner; a
    // false result raises EErreur, which stops the loop.
    if (!table.Enregistrer(item.code_raccourci, item.m_garde, QString(),
                           [&](bool) { assigner(table, item); }))
        throw EErreur(QStringLiteral("Impossible de créer l'enregistrement dans la table ") +
                      kTable);
}

// The deleted shortcuts leave the list; a unit that rolls back puts them back in place.
void TCRaccourcis::retirerSupprimes() {
    // The count is refreshed only once loaded, so -1 still marks a collection that was never
    // loaded.
    const auto recompter = [this] {
        if (m_count >= 0)
            m_count = static_cast<int>(m_items.size());
    };
    RetirerJusquAuRetourArriere(
        cnx(), m_garde, m_items, [](const TCRaccourciItem& r) { return r.code_raccourci < 0; },
        recompter);
    recompter();
}

// The returned pointer is owned by the list and stays valid until the item is removed.
TCRaccourciItem* TCRaccourcis::Ajouter(std::unique_ptr<TCRaccourciItem> item) {
    m_items.push_back(std::move(item));
    if (m_count >= 0)
        m_count = static_cast<int>(m_items.size());
    return m_items.back().get();
}

// The index must lie in [0, size); the item is destroyed, not returned.
void TCRaccourcis::Retirer(int index) {
    m_items.erase(m_items.begin() + index);
    if (m_count >= 0)
        m_count = static_cast<int>(m_items.size());
}

// A code of 0 or less lifts that restriction; group and user must both match when both are given.
bool TCRaccourcis::Autorise(const TCRaccourciItem& item, int codeGroupe, int codeMedecin) {
    if (codeGroupe > 0 && !contientCode(item.groups, codeGroupe))
        return false;
    return codeMedecin <= 0 || contientCode(item.users, codeMedecin);
}

// The copy leaves out items waiting for deletion. It sorts the rest by ordre and then by libelle,
// ignoring case, and the stable sort keeps list order between equal items. The copy's count is
// set, so it counts as loaded.
std::unique_ptr<TCRaccourcis> TCRaccourcis::Filtrer(int codeGroupe, int codeMedecin) const {
    auto resultat = std::make_unique<TCRaccourcis>(m_connexion);
    for (const auto& it : m_items)
        if (it->code_raccourci >= 0 && Autorise(*it, codeGroupe, codeMedecin))
            resultat->m_items.push_back(std::make_unique<TCRaccourciItem>(*it));
    std::stable_sort(resultat->m_items.begin(), resultat->m_items.end(),
                     [](const auto& a, const auto& b) {
                         if (a->ordre != b->ordre)
                             return a->ordre < b->ordre;
                         return a->libelle.compare(b->libelle, Qt::CaseInsensitive) < 0;
                     });
    resultat->m_count = static_cast<int>(resultat->m_items.size());
    return resultat;
}
