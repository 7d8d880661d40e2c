#include "core/Historique.h"

#include "core/StrMan.h"
#include "platform/Exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kTable = QStringLiteral("TAV_HISTORIQUE");

// Names and texts are cut to their column's size rather than failing the change they record.
QString tronque(const QString& texte, int taille) {
    return texte.left(taille);
}

QJsonValue valeurJson(const QVariant& valeur) {
    if (valeur.isNull() || !valeur.isValid())
        return QJsonValue::Null;
    switch (valeur.typeId()) {
    case QMetaType::QDateTime:
        return valeur.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return valeur.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return valeur.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(valeur.toByteArray());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(valeur.toDouble(), 'g', 15);
    default:
        return valeur.toString();
    }
}

QVariant valeurLue(const QJsonValue& valeur) {
    return valeur.isString() ? QVariant(valeur.toString()) : QVariant();
}

QString& ecranCourant() {
    static QString ecran;
    return ecran;
}

} // namespace

// A window without a caption leaves the screen in force.
TEcranHistorique::TEcranHistorique(const QString& ecran) : m_precedent(ecranCourant()) {
    if (!ecran.isEmpty())
        ecranCourant() = ecran;
}

TEcranHistorique::~TEcranHistorique() {
    ecranCourant() = m_precedent;
}

QString TEcranHistorique::Courant() {
    return ecranCourant();
}

THistorique::THistorique(TCConnexion& connexion) : m_connexion(connexion) {}

void THistorique::AuteurSysteme(const QString& commande) {
    m_auteur = {0, QStringLiteral("système"), NomOrdinateur(), commande};
}

QStringList THistorique::Tables() {
    return {kTable};
}

QStringList THistorique::InstructionsCreation(TCConnexion::Famille famille) {
    if (famille == TCConnexion::Famille::MySQL)
        return {QStringLiteral(
            "CREATE TABLE TAV_HISTORIQUE (code_historique INT NOT NULL AUTO_INCREMENT PRIMARY KEY, "
            "date_modif DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP, code_medecin INT NOT NULL "
            "DEFAULT 0, utilisateur VARCHAR(100), poste VARCHAR(50), ecran VARCHAR(100), operation "
            "CHAR(1) NOT NULL, nom_table VARCHAR(63) NOT NULL, cle VARCHAR(100), libelle "
            "VARCHAR(255), valeurs MEDIUMTEXT, INDEX ITAV_HISTORIQUE_DATE (date_modif), INDEX "
            "ITAV_HISTORIQUE_TABLE (nom_table), INDEX ITAV_HISTORIQUE_MEDECIN (code_medecin), "
            "INDEX ITAV_HISTORIQUE_ECRAN (ecran)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")};
    // The practice's base is WIN1252: the history's texts are UTF8 so that no name or value
    // fails to be recorded. The descending indexes give the newest changes first.
    return {QStringLiteral(
                "CREATE TABLE TAV_HISTORIQUE (code_historique INTEGER NOT NULL PRIMARY KEY, "
                "date_modif TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL, code_medecin INTEGER "
                "DEFAULT 0 NOT NULL, utilisateur VARCHAR(100) CHARACTER SET UTF8, poste "
                "VARCHAR(50) CHARACTER SET UTF8, ecran VARCHAR(100) CHARACTER SET UTF8, operation "
                "CHAR(1) NOT NULL, nom_table VARCHAR(63) NOT NULL, cle VARCHAR(100) CHARACTER SET "
                "UTF8, libelle VARCHAR(255) CHARACTER SET UTF8, valeurs BLOB SUB_TYPE TEXT "
                "CHARACTER SET UTF8)"),
            QStringLiteral("CREATE GENERATOR GTAV_HISTORIQUE"),
            QStringLiteral(
                "CREATE DESCENDING INDEX ITAV_HISTORIQUE_CODE ON TAV_HISTORIQUE (code_historique)"),
            QStringLiteral(
                "CREATE DESCENDING INDEX ITAV_HISTORIQUE_DATE ON TAV_HISTORIQUE (date_modif)"),
            QStringLiteral("CREATE INDEX ITAV_HISTORIQUE_TABLE ON TAV_HISTORIQUE (nom_table)"),
            QStringLiteral("CREATE INDEX ITAV_HISTORIQUE_MEDECIN ON TAV_HISTORIQUE (code_medecin)"),
            QStringLiteral("CREATE INDEX ITAV_HISTORIQUE_ECRAN ON TAV_HISTORIQUE (ecran)")};
}

QString THistorique::CodeOperation(OperationHistorique operation) {
    switch (operation) {
    case OperationHistorique::Ajout:
        return QStringLiteral("A");
    case OperationHistorique::Suppression:
        return QStringLiteral("S");
    case OperationHistorique::Resume:
        return QStringLiteral("R");
    case OperationHistorique::Modification:
        break;
    }
    return QStringLiteral("M");
}

OperationHistorique THistorique::OperationDuCode(const QString& code) {
    const QString c = code.trimmed();
    if (c == QLatin1String("A"))
        return OperationHistorique::Ajout;
    if (c == QLatin1String("S"))
        return OperationHistorique::Suppression;
    if (c == QLatin1String("R"))
        return OperationHistorique::Resume;
    return OperationHistorique::Modification;
}

