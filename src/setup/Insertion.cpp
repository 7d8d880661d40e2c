/*
 * Batches row inserts for the set-up tool and wraps them in transactions. TInsertion prepares a
 * single-row INSERT at once and, for full batches, a multi-row statement sized per server family.
 * Rows wait in one flat value list until a batch is full, and vider sends what is left one row at
 * a time. TCles keeps per-table key counters and aligns Firebird generators with them.
 * TUniteTravail opens a transaction and rolls it back unless valider was called.
 */
#include "setup/Insertion.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Schema.h"

#include <QHash>
#include <QSqlError>

#include <algorithm>

// Only on MySQL, and only for groups in any letter case, is the name quoted with backquotes; every
// other name is returned as given.
QString NomColonneSql(TCConnexion::Famille famille, const QString& colonne) {
    if (famille == TCConnexion::Famille::MySQL &&
        colonne.compare(QLatin1String("groups"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("`groups`");
    return colonne;
}

namespace {
// Rows per statement on MySQL: well below the server's limit of 65,535 parameters and its
// largest packet for the widest table the tool fills.
constexpr int kLignesParLot = 200;
// Firebird 3 limits a statement's text and its parameters' message to 64 KB each: a block
// stays within half of each.
constexpr int kOctetsParBloc = 32000;

// Bytes of one row of the columns in the parameters' message: each column's stored length
// (in the table's character set, which the block's parameters take) and some room.
int octetsParLigne(QSqlDatabase& base, const QString& table, const QStringList& colonnes) {
    QSqlQuery q(base);
    q.setForwardOnly(true);
    QHash<QString, int> longueurs;
    // Firebird's system tables hold names in upper case and padded with spaces, hence the trimming
    // and lower-casing before lookup.
    if (q.prepare(QStringLiteral("SELECT rf.RDB$FIELD_NAME, f.RDB$FIELD_LENGTH FROM "
                                 "RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = "
                                 "rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ?"))) {
        q.addBindValue(table.toUpper());
        if (q.exec())
            while (q.next())
                longueurs.insert(q.value(0).toString().trimmed().toLower(), q.value(1).toInt());
    }
    int octets = 0;
    // A column not found, or every column if the query fails, counts as 1024 bytes, and each adds
    // 8: eleven unknown columns give 11 × 1032 = 11,352 bytes.
    for (const QString& c : colonnes)
        octets += longueurs.value(c.toLower(), 1024) + 8;
    return octets;
}
} // namespace

TInsertion::TInsertion(TCConnexion& connexion, const QString& table, const QStringList& colonnes)
    : m_requete(connexion.base()), m_lot(connexion.base()), m_table(table),
      m_colonnes(colonnes.size()) {
    for (const QString& c : colonnes)
        m_noms.append(NomColonneSql(connexion.famille(), c));
    m_requete.setForwardOnly(true);
    // Prepared at once, so a wrong table or column fails here rather than at the first row.
    if (!m_requete.prepare(texte(1)))
        throw EErreur(QStringLiteral("Impossible de préparer l'insertion dans ") + table +
                      QStringLiteral(".\r\nDétails : ") +
                      TexteErreurServeur(m_requete.lastError()));
    // MySQL takes the fixed batch size; a family other than MySQL or Firebird keeps m_lignesParLot
    // at 1, one row per statement.
    if (connexion.famille() == TCConnexion::Famille::MySQL) {
        m_lignesParLot = kLignesParLot;
    } else if (connexion.famille() == TCConnexion::Famille::Firebird) {
        m_blocFirebird = true;
        // Text each extra row adds, measured as the two-row statement minus the single-row one; on
        // Firebird the two-row text is already an EXECUTE BLOCK.
        const int texteParLigne = int(texte(2).size() - texte(1).size());
        // Meets both 32,000-byte bounds and stays within 1 to 200: with 11,352 bytes a row, 32000
        // / 11352 allows at most 2 rows.
        m_lignesParLot =
            std::clamp(std::min(kOctetsParBloc / octetsParLigne(connexion.base(), table, colonnes),
                                kOctetsParBloc / std::max(1, texteParLigne)),
                       1, kLignesParLot);
    }
}

// On Firebird, several rows are one EXECUTE BLOCK whose parameters take the columns' types.
QString TInsertion::texteBloc(int lignes) const {
    // Parameters are named p<row>_<column> and declared row by row, column by column, which is the
    // order executer binds m_enAttente in.
    QStringList parametres;
    QString corps;
    for (int l = 0; l < lignes; ++l) {
        QStringList valeurs;
        for (int c = 0; c < m_colonnes; ++c) {
            const QString nom = QStringLiteral("p%1_%2").arg(l).arg(c);
            parametres.append(nom + QStringLiteral(" TYPE OF COLUMN ") + m_table +
                              QLatin1Char('.') + m_noms[c] + QStringLiteral(" = ?"));
            valeurs.append(QLatin1Char(':') + nom);
        }
        corps += QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
                 m_noms.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                 valeurs.join(QStringLiteral(", ")) + QStringLiteral(");\n");
    }
    return QStringLiteral("EXECUTE BLOCK (") + parametres.join(QStringLiteral(", ")) +
           QStringLiteral(") AS BEGIN\n") + corps + QStringLiteral("END");
}

QString TInsertion::texte(int lignes) const {
    // One row is always a plain INSERT, even on Firebird, and that statement is what vider runs.
    if (m_blocFirebird && lignes > 1)
        return texteBloc(lignes);
    QStringList marques;
    for (int i = 0; i < m_colonnes; ++i)
        marques.append(QStringLiteral("?"));
    const QString ligne = QLatin1Char('(') + marques.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList valeurs;
    for (int i = 0; i < lignes; ++i)
        valeurs.append(ligne);
    return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
           m_noms.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ") +
           valeurs.join(QStringLiteral(", "));
}

void TInsertion::inserer(std::initializer_list<QVariant> valeurs) {
    inserer(QVariantList(valeurs));
}

void TInsertion::inserer(const QVariantList& valeurs) {
    if (valeurs.size() != m_colonnes)
        throw EErreur(QStringLiteral("Nombre de valeurs incorrect pour la table ") + m_table +
                      QLatin1Char('.'));
    m_enAttente.append(valeurs);
    // Nothing is sent until a full batch of values waits; with one row per batch, each row goes at
    // once.
    if (m_enAttente.size() < m_colonnes * m_lignesParLot)
        return;
    // The batch statement is prepared on the first full batch only and reused for every later one.
    if (!m_lotPrepare && m_lignesParLot > 1) {
        m_lot.setForwardOnly(true);
        if (!m_lot.prepare(texte(m_lignesParLot)))
            throw EErreur(QStringLiteral("Impossible de préparer l'insertion dans ") + m_table +
                          QStringLiteral(".\r\nDétails : ") +
                          TexteErreurServeur(m_lot.lastError()));
        m_lotPrepare = true;
    }
    executer(m_lignesParLot > 1 ? m_lot : m_requete, m_lignesParLot);
}

void TInsertion::vider() {
    // The remainder goes one row at a time, so a partial batch never needs a statement of its own
    // size.
    while (!m_enAttente.isEmpty())
        executer(m_requete, 1);
}

// Sends the first lignes rows waiting.
void TInsertion::executer(QSqlQuery& requete, int lignes) {
    const int n = lignes * m_colonnes;
    for (int i = 0; i < n; ++i)
        requete.bindValue(i, m_enAttente.at(i));
    if (!requete.exec())
        throw EErreur(QStringLiteral("Erreur à l'insertion dans ") + m_table +
                      QStringLiteral(".\r\nDétails : ") + TexteErreurServeur(requete.lastError()));
    // Values are dropped only after a successful run; on failure they stay waiting.
    m_enAttente.remove(0, n);
    m_nombre += lignes;
}

void TCles::reglerGenerateurs(TCConnexion& connexion) const {
    if (connexion.famille() != TCConnexion::Famille::Firebird)
        return;
    // Each schema table's generator is set to the last key handed out for it, or to 0 for a table
    // that never got one.
    for (const QString& table : Schema::TablesDuSchema())
        connexion.GenerateurFix(QStringLiteral("G") + table, derniere(table));
}

TUniteTravail::TUniteTravail(TCConnexion& connexion, const QString& libelle)
    : m_connexion(connexion), m_ticket(connexion.StartTransaction(libelle)) {}

TUniteTravail::~TUniteTravail() {
    if (m_terminee)
        return;
    // Reached only when valider was not called; an error from the rollback is swallowed because it
    // runs in a destructor, possibly during unwinding.
    try {
        m_connexion.Rollback(m_ticket);
    } catch (...) {
    }
}

void TUniteTravail::valider() {
    // Marked finished before the commit, so a commit that throws is not followed by a rollback
    // from the destructor.
    m_terminee = true;
    m_connexion.Commit(m_ticket);
}
