/*
 * Reads, creates, updates and deletes rows of REF_VILLE. TCVilles::ChercherComme clears the list
 * and runs lire inside ExecuterUnite. lire turns the two criteria into escaped LIKE patterns, adds
 * one condition per non-empty pattern shaped for the connection's database family, and appends one
 * TCVilleItem per row read. Each TCVilleItem keeps the texts last read or written, which Modifie
 * compares against, and writes itself through a TCTRef_Ville mapping. TCVilles owns its items
 * through unique_ptr, so Retirer and Vider destroy them, along with any pointer obtained from Item
 * or Creer.
 */
#include "references/CVille.h"

#include "core/CConnexion.h"
#include "core/CTables.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Messages.h"
#include "platform/Cp1252.h"
#include "references/CTablesReferences.h"

#include <QSqlQuery>

#include <algorithm>

namespace {
// The columns written by Update and Enregistrer; code_ville is the key and is not listed.
const QString kColonnes = QStringLiteral("code_postal, ville");
constexpr int kLongueurColonne = 50;

// The typed text with the LIKE wildcards and the escape character taken literally.
QString echapper(const QString& texte) {
    QString r;
    // Each character becomes at most two, so twice the size is enough.
    r.reserve(texte.size() * 2);
    for (const QChar c : texte) {
        // Example: 50%_! becomes 50!%!_!!, so the server reads each of these characters literally.
        if (c == u'%' || c == u'_' || c == TCVilles::Echappement)
            r.append(TCVilles::Echappement);
        r.append(c);
    }
    return r;
}

// A condition "colonne LIKE :parametre" with the escape character. On Firebird the parameter
// is cast, because it would otherwise take the column's type, VARCHAR(50), which an escaped text
// may overflow; a name is compared there in upper case, as MySQL's latin1 collation already
// compares it without regard to case (postcodes are digits: their column keeps its index).
QString condition(const TCConnexion& cnx, const QString& colonne, const QString& parametre,
                  bool sansCasse) {
    // Gives " ESCAPE '!')", which also closes the parenthesis that each form below opens.
    const QString echappement =
        QStringLiteral(" ESCAPE '") + QChar(TCVilles::Echappement) + QStringLiteral("')");
    // For any family but Firebird, e.g. for the postcode: (code_postal LIKE :code_postal ESCAPE
    // '!').
    if (cnx.famille() != TCConnexion::Famille::Firebird)
        return QStringLiteral("(") + colonne + QStringLiteral(" LIKE :") + parametre + echappement;
    // A 50-character criterion can escape to 100 characters plus the final %, i.e. 101, which is
    // why the cast goes to 255.
    const QString valeur =
        QStringLiteral("CAST(:") + parametre + QStringLiteral(" AS VARCHAR(255))");
    if (!sansCasse)
        return QStringLiteral("(") + colonne + QStringLiteral(" LIKE ") + valeur + echappement;
    // Example for the name: (UPPER(ville) LIKE UPPER(CAST(:ville AS VARCHAR(255))) ESCAPE '!').
    return QStringLiteral("(UPPER(") + colonne + QStringLiteral(") LIKE UPPER(") + valeur +
           QStringLiteral(")") + echappement;
}
} // namespace

// --- TCVilleItem ------------------------------------------------------------------------------

TCVilleItem::TCVilleItem(TCConnexion& connexion, int code_, const QString& codePostal,
                         const QString& ville_)
    : code(code_), code_postal(codePostal), ville(ville_), m_connexion(connexion) {
    // A town built from a row starts unmodified.
    noterStocke();
}

void TCVilleItem::noterStocke() {
    m_codePostalStocke = code_postal;
    m_villeStocke = ville;
}