// One object per column: {"colonne", "avant", "apres"} (a missing or null value: NULL), or
// {"colonne", "secret": true} for a secret column.
QString THistorique::ValeursVersTexte(const QList<TValeurHistorique>& valeurs) {
    QJsonArray liste;
    for (const TValeurHistorique& v : valeurs) {
        QJsonObject o{{QStringLiteral("colonne"), v.colonne}};
        if (v.secret) {
            o.insert(QStringLiteral("secret"), true);
        } else {
            o.insert(QStringLiteral("avant"), valeurJson(v.avant));
            o.insert(QStringLiteral("apres"), valeurJson(v.apres));
        }
        liste.append(o);
    }
    return QString::fromUtf8(QJsonDocument(liste).toJson(QJsonDocument::Compact));
}

QList<TValeurHistorique> THistorique::ValeursDepuisTexte(const QString& texte) {
    QList<TValeurHistorique> valeurs;
    const QJsonArray liste = QJsonDocument::fromJson(texte.toUtf8()).array();
    for (const QJsonValue& element : liste) {
        const QJsonObject o = element.toObject();
        TValeurHistorique v;
        v.colonne = o.value(QStringLiteral("colonne")).toString();
        v.secret = o.value(QStringLiteral("secret")).toBool();
        if (!v.secret) {
            v.avant = valeurLue(o.value(QStringLiteral("avant")));
            v.apres = valeurLue(o.value(QStringLiteral("apres")));
        }
        valeurs.append(v);
    }
    return valeurs;
}

THistorique::Etat THistorique::Verifier() {
    if (m_etat != Etat::NonVerifie)
        return m_etat;
    QStringList manquantes;
    for (const QString& t : Tables())
        if (!m_connexion.TableExist(t))
            manquantes.append(t);
    if (m_connexion.famille() == TCConnexion::Famille::Firebird &&
        !m_connexion.GenerateurExist(QStringLiteral("GTAV_HISTORIQUE")) && manquantes.isEmpty()) {
        m_etat = Etat::Absent;
        m_raison = QStringLiteral("L'historique des modifications n'est pas tenu : la base du "
                                  "cabinet n'a pas le générateur de l'historique.");
        return m_etat;
    }
    // Creating takes a transaction of its own: inside another unit the check waits for the next
    // call outside it (the start-up reads in one transaction, and creates afterwards if need be).
    if (!manquantes.isEmpty() && m_connexion.DansTransaction())
        return m_etat;
    if (!manquantes.isEmpty()) {
        try {
            creerTables(manquantes);
        } catch (const EErreur& e) {
            m_etat = Etat::Absent;
            m_raison = QStringLiteral("L'historique des modifications n'est pas tenu : ses tables "
                                      "n'existent pas dans la base du cabinet et ce compte ne "
                                      "peut pas les créer.\r\nDétails : ") +
                       e.message();
            return m_etat;
        }
    }
    m_etat = Etat::Actif;
    m_raison.clear();
    return m_etat;
}

void THistorique::creerTables(const QStringList& manquantes) {
    if (m_connexion.DansTransaction())
        throw EErreur(QStringLiteral("Les tables de l'historique ne peuvent pas être créées "
                                     "pendant une autre écriture."));
    Q_UNUSED(manquantes); // the history is one table: missing means all of it
    // Firebird commits the definitions together; a failure leaves none of them.
    const int ticket = m_connexion.StartTransaction(QStringLiteral("THistorique.creerTables"));
    try {
        for (const QString& sql : InstructionsCreation(m_connexion.famille()))
            m_connexion.Execute(sql, false);
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
}

void THistorique::Oublier() {
    m_etat = Etat::NonVerifie;
    m_raison.clear();
}

void THistorique::Noter(const TChangementHistorique& changement) {
    if (!Actif() || Suspendu())
        return;
    if (m_connexion.DansTransaction()) {
        ecrire(changement);
        return;
    }
    const int ticket = m_connexion.StartTransaction(QStringLiteral("THistorique.Noter"));
    try {
        ecrire(changement);
    } catch (...) {
        m_connexion.Rollback(ticket);
        throw;
    }
    m_connexion.Commit(ticket);
}

void THistorique::ecrire(const TChangementHistorique& changement) {
    const bool firebird = m_connexion.famille() == TCConnexion::Famille::Firebird;
    const QString ecran =
        TEcranHistorique::Courant().isEmpty() ? m_auteur.ecran : TEcranHistorique::Courant();
    QSqlQuery& q = m_connexion.Preparer(
        QStringLiteral("INSERT INTO TAV_HISTORIQUE (") +
        (firebird ? QStringLiteral("code_historique, ") : QString()) +
        QStringLiteral("code_medecin, utilisateur, poste, ecran, operation, nom_table, cle, "
                       "libelle, valeurs) VALUES (") +
        (firebird ? QStringLiteral("GEN_ID(GTAV_HISTORIQUE, 1), ") : QString()) +
        QStringLiteral(":m, :u, :p, :e, :o, :t, :c, :l, :v)"));
    LierParametres(q, {{QStringLiteral("m"), m_auteur.codeMedecin},
                       {QStringLiteral("u"), tronque(m_auteur.utilisateur, 100)},
                       {QStringLiteral("p"), tronque(m_auteur.poste, 50)},
                       {QStringLiteral("e"), tronque(ecran, 100)},
                       {QStringLiteral("o"), CodeOperation(changement.operation)},
                       {QStringLiteral("t"), tronque(changement.table.toUpper(), 63)},
                       {QStringLiteral("c"), tronque(changement.cle, 100)},
                       {QStringLiteral("l"), tronque(changement.libelle, 255)},
                       {QStringLiteral("v"), ValeursVersTexte(changement.valeurs)}});
    m_connexion.Executer(q);
}

THistorique::Suspension::Suspension(THistorique& historique) : m_historique(historique) {
    ++m_historique.m_suspensions;
}

THistorique::Suspension::~Suspension() {
    --m_historique.m_suspensions;
}
