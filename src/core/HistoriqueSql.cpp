/*
 * Deletes rows by a condition and records each deleted row in the history. lireLignes reads the
 * rows with their stored values, the DELETE runs with the same bound values, then each row goes to
 * THistorique::Noter. All three share one unit, which is opened here only when the caller has
 * none, so a note that fails undoes the delete.
 */
#include "core/HistoriqueSql.h"

namespace {

// Looks each column up by its lower-case name, so a column the row lacks gives an empty piece;
// trims each value and then the joined whole. Key columns NUM and SERIE holding 12 and "A " give
// "12 | A".
QString joindre(const QHash<QString, QVariant>& ligne, const QStringList& colonnes,
                const QString& separateur) {
    QStringList valeurs;
    for (const QString& c : colonnes)
        valeurs << ligne.value(c.toLower()).toString().trimmed();
    return valeurs.join(separateur).trimmed();
}

// The rows the condition picks, as they are stored, in the order of their keys, each with the
// values in the order of the table's columns.
QList<TChangementHistorique> lireLignes(TCConnexion& cnx, const TLignesHistorisees& l,
                                        const QStringList& colonnes) {
    QList<TChangementHistorique> changements;
    std::unique_ptr<TCRecordSet> rs;
    // MySQL's plain read sees the unit's snapshot, its DELETE the latest rows: a locking read
    // sees what the DELETE will.
    const QString verrou =
        cnx.famille() == TCConnexion::Famille::MySQL ? QStringLiteral(" FOR UPDATE") : QString();
    // With no columns, or a read that fails, no rows come back and the delete goes on without
    // history.
    if (colonnes.isEmpty() ||
        !cnx.OpenRecordSet(QStringLiteral("SELECT ") + colonnes.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + l.table + QStringLiteral(" WHERE ") +
                               l.condition + QStringLiteral(" ORDER BY ") +
                               l.cle.join(QStringLiteral(", ")) + verrou,
                           rs, 0, l.parametres))
        return changements;
    for (; !rs->Eof(); rs->Next()) {
        const QHash<QString, QVariant> ligne = rs->Ligne();
        TChangementHistorique c;
        c.operation = OperationHistorique::Suppression;
        c.table = l.table.toUpper();
        c.cle = joindre(ligne, l.cle, QStringLiteral(" | "));
        c.libelle = joindre(ligne, l.libelle, QStringLiteral(" "));
        for (const QString& colonne : colonnes) {
            // Every value is an "avant" with a null "apres", since a deleted row has nothing after
            // it.
            TValeurHistorique v{colonne, ligne.value(colonne), QVariant()};
            // A secret column keeps its name and the secret mark but loses its stored value.
            if (ColonneSecrete(colonne))
                v = {colonne, QVariant(), QVariant(), true};
            c.valeurs << v;
        }
        changements << c;
    }
    return changements;
}

} // namespace

// A case-insensitive substring match: "MOT_PASSE_MEDECIN" and "ancien_pwd" both count as secret.
bool ColonneSecrete(const QString& colonne) {
    static const QStringList marques = {QStringLiteral("mot_passe"), QStringLiteral("mot_de_passe"),
                                        QStringLiteral("motpasse"),  QStringLiteral("password"),
                                        QStringLiteral("passwd"),    QStringLiteral("pwd")};
    const QString c = colonne.toLower();
    for (const QString& m : marques)
        if (c.contains(m))
            return true;
    return false;
}

int SupprimerAvecHistorique(TCConnexion& connexion, const TLignesHistorisees& lignes) {
    THistorique& h = connexion.Historique();
    // Checked once, before the read: while the history is off or suspended, no row is read and
    // only the delete runs.
    const bool noter = h.Actif() && !h.Suspendu();
    const bool propre = !connexion.DansTransaction();
    const int ticket =
        propre ? connexion.StartTransaction(QStringLiteral("SupprimerAvecHistorique")) : 0;
    try {
        const QList<TChangementHistorique> changements =
            noter ? lireLignes(connexion, lignes, connexion.ColonnesTable(lignes.table))
                  : QList<TChangementHistorique>();
        connexion.Execute(QStringLiteral("DELETE FROM ") + lignes.table +
                              QStringLiteral(" WHERE ") + lignes.condition,
                          false, lignes.parametres);
        // Read right after the DELETE, before Noter runs statements of its own.
        const int supprimees = connexion.LignesAffectees();
        // A note that cannot be written throws. The catch below rolls back a unit opened here;
        // otherwise the exception reaches the caller, whose unit decides.
        for (const TChangementHistorique& c : changements)
            h.Noter(c);
        if (propre)
            connexion.Commit(ticket);
        return supprimees;
    } catch (...) {
        if (propre)
            connexion.Rollback(ticket);
        throw;
    }
}

void TResumeHistorique::ajouter(const QString& colonne, const QVariant& avant,
                                const QVariant& apres) {
    changement.valeurs << TValeurHistorique{colonne, avant, apres};
}
