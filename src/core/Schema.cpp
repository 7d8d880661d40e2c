/*
 * Creates empty Firebird and MySQL databases, loads the schema statements built into the program,
 * and checks a connected database against that schema. Firebird creation pipes a one-line CREATE
 * DATABASE script into an isql-fb child process. The MySQL operations each open a throwaway,
 * uniquely named Qt connection with no database selected, run one statement and remove the
 * connection again. InstructionsSchema splits the embedded script into statements that
 * ChargerSchema, IndexAttendus and the checks reuse. IndexManquants combines the expected indexes,
 * the table list and the server catalog, so its result never repeats what TablesManquantes already
 * reports. Every failure surfaces as an EErreur whose text names the operation and appends the
 * server's or tool's details.
 */
#include "core/Schema.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QStandardPaths>
#include <QUuid>

namespace {

// Reads a file from the Qt resource folder ":/schema/" as UTF-8. A missing resource means the
// program was built without it, so this throws rather than returning empty text.
QString lireRessource(const QString& nom) {
    QFile f(QStringLiteral(":/schema/") + nom);
    if (!f.open(QIODevice::ReadOnly))
        throw EErreur(QStringLiteral("Le fichier de schéma ") + nom +
                      QStringLiteral(" est absent du programme."));
    return QString::fromUtf8(f.readAll());
}

// A value placed between quotes in an isql script: one line, quotes doubled.
QString litteralIsql(const QString& valeur, const QString& quoi) {
    // A line break would split the value across lines of the isql script, so it is refused
    // outright along with NUL. Doubling the quotes keeps the literal closed only by the quote
    // added here: O'Neil becomes 'O''Neil'.
    if (valeur.contains(QLatin1Char('\n')) || valeur.contains(QLatin1Char('\r')) ||
        valeur.contains(QChar(0)))
        throw EErreur(QStringLiteral("Caractère interdit dans ") + quoi + QLatin1Char('.'));
    QString v = valeur;
    v.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

void verifierNomBase(const QString& nom) {
    // The name is spliced between backquotes into CREATE, DROP and RENAME statements, because
    // identifiers cannot be passed as query parameters. This pattern is what keeps those
    // statements well formed: 1 to 64 ASCII letters, digits or "_", and nothing else.
    static const QRegularExpression motif(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    if (!motif.match(nom).hasMatch())
        throw EErreur(QStringLiteral("Nom de base de données incorrect : « ") + nom +
                      QStringLiteral(" ».\r\nSeuls les lettres, les chiffres et le caractère « _ » "
                                     "sont admis."));
}

// Runs one statement on a server connection opened without a database name.
void executerSurServeur(const QString& hote, int port, const QString& utilisateur,
                        const QString& motDePasse, const QString& sql, const QString& echec) {
    // A fresh UUID-based name per call keeps this connection apart from every other connection
    // registered in QSqlDatabase's global list, including one left by an earlier call.
    const QString nom =
        QStringLiteral("tavadmin-admin-") + QUuid::createUuid().toString(QUuid::Id128);
    QString erreur;
    {
        // The enclosing block ends the lifetime of db and q before removeDatabase below. Removing
        // a connection while handles to it still exist leaves it in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nom);
        const QString h = hote.trimmed();
        db.setHostName(h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("127.0.0.1")
                           : h);
        // A port of 0 or less means the MySQL default, 3306.
        db.setPort(port > 0 ? port : 3306);
        db.setUserName(utilisateur);
        db.setPassword(motDePasse);
        if (!db.open()) {
            // The error is recorded instead of thrown, so close and removeDatabase run on every
            // path before anything is raised.
            erreur = TexteErreurServeur(db.lastError());
        } else {
            QSqlQuery q(db);
            if (!q.exec(sql))
                erreur = TexteErreurServeur(q.lastError());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nom);
    if (!erreur.isEmpty())
        throw EErreur(echec + QStringLiteral("\r\nDétails : ") + erreur.trimmed());
}

// Receives a statement already trimmed and without its ";". "SET SQL DIALECT 3" and "COMMIT" are
// dropped, but "COMMIT WORK" is kept.
bool ignoree(const QString& instruction) {
    // isql's own commands; the connection commits by itself.
    return instruction.startsWith(QLatin1String("SET SQL DIALECT"), Qt::CaseInsensitive) ||
           instruction.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace Schema {

void CreerBaseFirebird(const QString& chemin, const QString& hote, int port,
                       const QString& utilisateur, const QString& motDePasse) {
    // Searches PATH for the client. Nothing below runs without it.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        throw EErreur(QStringLiteral("Le client isql-fb de Firebird est introuvable : installez le "
                                     "paquet firebird3.0-utils."));
    // With a host, the target takes the remote form host/port:path. For example, host "srv" with
    // port 0 and path "/data/b.fdb" gives "srv/3050:/data/b.fdb". With an empty host the path is
    // used as given.
    QString cible = chemin;
    if (!hote.trimmed().isEmpty())
        cible = hote.trimmed() + QLatin1Char('/') + QString::number(port > 0 ? port : 3050) +
                QLatin1Char(':') + chemin;
    // The credentials travel inside this script on the child's standard input, one line ending in
    // ";\n", each value quoted by litteralIsql.
    const QString script =
        QStringLiteral("CREATE DATABASE ") +
        litteralIsql(cible, QStringLiteral("le chemin de la base")) + QStringLiteral(" USER ") +
        litteralIsql(utilisateur, QStringLiteral("l'identifiant")) + QStringLiteral(" PASSWORD ") +
        litteralIsql(motDePasse, QStringLiteral("le mot de passe")) +
        QStringLiteral(" DEFAULT CHARACTER SET WIN1252;\n");
    QProcess p;
    // Merging stderr into stdout makes isql's error messages part of the text read back after the
    // process ends.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "-ch UTF8" declares the client character set that matches the toUtf8 encoding of the script
    // written below.
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                   QStringLiteral("UTF8")});
    const QString echec = QStringLiteral("Impossible de créer la base de données Firebird ") +
                          chemin + QLatin1Char('.');
    if (!p.waitForStarted(10000))
        throw EErreur(echec + QStringLiteral("\r\nDétails : isql-fb n'a pas démarré."));
    p.write(script.toUtf8());
    // Closing stdin is what lets isql reach end of input and exit. Without it, waitForFinished
    // would run until its timeout.
    p.closeWriteChannel();
    // After two minutes the child is killed and reaped, with a short wait, before the error is
    // raised.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        throw EErreur(echec + QStringLiteral("\r\nDétails : isql-fb ne répond pas."));
    }
    const QString sortie = QString::fromLocal8Bit(p.readAll()).trimmed();
    // Any output at all counts as a failure, even with exit code 0. When the output is empty, a
    // generic message replaces it.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !sortie.isEmpty())
        throw EErreur(echec + QStringLiteral("\r\nDétails : ") +
                      (sortie.isEmpty() ? QStringLiteral("isql-fb a échoué.") : sortie));
}

void CreerBaseMySQL(const QString& hote, int port, const QString& utilisateur,
                    const QString& motDePasse, const QString& nom) {
    verifierNomBase(nom);
    // The database is created in latin1.
    executerSurServeur(hote, port, utilisateur, motDePasse,
                       QStringLiteral("CREATE DATABASE `") + nom +
                           QStringLiteral("` CHARACTER SET latin1 COLLATE latin1_swedish_ci"),
                       QStringLiteral("Impossible de créer la base de données MySQL ") + nom +
                           QLatin1Char('.'));
}

void SupprimerBaseMySQL(const QString& hote, int port, const QString& utilisateur,
                        const QString& motDePasse, const QString& nom) {
    verifierNomBase(nom);
    executerSurServeur(hote, port, utilisateur, motDePasse,
                       QStringLiteral("DROP DATABASE IF EXISTS `") + nom + QLatin1Char('`'),
                       QStringLiteral("Impossible de supprimer la base de données MySQL ") + nom +
                           QLatin1Char('.'));
}

void DeplacerTablesMySQL(const QString& hote, int port, const QString& utilisateur,
                         const QString& motDePasse, const QString& source, const QString& cible,
                         const QStringList& autres) {
    // Source, target and every extra table name are checked before splicing. The schema's own
    // names come from the built-in list.
    verifierNomBase(source);
    verifierNomBase(cible);
    for (const QString& table : autres)
        verifierNomBase(table);
    QStringList renommages;
    // Each table gives one pair. For source "tmp", target "prod" and table PATIENT, the pair is
    // `tmp`.`PATIENT` TO `prod`.`PATIENT`. All pairs go into a single RENAME TABLE statement.
    for (const QString& table : TablesDuSchema() + autres)
        renommages << QLatin1Char('`') + source + QStringLiteral("`.`") + table +
                          QStringLiteral("` TO `") + cible + QStringLiteral("`.`") + table +
                          QLatin1Char('`');
    executerSurServeur(hote, port, utilisateur, motDePasse,
                       QStringLiteral("RENAME TABLE ") + renommages.join(QStringLiteral(", ")),
                       QStringLiteral("Impossible de mettre la base de données MySQL ") + source +
                           QStringLiteral(" à la place de ") + cible + QLatin1Char('.'));
    // Reached only when the rename succeeded, because executerSurServeur throws on any error. Only
    // then is the now-empty source dropped.
    SupprimerBaseMySQL(hote, port, utilisateur, motDePasse, source);
}

// Statements end with ";" at the end of a line; lines starting with "--" are comments.
QStringList InstructionsSchema(TCConnexion::Famille famille) {
    // The script is chosen by server family; any other family throws before a resource is read.
    QString nom;
    if (famille == TCConnexion::Famille::Firebird)
        nom = QStringLiteral("firebird.sql");
    else if (famille == TCConnexion::Famille::MySQL)
        nom = QStringLiteral("mysql.sql");
    else
        throw EErreur(QStringLiteral("Le type de serveur est incorrect ou manquant."));
    QStringList instructions;
    QString courante;
    // The text is split on "\n" only; a "\r" left at a line end disappears in the trim.
    const QStringList lignes = lireRessource(nom).split(QLatin1Char('\n'));
    for (const QString& brute : lignes) {
        const QString ligne = brute.trimmed();
        // Only whole comment lines are skipped. A "--" after code on the same line stays inside
        // the statement.
        if (ligne.isEmpty() || ligne.startsWith(QLatin1String("--")))
            continue;
        // Trimmed lines are joined with "\n". For example, "CREATE TABLE T (", "  A INT" and ");"
        // become "CREATE TABLE T (\nA INT\n)" once the ";" is chopped.
        courante += (courante.isEmpty() ? QString() : QStringLiteral("\n")) + brute.trimmed();
        if (!ligne.endsWith(QLatin1Char(';')))
            continue;
        // The last line ends with ";" after trimming, so the last character of courante is that
        // ";".
        courante.chop(1);
        if (!ignoree(courante.trimmed()))
            instructions.append(courante.trimmed());
        courante.clear();
    }
    // A final statement without ";" is still kept, and it does not pass through ignoree.
    if (!courante.trimmed().isEmpty())
        instructions.append(courante.trimmed());
    return instructions;
}

void ChargerSchema(TCConnexion& connexion) {
    const QStringList instructions = InstructionsSchema(connexion.famille());
    // One commit for the whole schema: Firebird writes each committed DDL to disk at once.
    const int ticket = connexion.StartTransaction(QStringLiteral("Schema.ChargerSchema"));
    for (const QString& sql : instructions) {
        try {
            connexion.Execute(sql, false);
        } catch (const EErreur& e) {
            // On the first failing statement, the transaction is rolled back before the error is
            // raised. The message quotes only the statement's first line, such as "CREATE TABLE T
            // (".
            connexion.Rollback(ticket);
            throw EErreur(QStringLiteral("Erreur au chargement du schéma, à l'instruction :\r\n") +
                          sql.section(QLatin1Char('\n'), 0, 0) + QStringLiteral("\r\nDétails : ") +
                          e.message());
        }
    }
    try {
        // A commit failure is raised with the schema-loading prefix and the original details.
        connexion.Commit(ticket);
    } catch (const EErreur& e) {
        throw EErreur(QStringLiteral("Erreur au chargement du schéma.\r\nDétails : ") +
                      e.message());
    }
}

QStringList TablesDuSchema() {
    QStringList tables;
    // The list holds one name per line; blank lines and lines starting with "#" are skipped. Names
    // are upper-cased so that comparisons with IndexAttendus and the catalog line up.
    const QStringList lignes = lireRessource(QStringLiteral("tables.txt")).split(QLatin1Char('\n'));
    for (const QString& l : lignes) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('#')))
            tables.append(t.toUpper());
    }
    return tables;
}