bool TCVilleItem::Valider(bool avecTransaction) {
    // A stored town whose texts still match its row needs no write.
    if (code > 0 && !Modifie())
        return true;
    const QString lieu = QStringLiteral("TCVilleItem.Valider");
    const bool reussi = ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de la création de la validation de la ville.\r\nDétails : "),
        avecTransaction, [this] {
            TCTRef_Ville table(m_connexion);
            table.ResetValues(true);
            table.Cle().SetAsInteger(code);
            table.FieldByName(QStringLiteral("code_postal")).SetAsString(code_postal);
            table.FieldByName(QStringLiteral("ville")).SetAsString(ville);
            table.Update(kColonnes, false);
            // What the row holds: the texts as the mapping cut them.
            code_postal = table.FieldByName(QStringLiteral("code_postal")).AsString();
            ville = table.FieldByName(QStringLiteral("ville")).AsString();
        });
    // The stored texts move only after success, so after a failure Modifie stays true and the next
    // call writes again.
    if (reussi)
        noterStocke();
    return reussi;
}

bool TCVilleItem::Supprimer(bool avecTransaction) {
    const QString lieu = QStringLiteral("TCVilleItem.Supprimer");
    // A town never stored has no row to delete: this is reported as an internal error and nothing
    // is sent to the server.
    if (code <= 0) {
        ErreurApp(nullptr,
                  QStringLiteral("ERREUR INTERNE : appel à TCVilleItem.Supprimer sur un élément "
                                 "sans code (jamais sauvegardé)"),
                  lieu);
        return false;
    }
    return ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral("Erreur lors de suppression, dans la base, de la ville.\r\nDétails : "),
        avecTransaction, [this] {
            // The row is selected by code_ville = :code, bound to this item's code.
            SupprimerAvecHistorique(m_connexion,
                                    {QStringLiteral("REF_VILLE"),
                                     {QStringLiteral("code_ville")},
                                     {QStringLiteral("code_postal"), QStringLiteral("ville")},
                                     QStringLiteral("code_ville = :code"),
                                     {{QStringLiteral("code"), code}}});
        });
}

// --- TCVilles ---------------------------------------------------------------------------------

TCVilles::TCVilles(TCConnexion& connexion) : m_connexion(connexion) {}

