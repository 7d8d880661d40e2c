/*
 * Repairs the Firebird generators that hand out table keys, and checks the maintenance unlock
 * code. CorrigerGenerateurs walks the given tables in order and calls corrigerTable for each one.
 * corrigerTable checks the name against the database's table list and columns, finds the generator
 * "G" + TABLE and the primary key, then sets the generator to the table's highest key. Every
 * generator it changes is added to one TResumeHistorique shared by the whole run. noterResume
 * writes that summary to the history once, when the loop ends or when a cancellation passes
 * through it. The overload without a list takes every table of a Firebird database.
 */
#include "patients/CMaintenance.h"

#include "core/Application.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Messages.h"
#include "core/Secret.h"
#include "settings/CReglagesSecrets.h"

namespace {
bool contientSansCasse(const QStringList& liste, const QString& nom) {
    return liste.contains(nom, Qt::CaseInsensitive);
}

// One table; throws on an error the user is asked about.
void corrigerTable(TCConnexion& cnx, const QObject* proprietaire, const QString& table,
                   const QStringList& tablesBase, TResumeHistorique& resume) {
    // A name holding '$' returns without error or message, so it never reaches the checks below.
    if (table.contains(QLatin1Char('$')))
        return;
    // An unknown name, or one without columns, throws EErreur; the loop in CorrigerGenerateurs
    // turns that into a question whether to go on.
    if (!contientSansCasse(tablesBase, table) || cnx.ColonnesTable(table).isEmpty())
        throw EErreur(QStringLiteral("La table « ") + table +
                      QStringLiteral(" » n'existe pas dans la base de données."));
    // A table "patient" gives the generator "GPATIENT"; a table without that generator is skipped
    // without any message.
    const QString generateur = QStringLiteral("G") + table.toUpper();
    if (!cnx.GenerateurExist(generateur))
        return;
    QString cle;
    cnx.GetPrimaryKey(table, cle);
    // A missing key is reported and the table skipped without throwing, so the run goes on without
    // asking the user.
    if (cle.isEmpty()) {
        MessageApp(proprietaire,
                   QStringLiteral("Il a été impossible de retrouver la clé primaire de la table ") +
                       table,
                   TitreApp, MsgFlag::Ok);
        return;
    }
    // The key is checked against the table's lower-case column names before it is pasted into the
    // statement text below.
    if (!cnx.ColonnesTable(table).contains(cle.toLower()))
        throw EErreur(QStringLiteral("La colonne « ") + cle +
                      QStringLiteral(" » n'existe pas dans la table « ") + table +
                      QStringLiteral(" »."));
    std::unique_ptr<TCRecordSet> rs;
    int valeur = 0;
    // If the statement fails, or max() is NULL on an empty table, valeur stays 0 and the return
    // below skips the table.
    if (cnx.OpenRecordSet(QStringLiteral("SELECT max( ") + cle + QStringLiteral(") valeur FROM ") +
                              table.toUpper(),
                          rs))
        valeur = rs->AsIntegerOu(QStringLiteral("valeur"), 0);
    // The stop request is checked after the read and before the generator is written.
    Application::verifierArret();
    if (valeur <= 0)
        return;
    // Example: generator at 120 and highest key 150 gives a generator set to 150, and 120→150 is
    // recorded; a generator already at 150 is written but not recorded.
    const int avant = cnx.GenerateurGet(generateur, 0);
    cnx.GenerateurFix(generateur, valeur);
    if (avant != valeur)
        resume.ajouter(generateur, avant, valeur);
}

// The generators set are recorded once, when the repair ends (each was set outside any unit:
// the record follows what was done, also when the run stopped half-way).
void noterResume(TCConnexion& cnx, const TResumeHistorique& resume) {
    // An empty value list means no generator changed, so no summary row is written.
    if (!resume.changement.valeurs.isEmpty())
        cnx.Historique().Noter(resume.changement);
}
} // namespace

bool Maintenance::CodeDeblocageValide(TCLocaleOption& options, const QString& saisi) {
    // An empty setting refuses every input, whatever was typed.
    const QString attendu = ReglagesSecrets::CodeMaintenance(options);
    return !attendu.isEmpty() && SecretsEgaux(saisi, attendu);
}

bool Maintenance::CorrigerGenerateurs(TCConnexion& connexion, const QObject* proprietaire,
                                      const QStringList& tables,
                                      const std::function<void(int, int)>& progression) {
    // On another database family the user is told, false is returned, and nothing is read or
    // written.
    if (connexion.famille() != TCConnexion::Famille::Firebird) {
        MessageApp(proprietaire,
                   QStringLiteral(
                       "Cette opération ne peut s'effectuer que sur les bases de type Firebird"),
                   TitreApp, MsgFlag::Ok);
        return false;
    }
    QStringList tablesBase;
    connexion.GetTableNames(tablesBase);
    TResumeHistorique resume;
    // The summary is one Resume row on RDB$GENERATORS; the changed generators are added to its
    // values as they are set.
    resume.changement = {OperationHistorique::Resume,
                         QStringLiteral("RDB$GENERATORS"),
                         QString(),
                         QStringLiteral("Correction des générateurs"),
                         {}};
    for (int i = 0; i < tables.size(); ++i) {
        try {
            Application::verifierArret();
            corrigerTable(connexion, proprietaire, tables[i], tablesBase, resume);
        } catch (const EOperationAnnulee&) {
            noterResume(connexion, resume);
            throw;
        } catch (const EErreur& e) {
            const int reponse =
                MessageApp(proprietaire,
                           QStringLiteral("Une erreur est survenue : \r\n") + e.message() +
                               QStringLiteral("\r\nContinuer le traitement ?"),
                           TitreApp, MsgFlag::OuiNon | MsgFlag::Question);
            // Any answer other than Oui ends the loop, and progression is not called for the
            // failed table; Oui goes on to the next table.
            if (reponse != MsgResultat::Oui)
                break;
        }
        // Progression is counted for every table the loop finishes, including skipped tables and
        // tables whose error the user chose to pass over.
        if (progression)
            progression(i + 1, static_cast<int>(tables.size()));
    }
    noterResume(connexion, resume);
    return true;
}

bool Maintenance::CorrigerGenerateurs(TCConnexion& connexion, const QObject* proprietaire,
                                      const std::function<void(int, int)>& progression) {
    QStringList tables;
    // On a database that is not Firebird the list stays empty, and the call below shows its
    // message and returns false, so "Traitement terminé" is never shown.
    if (connexion.famille() == TCConnexion::Famille::Firebird)
        connexion.GetTableNames(tables);
    if (!CorrigerGenerateurs(connexion, proprietaire, tables, progression))
        return false;
    MessageApp(proprietaire, QStringLiteral("Traitement terminé"), TitreApp, MsgFlag::Ok);
    return true;
}