QList<TIndexAttendu> IndexAttendus(TCConnexion::Famille famille) {
    // Captures the table and the first indexed column, with an optional backquote. For example,
    // "CREATE UNIQUE INDEX IX ON PATIENT (`code`, nom)" yields PATIENT and code.
    static const QRegularExpression index(
        QStringLiteral(
            "^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+\\S+\\s+ON\\s+(\\w+)\\s*\\(\\s*`?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression table(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The column name must be preceded by whitespace, "(" or "," and followed by whitespace. So
    // "code_patient INTEGER" matches, while "xcode_patient" and "code_patient_old" do not.
    static const QRegularExpression codePatient(QStringLiteral("[\\s(,]code_patient\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<TIndexAttendu> attendus;
    // Table names are upper-cased and columns lower-cased before the duplicate check. An index
    // already declared on code_patient is therefore not added a second time.
    const auto ajouter = [&attendus](const QString& t, const QString& c) {
        const TIndexAttendu i{t.toUpper(), c.toLower()};
        if (!attendus.contains(i))
            attendus.append(i);
    };
    for (const QString& sql : InstructionsSchema(famille)) {
        const QRegularExpressionMatch m = index.match(sql);
        // A statement that creates an index never goes on to the CREATE TABLE test.
        if (m.hasMatch()) {
            ajouter(m.captured(1), m.captured(2));
            continue;
        }
        const QRegularExpressionMatch t = table.match(sql);
        if (t.hasMatch() && sql.contains(codePatient))
            ajouter(t.captured(1), QStringLiteral("code_patient"));
    }
    return attendus;
}

namespace {
// "TABLE.colonne" of the first column of every index of the database (primary keys included).
QSet<QString> premieresColonnes(TCConnexion& connexion) {
    // Both queries select the first column of every index, primary keys included. Firebird counts
    // positions from 0 and MySQL from 1. The values are trimmed and their case folded below to
    // build keys like "PATIENT.code_patient".
    const QString sql =
        connexion.famille() == TCConnexion::Famille::Firebird
            ? QStringLiteral("SELECT i.RDB$RELATION_NAME AS t, s.RDB$FIELD_NAME AS c FROM "
                             "RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = "
                             "i.RDB$INDEX_NAME WHERE s.RDB$FIELD_POSITION = 0")
            : QStringLiteral("SELECT TABLE_NAME AS t, COLUMN_NAME AS c FROM "
                             "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                             "SEQ_IN_INDEX = 1");
    QSet<QString> colonnes;
    std::unique_ptr<TCRecordSet> rs;
    // If the catalog cannot be read, the set stays empty, and every expected index on an existing
    // table is then reported missing.
    if (!connexion.OpenRecordSet(sql, rs))
        return colonnes;
    for (; !rs->Eof(); rs->Next())
        colonnes.insert(rs->AsString(QStringLiteral("t")).trimmed().toUpper() + QLatin1Char('.') +
                        rs->AsString(QStringLiteral("c")).trimmed().toLower());
    return colonnes;
}
} // namespace

QList<TIndexAttendu> IndexManquants(TCConnexion& connexion) {
    // Indexes of absent tables are left out, so a missing table shows only in TablesManquantes.
    const QStringList tablesAbsentes = TablesManquantes(connexion);
    const QSet<QString> presentes = premieresColonnes(connexion);
    QList<TIndexAttendu> manquants;
    for (const TIndexAttendu& i : IndexAttendus(connexion.famille()))
        if (!tablesAbsentes.contains(i.table) &&
            !presentes.contains(i.table + QLatin1Char('.') + i.colonne))
            manquants.append(i);
    return manquants;
}

QStringList TablesManquantes(TCConnexion& connexion) {
    QStringList presentes;
    connexion.GetTableNames(presentes);
    QStringList manquantes;
    // Names are compared case-insensitively against the names the connection reports; the schema's
    // upper-case form is what gets returned.
    for (const QString& t : TablesDuSchema())
        if (!presentes.contains(t, Qt::CaseInsensitive))
            manquantes.append(t);
    return manquantes;
}

// Only base tables are listed, so views are not. An engine that is NULL shows as "?".
QStringList TablesHorsInnoDB(TCConnexion& connexion) {
    QStringList tables;
    if (connexion.famille() != TCConnexion::Famille::MySQL)
        return tables;
    std::unique_ptr<TCRecordSet> rs;
    if (!connexion.OpenRecordSet(
            QStringLiteral("SELECT TABLE_NAME AS nom, COALESCE(ENGINE, '?') AS moteur "
                           "FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                           "AND TABLE_TYPE = 'BASE TABLE' AND COALESCE(ENGINE, '') <> 'InnoDB' "
                           "ORDER BY TABLE_NAME"),
            rs))
        return tables;
    for (; !rs->Eof(); rs->Next())
        tables << rs->AsString(QStringLiteral("nom")) + QStringLiteral(" (") +
                      rs->AsString(QStringLiteral("moteur")) + QLatin1Char(')');
    return tables;
}

QString AvertissementHorsInnoDB(const QStringList& tables) {
    if (tables.isEmpty())
        return {};
    // At most ten names are shown. With 12 tables, the first ten are followed by ", … (12 tables
    // en tout)".
    constexpr int kNommees = 10;
    QString liste = tables.mid(0, kNommees).join(QStringLiteral(", "));
    if (tables.size() > kNommees)
        liste += QStringLiteral(", … (") + QString::number(tables.size()) +
                 QStringLiteral(" tables en tout)");
    return QStringLiteral("Des tables de la base de données ne sont pas en InnoDB : ") + liste +
           QStringLiteral(".\r\nSur ces tables, une modification qui échoue n'est pas annulée : "
                          "ce qu'elle avait déjà écrit reste dans la base et peut être écrit une "
                          "seconde fois.\r\nFaites convertir ces tables en InnoDB (ALTER TABLE "
                          "… ENGINE=InnoDB) avant de modifier le paramétrage.");
}

} // namespace Schema
