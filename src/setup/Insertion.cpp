#include "setup/Insertion.h"

#include "core/Erreur.h"
#include "core/Schema.h"

#include <QSqlError>

QString NomColonneSql(TCConnexion::Famille famille, const QString& colonne) {
    if (famille == TCConnexion::Famille::MySQL &&
        colonne.compare(QLatin1String("groups"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("`groups`");
    return colonne;
}

TInsertion::TInsertion(TCConnexion& connexion, const QString& table, const QStringList& colonnes)
    : m_requete(connexion.base()), m_table(table), m_colonnes(colonnes.size()) {
    QStringList noms;
    for (const QString& c : colonnes)
        noms.append(NomColonneSql(connexion.famille(), c));
    QStringList marques;
    for (int i = 0; i < colonnes.size(); ++i)
        marques.append(QStringLiteral("?"));
    const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                        noms.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                        marques.join(QStringLiteral(", ")) + QLatin1Char(')');
    m_requete.setForwardOnly(true);
    if (!m_requete.prepare(sql))
        throw EErreur(QStringLiteral("Impossible de préparer l'insertion dans ") + table +
                      QStringLiteral(".\r\nDétails : ") + m_requete.lastError().text().trimmed());
}

void TInsertion::inserer(std::initializer_list<QVariant> valeurs) {
    inserer(QVariantList(valeurs));
}

void TInsertion::inserer(const QVariantList& valeurs) {
    if (valeurs.size() != m_colonnes)
        throw EErreur(QStringLiteral("Nombre de valeurs incorrect pour la table ") + m_table +
                      QLatin1Char('.'));
    for (int i = 0; i < valeurs.size(); ++i)
        m_requete.bindValue(i, valeurs.at(i));
    executer();
}

void TInsertion::executer() {
    if (!m_requete.exec())
        throw EErreur(QStringLiteral("Erreur à l'insertion dans ") + m_table +
                      QStringLiteral(".\r\nDétails : ") + m_requete.lastError().text().trimmed());
    ++m_nombre;
}

void TCles::reglerGenerateurs(TCConnexion& connexion) const {
    if (connexion.famille() != TCConnexion::Famille::Firebird)
        return;
    for (const QString& table : Schema::TablesDuSchema())
        connexion.GenerateurFix(QStringLiteral("G") + table, derniere(table));
}

TUniteTravail::TUniteTravail(TCConnexion& connexion, const QString& libelle)
    : m_connexion(connexion), m_ticket(connexion.StartTransaction(libelle)) {}

TUniteTravail::~TUniteTravail() {
    if (m_terminee)
        return;
    try {
        m_connexion.Rollback(m_ticket);
    } catch (...) {
    }
}

void TUniteTravail::valider() {
    m_terminee = true;
    m_connexion.Commit(m_ticket);
}
