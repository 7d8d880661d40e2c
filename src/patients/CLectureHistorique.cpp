/*
 * Reads, filters, exports and purges the change history in TAV_HISTORIQUE. Page builds a
 * parameterised SELECT from a TFiltreHistorique, newest entries first, and pages by
 * code_historique; Parcourir chains those pages. The distinct values offered in the filter lists
 * (authors, screens, tables) are found by stepping through an index. On Firebird one EXECUTE BLOCK
 * does this; elsewhere it takes one statement per value; both stop at 500 values. Free functions
 * turn entries into CSV (UTF-8 with a byte-order mark) or text lines with secret values hidden,
 * and PurgerAvant deletes old rows and records a summary in one transaction.
 */
#include "patients/CLectureHistorique.h"

#include "core/CConnexion.h"
#include "platform/Exception.h"

#include <QDateTime>

namespace {

// The long valeurs column is added by Page only when asked for.
const QString kColonnes = QStringLiteral(
    "SELECT code_historique, date_modif, code_medecin, utilisateur, poste, ecran, operation, "
    "nom_table, cle, libelle");

// A list never grows past this many values: the lists are read one index step per value.
constexpr int kValeursMax = 500;

// Midnight of the day, the bound used for whole-day filters.
QDateTime debutJour(const QDate& jour) {
    return QDateTime(jour, QTime(0, 0));
}

// Quotes a CSV field: every field between double quotes, those inside doubled.
QString champCsv(const QString& texte) {
    // a"b becomes "a""b".
    QString t = texte;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QByteArray ligneCsv(const QStringList& champs) {
    QStringList q;
    for (const QString& c : champs)
        q << champCsv(c);
    // Fields are separated by semicolons, lines end with CRLF, and the text is encoded as UTF-8.
    return (q.join(QLatin1Char(';')) + QStringLiteral("\r\n")).toUtf8();
}

TEntreeHistorique lireEntree(const TCRecordSet& rs) {
    TEntreeHistorique e;
    e.code = rs.AsInteger(QStringLiteral("code_historique"));
    e.date = rs.AsDateTime(QStringLiteral("date_modif"));
    // A NULL code_medecin is read as 0.
    e.auteur.codeMedecin = rs.AsIntegerOu(QStringLiteral("code_medecin"), 0);
    e.auteur.utilisateur = rs.AsStringOu(QStringLiteral("utilisateur"));
    e.auteur.poste = rs.AsStringOu(QStringLiteral("poste"));
    e.auteur.ecran = rs.AsStringOu(QStringLiteral("ecran"));
    e.changement.operation =
        THistorique::OperationDuCode(rs.AsStringOu(QStringLiteral("operation")));
    e.changement.table = rs.AsStringOu(QStringLiteral("nom_table")).trimmed();
    e.changement.cle = rs.AsStringOu(QStringLiteral("cle"));
    e.changement.libelle = rs.AsStringOu(QStringLiteral("libelle"));
    // valeurs is present only when Page was called with avecValeurs.
    if (rs.AColonne(QStringLiteral("valeurs")))
        e.changement.valeurs =
            THistorique::ValeursDepuisTexte(rs.AsStringOu(QStringLiteral("valeurs")));
    return e;
}

} // namespace

TCLectureHistorique::TCLectureHistorique(TCConnexion& connexion) : m_connexion(connexion) {}

bool TCLectureHistorique::Disponible() {
    return m_connexion.TableExist(QStringLiteral("TAV_HISTORIQUE"));
}

QList<TEntreeHistorique> TCLectureHistorique::Page(const TFiltreHistorique& filtre, int avantCode,
                                                   int taille, bool avecValeurs) {
    QStringList conditions;
    TParametres parametres;
    // Each condition and its named parameter are added together, so placeholders and values always
    // match.
    const auto ajouter = [&](const QString& condition, const QString& nom, const QVariant& v) {
        conditions << condition;
        parametres.append({QLatin1Char(':') + nom, v});
    };
    // 0 asks for the first page; a positive code asks for the entries just older than it.
    if (avantCode > 0)
        ajouter(QStringLiteral("code_historique < :avant"), QStringLiteral("avant"), avantCode);
    if (filtre.depuis.isValid())
        ajouter(QStringLiteral("date_modif >= :depuis"), QStringLiteral("depuis"),
                debutJour(filtre.depuis));
    // The end day is included: jusqua 10/03 gives date_modif < 11/03 00:00.
    if (filtre.jusqua.isValid())
        ajouter(QStringLiteral("date_modif < :jusqua"), QStringLiteral("jusqua"),
                debutJour(filtre.jusqua.addDays(1)));
    // A negative code leaves the author unfiltered; 0 still filters.
    if (filtre.codeMedecin >= 0)
        ajouter(QStringLiteral("code_medecin = :medecin"), QStringLiteral("medecin"),
                filtre.codeMedecin);
    if (!filtre.ecran.isEmpty())
        ajouter(QStringLiteral("ecran = :ecran"), QStringLiteral("ecran"), filtre.ecran);
    // Compared in upper case.
    if (!filtre.table.isEmpty())
        ajouter(QStringLiteral("nom_table = :nomtable"), QStringLiteral("nomtable"),
                filtre.table.toUpper());
    if (!filtre.texte.isEmpty()) {
        // Firebird's CONTAINING and MariaDB's LOCATE under the column's collation both ignore
        // case and take the text as it is, without wildcards.
        const bool firebird = m_connexion.famille() == TCConnexion::Famille::Firebird;
        QStringList ou;
        int n = 0;
        // One placeholder per column (texte1 to texte3), each bound to the same text.
        for (const char* c : {"libelle", "cle", "valeurs"}) {
            const QString p = QStringLiteral("texte%1").arg(++n);
            const QString colonne = QLatin1String(c);
            ou << (firebird ? QString(colonne + QStringLiteral(" CONTAINING :") + p)
                            : QString(QStringLiteral("LOCATE(:") + p + QStringLiteral(", ") +
                                      colonne + QStringLiteral(") > 0")));
            parametres.append({QLatin1Char(':') + p, filtre.texte});
        }
        conditions << QLatin1Char('(') + ou.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    QString sql = kColonnes + (avecValeurs ? QStringLiteral(", valeurs") : QString()) +
                  QStringLiteral(" FROM TAV_HISTORIQUE");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // Newest first, so the last entry of a page gives the bound for the next one.
    sql += QStringLiteral(" ORDER BY code_historique DESC");
    QList<TEntreeHistorique> entrees;
    std::unique_ptr<TCRecordSet> rs;
    // taille is passed to OpenRecordSet as the page size. A failed open gives an empty list.
    if (!m_connexion.OpenRecordSet(sql, rs, taille, parametres))
        return entrees;
    for (; !rs->Eof(); rs->Next())
        entrees.append(lireEntree(*rs));
    return entrees;
}

void TCLectureHistorique::Parcourir(const TFiltreHistorique& filtre,
                                    const std::function<void(const TEntreeHistorique&)>& action) {
    int avant = 0;
    for (;;) {
        // A page shorter than TaillePage ends the walk. A total that is an exact multiple of
        // TaillePage costs one final empty page.
        const QList<TEntreeHistorique> page = Page(filtre, avant, TaillePage);
        for (const TEntreeHistorique& e : page)
            action(e);
        if (page.size() < TaillePage)
            return;
        avant = page.last().code;
    }
}

QList<TValeurHistorique> TCLectureHistorique::Valeurs(int code) {
    QString texte;
    m_connexion.lookupString(QStringLiteral("valeurs"), QStringLiteral("TAV_HISTORIQUE"),
                             QStringLiteral("code_historique = :c"), texte,
                             {{QStringLiteral(":c"), code}});
    return THistorique::ValeursDepuisTexte(texte);
}

// The smallest value above the previous one, again and again: each step is one look in the
// column's index, so a million rows with twenty screens cost twenty looks. On Firebird the steps
// run in one block (one round trip); Firebird reads an index from its lower bound included and
// then drops the rows equal to it, which would read every row of the previous value, so its
// steps start just above the value (the value followed by the character 1, or the next number).
// Neither server uses the index for a bound taken from a recursive query's row.
QList<QPair<QVariant, QVariant>> TCLectureHistorique::valeursDistinctes(const QString& colonne,
                                                                        bool nombre,
                                                                        const QString& expression) {
    // Only Firebird gets the single block; other servers step one statement at a time.
    if (m_connexion.famille() != TCConnexion::Famille::Firebird)
        return valeursParPas(colonne, expression);
    const QString max = QString::number(kValeursMax);
    QString sql;
    {
        const QString suivante =
            nombre ? QStringLiteral(":w + 1") : QStringLiteral(":w || ASCII_CHAR(1)");
        // The block returns each value v with e, which is v itself, or the utilisateur of one row
        // holding v when an expression is given; only the emptiness of expression matters here.
        // The IF (v = w) test leaves the loop if a step fails to advance.
        sql =
            QStringLiteral("EXECUTE BLOCK RETURNS (v TYPE OF COLUMN TAV_HISTORIQUE.") + colonne +
            QStringLiteral(", e ") +
            (expression.isEmpty() ? QStringLiteral("TYPE OF COLUMN TAV_HISTORIQUE.") + colonne
                                  : QStringLiteral("TYPE OF COLUMN TAV_HISTORIQUE.utilisateur")) +
            QStringLiteral(") AS DECLARE n INTEGER = 0; DECLARE w TYPE OF COLUMN TAV_HISTORIQUE.") +
            colonne + QStringLiteral("; BEGIN SELECT MIN(") + colonne +
            QStringLiteral(") FROM TAV_HISTORIQUE INTO :v; WHILE (v IS NOT NULL AND n < ") + max +
            QStringLiteral(") DO BEGIN ") +
            (expression.isEmpty() ? QStringLiteral("e = v;")
                                  : QStringLiteral("SELECT FIRST 1 utilisateur FROM TAV_HISTORIQUE "
                                                   "WHERE ") +
                                        colonne + QStringLiteral(" = :v INTO :e;")) +
            QStringLiteral(" SUSPEND; n = n + 1; w = v; SELECT MIN(") + colonne +
            QStringLiteral(") FROM TAV_HISTORIQUE WHERE ") + colonne + QStringLiteral(" >= ") +
            suivante + QStringLiteral(" INTO :v; IF (v = w) THEN LEAVE; END END");
    }
    QList<QPair<QVariant, QVariant>> valeurs;
    std::unique_ptr<TCRecordSet> rs;
    // A failed open gives an empty list.
    if (!m_connexion.OpenRecordSet(sql, rs))
        return valeurs;
    for (; !rs->Eof(); rs->Next())
        valeurs.append({rs->Valeur(QStringLiteral("v")), rs->Valeur(QStringLiteral("e"))});
    return valeurs;
}

// One statement per step, each answered from the index (MariaDB).
QList<QPair<QVariant, QVariant>> TCLectureHistorique::valeursParPas(const QString& colonne,
                                                                    const QString& expression) {
    QList<QPair<QVariant, QVariant>> valeurs;
    const QString base =
        QStringLiteral("SELECT MIN(") + colonne + QStringLiteral(") AS v FROM TAV_HISTORIQUE");
    // Each pass asks for the smallest value above the last one found: for screens A, B and C that
    // takes 4 statements, and the NULL MIN of the fourth ends the loop.
    while (valeurs.size() < kValeursMax) {
        const bool premier = valeurs.isEmpty();
        std::unique_ptr<TCRecordSet> rs;
        if (!m_connexion.OpenRecordSet(
                premier ? base
                        : base + QStringLiteral(" WHERE ") + colonne + QStringLiteral(" > :p"),
                rs, 0,
                premier ? TParametres{}
                        : TParametres{{QStringLiteral(":p"), valeurs.last().first}}) ||
            rs->IsNull(QStringLiteral("v")))
            break;
        const QVariant v = rs->Valeur(QStringLiteral("v"));
        QVariant e = v;
        // The expression runs once per value, with :v bound; a failed open leaves e null.
        if (!expression.isEmpty()) {
            std::unique_ptr<TCRecordSet> n;
            e = m_connexion.OpenRecordSet(expression, n, 0, {{QStringLiteral(":v"), v}})
                    ? n->Valeur(QStringLiteral("e"))
                    : QVariant();
        }
        valeurs.append({v, e});
    }
    return valeurs;
}

QList<QPair<int, QString>> TCLectureHistorique::Auteurs() {
    // The name of one row of the author, found through the author's index.
    const QString nom = QStringLiteral("SELECT utilisateur AS e FROM TAV_HISTORIQUE WHERE "
                                       "code_medecin = :v LIMIT 1");
    QList<QPair<int, QString>> auteurs;
    for (const auto& [code, utilisateur] :
         valeursDistinctes(QStringLiteral("code_medecin"), true, nom))
        auteurs.append({code.toInt(), utilisateur.toString()});
    // Authors are sorted by name in the user's locale, not by code.
    std::sort(auteurs.begin(), auteurs.end(), [](const auto& a, const auto& b) {
        return QString::localeAwareCompare(a.second, b.second) < 0;
    });
    return auteurs;
}

QStringList TCLectureHistorique::Ecrans() {
    QStringList ecrans;
    for (const auto& v : valeursDistinctes(QStringLiteral("ecran"), false))
        ecrans << v.first.toString();
    return ecrans;
}

QStringList TCLectureHistorique::Tables() {
    QStringList tables;
    for (const auto& v : valeursDistinctes(QStringLiteral("nom_table"), false))
        tables << v.first.toString().trimmed();
    return tables;
}

int TCLectureHistorique::CompterAvant(const QDate& jour) {
    return m_connexion.lookupInt(QStringLiteral("COUNT(*)"), QStringLiteral("TAV_HISTORIQUE"),
                                 QStringLiteral("date_modif < :d"),
                                 {{QStringLiteral(":d"), debutJour(jour)}});
}

int TCLectureHistorique::PurgerAvant(const QDate& jour) {
    int retirees = 0;
    // The delete and its summary entry share one transaction, so the purge is recorded exactly
    // when it takes effect.
    const int ticket = m_connexion.StartTransaction(QStringLiteral("TCLectureHistorique.Purger"));
    try {
        m_connexion.Execute(QStringLiteral("DELETE FROM TAV_HISTORIQUE WHERE date_modif < :d"),
                            false, {{QStringLiteral(":d"), debutJour(jour)}});
        // Read straight after the DELETE, before noting the summary runs anything else.
        retirees = m_connexion.LignesAffectees();
        TChangementHistorique resume;
        resume.operation = OperationHistorique::Resume;
        resume.table = QStringLiteral("TAV_HISTORIQUE");
        resume.libelle = QStringLiteral("Suppression de l'historique antérieur au ") +
                         jour.toString(QStringLiteral("dd/MM/yyyy"));
        resume.valeurs = {{QStringLiteral("TAV_HISTORIQUE"), QVariant(), retirees}};
        m_connexion.Historique().Noter(resume);
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
    return retirees;
}

// Modification falls through to the final return, which also covers any value missing from the
// switch.
QString LibelleOperation(OperationHistorique operation) {
    switch (operation) {
    case OperationHistorique::Ajout:
        return QStringLiteral("Ajout");
    case OperationHistorique::Suppression:
        return QStringLiteral("Suppression");
    case OperationHistorique::Resume:
        return QStringLiteral("Résumé");
    case OperationHistorique::Modification:
        break;
    }
    return QStringLiteral("Modification");
}

namespace {
const QString kSecret = QStringLiteral("(secret modifié)");
}

// A secret value is never shown; the fixed text replaces it on both sides.
QString TexteAvant(const TValeurHistorique& valeur) {
    return valeur.secret ? kSecret : valeur.avant.toString();
}

QString TexteApres(const TValeurHistorique& valeur) {
    return valeur.secret ? kSecret : valeur.apres.toString();
}

QString TexteDateHistorique(const QDateTime& date) {
    return date.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QByteArray EnteteCsvHistorique() {
    // The UTF-8 byte-order mark comes first, so spreadsheet tools read the file as UTF-8.
    return QByteArray("\xEF\xBB\xBF") +
           ligneCsv({QStringLiteral("Date"), QStringLiteral("Utilisateur"), QStringLiteral("Poste"),
                     QStringLiteral("Écran"), QStringLiteral("Opération"), QStringLiteral("Table"),
                     QStringLiteral("Clé"), QStringLiteral("Libellé"), QStringLiteral("Colonne"),
                     QStringLiteral("Avant"), QStringLiteral("Après")});
}

QByteArray LignesCsvHistorique(const TEntreeHistorique& e) {
    const QStringList commun{TexteDateHistorique(e.date),
                             e.auteur.utilisateur,
                             e.auteur.poste,
                             e.auteur.ecran,
                             LibelleOperation(e.changement.operation),
                             e.changement.table,
                             e.changement.cle,
                             e.changement.libelle};
    // An entry without values still gives one line, with its last three columns empty; otherwise
    // each value gets its own line repeating the common fields.
    if (e.changement.valeurs.isEmpty())
        return ligneCsv(commun + QStringList{QString(), QString(), QString()});
    QByteArray lignes;
    for (const TValeurHistorique& v : e.changement.valeurs)
        lignes += ligneCsv(commun + QStringList{v.colonne, TexteAvant(v), TexteApres(v)});
    return lignes;
}

QStringList LignesTexteHistorique(const TEntreeHistorique& e) {
    QStringList lignes{TexteDateHistorique(e.date) + QStringLiteral(" | ") + e.auteur.utilisateur +
                       QStringLiteral(" | ") + e.auteur.poste + QStringLiteral(" | ") +
                       e.auteur.ecran + QStringLiteral(" | ") +
                       LibelleOperation(e.changement.operation) + QStringLiteral(" | ") +
                       e.changement.table + QStringLiteral(" | ") + e.changement.cle +
                       QStringLiteral(" | ") + e.changement.libelle};
    // Values are indented under the entry's line. A secret value shows the fixed text once instead
    // of the before -> after pair.
    for (const TValeurHistorique& v : e.changement.valeurs)
        lignes << QStringLiteral("    ") + v.colonne + QStringLiteral(" : ") +
                      (v.secret ? kSecret : TexteAvant(v) + QStringLiteral(" -> ") + TexteApres(v));
    return lignes;
}