int TCVilles::IndexOf(const TCVilleItem* item) const {
    // Compares addresses; returns -1 when the item is not in this list.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

void TCVilles::Vider() {
    m_items.clear();
    // The flag belongs to the last search, so it is cleared together with the results.
    m_tronquee = false;
}

void TCVilles::Retirer(const TCVilleItem* item) {
    const int i = IndexOf(item);
    // An item not in the list is ignored; erasing destroys the item, so the pointer passed in must
    // not be used afterwards.
    if (i >= 0)
        m_items.erase(m_items.begin() + i);
}

QString TCVilles::MotifCodePostal(const QString& codePostal) {
    const QString p = codePostal.trimmed();
    // Example: " 75 " gives 75%; an empty result means no postcode condition.
    return p.isEmpty() ? QString() : echapper(p) + QLatin1Char('%');
}

// A blank or a hyphen matches any one character, so that "ST JEAN" finds "ST-JEAN" too.
QString TCVilles::MotifVille(const QString& ville) {
    const QString v = ville.trimmed();
    if (v.isEmpty())
        return QString();
    // Escaping happens first, then blanks and hyphens become the wildcard _, so both ST JEAN and
    // ST-JEAN give ST_JEAN%.
    QString motif = echapper(v);
    for (QChar& c : motif)
        if (c == u' ' || c == u'-')
            c = u'_';
    return motif + QLatin1Char('%');
}

void TCVilles::lire(const QString& codePostal, const QString& ville, int maxLignes) {
    // The columns hold 50 characters of the database's code page: a longer beginning, or a
    // character the columns cannot hold, matches no town (and the server would refuse it).
    for (const QString& critere : {codePostal.trimmed(), ville.trimmed()})
        if (critere.size() > kLongueurColonne || !Cp1252::texteRepresentable(critere))
            return;
    // Both patterns are built from the untrimmed criteria and trim them again themselves.
    const QString motifCp = MotifCodePostal(codePostal);
    const QString motifVille = MotifVille(ville);
    QStringList conditions;
    TParametres parametres;
    // Each parameter is named after its column; the postcode is matched with case, the name
    // without.
    if (!motifCp.isEmpty()) {
        conditions.append(condition(m_connexion, QStringLiteral("code_postal"),
                                    QStringLiteral("code_postal"), false));
        parametres.append({QStringLiteral("code_postal"), motifCp});
    }
    if (!motifVille.isEmpty()) {
        conditions.append(
            condition(m_connexion, QStringLiteral("ville"), QStringLiteral("ville"), true));
        parametres.append({QStringLiteral("ville"), motifVille});
    }
    QString sql =
        QStringLiteral("SELECT code_ville, code_postal, ville FROM ") + CatalogueReferences::Ville;
    // There is no condition only when both criteria are blank, and then every town is read.
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ville, code_postal");

    std::unique_ptr<TCRecordSet> rs;
    // One row beyond maxLignes is requested so that an extra town shows the search was cut: with
    // 500, up to 501 rows come back.
    if (!m_connexion.OpenRecordSet(sql, rs, maxLignes > 0 ? maxLignes + 1 : 0, parametres))
        return;
    // The statement names its three columns: each row is read by position.
    QSqlQuery& q = rs->requete();
    // MySQL tells the size of the result; Firebird does not (-1).
    if (q.size() > 0)
        m_items.reserve(
            static_cast<size_t>(maxLignes > 0 ? std::min(q.size(), maxLignes) : q.size()));
    // Reaching maxLignes items while a row is still unread marks the list as cut and stops; the
    // extra row is never kept.
    for (; !rs->Eof(); rs->Next()) {
        if (maxLignes > 0 && Count() == maxLignes) {
            m_tronquee = true;
            break;
        }
        m_items.push_back(std::make_unique<TCVilleItem>(
            m_connexion, q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()));
    }
}

bool TCVilles::ChercherComme(const QString& codePostal, const QString& ville, bool avecTransaction,
                             int maxLignes) {
    // The old results are cleared first, so a failed search leaves an empty list with Tronquee
    // false.
    Vider();
    // Recorded before the search, and kept even when the search fails.
    CodePostal = codePostal;
    const QString lieu = QStringLiteral("TCVilles.ChercherComme");
    return ExecuterUnite(m_connexion, lieu, lieu,
                         QStringLiteral("Erreur lors de la recherche des villes.\r\nDétails : "),
                         avecTransaction, [&] { lire(codePostal, ville, maxLignes); });
}

TCVilleItem* TCVilles::Creer(const QString& codePostal, const QString& ville,
                             bool avecTransaction) {
    const QString lieu = QStringLiteral("TCVilles.Creer");
    // The item has code 0 until the insert; Enregistrer is given item->code and the item's guard.
    auto item = std::make_unique<TCVilleItem>(m_connexion, 0, codePostal, ville);
    const bool reussi = ExecuterUnite(
        m_connexion, lieu, lieu,
        QStringLiteral(
            "Erreur lors de la création d'une entrée dans la table des villes.\r\nDétails : "),
        avecTransaction, [&] {
            TCTRef_Ville table(m_connexion);
            const bool insere = table.Enregistrer(item->code, item->m_garde, kColonnes, [&](bool) {
                table.FieldByName(QStringLiteral("code_postal")).SetAsString(codePostal);
                table.FieldByName(QStringLiteral("ville")).SetAsString(ville);
            });
            // An insert that reports false becomes an EDejaSignalee thrown out of the unit, so the
            // unit fails.
            if (!insere)
                throw EDejaSignalee();
            // The texts as the mapping stored them, as in TCVilleItem::Valider.
            item->code_postal = table.FieldByName(QStringLiteral("code_postal")).AsString();
            item->ville = table.FieldByName(QStringLiteral("ville")).AsString();
        });
    // On failure, or without a code from the insert, the item is destroyed with its unique_ptr and
    // nothing is appended.
    if (!reussi || item->code <= 0)
        return nullptr;
    // Records the stored texts so that the new town starts unmodified.
    item->noterStocke();
    m_items.push_back(std::move(item));
    return m_items.back().get();
}
