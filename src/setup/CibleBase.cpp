/*
 * Checks, drops, creates and opens the target database for three kinds of target: a Firebird file,
 * a database on a Firebird server and a MySQL database. Firebird server work goes through the
 * isql-fb and gfix command-line tools, which lancerOutil starts with the password either in the
 * environment or inside the script sent on standard input. MySQL existence is checked over a
 * short-lived Qt SQL connection. Connecter builds a TCConnexion whose parameters Parametrer fills
 * as a station would, and Existe relies on it for a Firebird server. Every failure surfaces as
 * EErreur, with the server's or tool's text appended after a CR LF.
 */
#include "setup/CibleBase.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace CibleBase {

namespace {

// Quotes a value as an isql string literal by doubling each apostrophe, so O'Neil becomes
// 'O''Neil'. Line breaks and NUL are refused outright rather than escaped, so a value can never
// split the one-line CONNECT statement of the script.
QString litteralIsql(const QString& valeur) {
    if (valeur.contains(QLatin1Char('\n')) || valeur.contains(QLatin1Char('\r')) ||
        valeur.contains(QChar(0)))
        throw EErreur(QStringLiteral("Caractère interdit dans les paramètres de la base."));
    QString v = valeur;
    v.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Builds the remote path host/port:database, using 3050 when the port is 0 or negative. For
// example, host db1, port 0 and base /data/x.fdb give db1/3050:/data/x.fdb.
QString cheminServeur(const TCible& c) {
    return c.hote + QLatin1Char('/') + QString::number(c.port > 0 ? c.port : 3050) +
           QLatin1Char(':') + c.base;
}

// Looks the tool up on PATH by name, so a missing tool fails with an install hint before any
// process is started.
QString outilFirebird(const QString& nom) {
    const QString chemin = QStandardPaths::findExecutable(nom);
    if (chemin.isEmpty())
        throw EErreur(QStringLiteral("L'outil ") + nom +
                      QStringLiteral(" de Firebird est introuvable : installez le paquet "
                                     "firebird3.0-utils."));
    return chemin;
}

// Runs a Firebird tool; the password goes through the environment (ISC_PASSWORD) and the
// script, when there is one, through the standard input: never on the command line.
void lancerOutil(const QString& outil, const QStringList& arguments, const QString& motDePasse,
                 const QByteArray& entree, const QString& echec) {
    QProcess p;
    // Standard error is merged into the output, so any message the tool writes to either stream
    // counts in the emptiness test at the end.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_PASSWORD"), motDePasse);
    p.setProcessEnvironment(env);
    p.start(outilFirebird(outil), arguments);
    if (!p.waitForStarted(10000))
        throw EErreur(echec + QStringLiteral("\r\nDétails : ") + outil +
                      QStringLiteral(" n'a pas démarré."));
    // The write channel is closed even when there is no input, so a tool reading standard input
    // sees end of file instead of waiting for the timeout.
    if (!entree.isEmpty())
        p.write(entree);
    p.closeWriteChannel();
    // Two-minute limit. On timeout the process is killed and given five seconds to exit before the
    // error is raised, so no tool is left running.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        throw EErreur(echec + QStringLiteral("\r\nDétails : ") + outil +
                      QStringLiteral(" ne répond pas."));
    }
    const QString sortie = QString::fromLocal8Bit(p.readAll()).trimmed();
    // Success needs a normal exit, exit code 0 and no output at all after trimming. Any text the
    // tool prints is taken as its error message and shown in place of the generic failure text.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !sortie.isEmpty())
        throw EErreur(echec + QStringLiteral("\r\nDétails : ") +
                      (sortie.isEmpty() ? outil + QStringLiteral(" a échoué.") : sortie));
}

// Drops a Firebird database of a server through isql-fb; the script, password included, goes
// on its standard input.
void supprimerFirebirdServeur(const TCible& c) {
    // The password is inside the script here, so lancerOutil gets an empty one for ISC_PASSWORD.
    // The script's DROP DATABASE acts on the database opened by CONNECT; -b makes isql stop at the
    // first error.
    const QString script = QStringLiteral("CONNECT ") + litteralIsql(cheminServeur(c)) +
                           QStringLiteral(" USER ") + litteralIsql(c.utilisateur) +
                           QStringLiteral(" PASSWORD ") + litteralIsql(c.motDePasse) +
                           QStringLiteral(";\nDROP DATABASE;\n");
    lancerOutil(
        QStringLiteral("isql-fb"),
        {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8")},
        QString(), script.toUtf8(),
        QStringLiteral("Impossible de supprimer ") + c.description() + QLatin1Char('.'));
}

bool baseMySQLExiste(const TCible& c) {
    // A fresh UUID in the connection name keeps this temporary connection from clashing with any
    // other connection registered with QSqlDatabase.
    const QString nom =
        QStringLiteral("tavadmin-setup-") + QUuid::createUuid().toString(QUuid::Id128);
    QString erreur;
    bool existe = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nom);
        db.setHostName(c.hote.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
                           ? QStringLiteral("127.0.0.1")
                           : c.hote);
        db.setPort(c.port > 0 ? c.port : 3306);
        db.setUserName(c.utilisateur);
        db.setPassword(c.motDePasse);
        // The connection names no database, so it succeeds even when c.base is absent; the
        // database's existence is then read from information_schema.
        if (!db.open()) {
            erreur = TexteErreurServeur(db.lastError());
        } else {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"));
            q.addBindValue(c.base);
            if (!q.exec())
                erreur = TexteErreurServeur(q.lastError());
            else
                existe = q.next();
        }
        // The QSqlDatabase handle lives only in this block, so it is destroyed before
        // removeDatabase, which needs no copy of the connection to remain in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(nom);
    // The error is raised only after the connection is removed, so a failure never leaves a
    // registered connection behind.
    if (!erreur.isEmpty())
        throw EErreur(QStringLiteral("Impossible d'interroger le serveur MySQL ") + c.hote +
                      QStringLiteral(".\r\nDétails : ") + erreur.trimmed());
    return existe;
}

} // namespace

// Host is cleared for a Firebird file so the path is opened as a local file. A port of 0 or less
// leaves Port empty so the driver's default applies. Protocol is cleared so nothing from an
// earlier setting survives.
void Parametrer(TCConnexion& connexion, const TCible& c) {
    TCCnxParam& p = connexion.Params();
    p.DataBaseType = c.typeServeur();
    p.DataBaseName = c.base;
    p.Host = c.genre == TCible::Genre::FirebirdFichier ? QString() : c.hote;
    p.Port = c.port > 0 ? QString::number(c.port) : QString();
    p.Login = c.utilisateur;
    p.PassWord = c.motDePasse;
    p.Charset = c.charset();
    p.Protocol.clear();
}

// Parameters are copied into the new connection, then its own Parametrer runs before
// Connecter(false). On failure, the server's last message goes into the EErreur text.
std::unique_ptr<TCConnexion> Connecter(const TCible& c) {
    auto cnx = std::make_unique<TCConnexion>();
    Parametrer(*cnx, c);
    cnx->Parametrer();
    if (!cnx->Connecter(false))
        throw EErreur(QStringLiteral("Connexion impossible à ") + c.description() +
                      QStringLiteral(".\r\nDétails : ") + cnx->DernierMessageServeur());
    return cnx;
}

bool Existe(const TCible& c) {
    switch (c.genre) {
    case TCible::Genre::FirebirdFichier:
        return QFileInfo::exists(c.base);
    case TCible::Genre::FirebirdServeur:
        try {
            // The connection is only a probe and is dropped at once. Any failure, whether the
            // database is missing or the server is down, reads as not existing.
            Connecter(c);
            return true;
        } catch (const EErreur&) {
            // Missing, or unreachable: the creation will say which.
            return false;
        }
    case TCible::Genre::MySQL:
        return baseMySQLExiste(c);
    default:
        return false;
    }
}

void Supprimer(const TCible& c) {
    switch (c.genre) {
    case TCible::Genre::FirebirdFichier:
        // A file that is already gone is not an error, so dropping a Firebird file target twice
        // succeeds.
        if (QFileInfo::exists(c.base) && !QFile::remove(c.base))
            throw EErreur(QStringLiteral("Impossible de supprimer le fichier ") + c.base +
                          QLatin1Char('.'));
        break;
    case TCible::Genre::FirebirdServeur:
        supprimerFirebirdServeur(c);
        break;
    case TCible::Genre::MySQL:
        Schema::SupprimerBaseMySQL(c.hote, c.port, c.utilisateur, c.motDePasse, c.base);
        break;
    default:
        break;
    }
}

// Does nothing for MySQL. For Firebird it makes two gfix runs: writes async and a large buffer
// count while actif, then sync and 0 afterwards. A server target is reached by host/port:database
// and a file by its path; the password goes through ISC_PASSWORD.
void ModeConstruction(const TCible& c, bool actif) {
    if (!c.firebird())
        return;
    const QString base = c.genre == TCible::Genre::FirebirdServeur ? cheminServeur(c) : c.base;
    const QString echec = QStringLiteral("Impossible de régler les écritures de ") +
                          c.description() + QLatin1Char('.');
    const QStringList utilisateur = {QStringLiteral("-user"), c.utilisateur, base};
    lancerOutil(QStringLiteral("gfix"),
                QStringList{QStringLiteral("-write"),
                            actif ? QStringLiteral("async") : QStringLiteral("sync")} +
                    utilisateur,
                c.motDePasse, QByteArray(), echec);
    // 0 gives the server's own cache size back.
    lancerOutil(QStringLiteral("gfix"),
                QStringList{QStringLiteral("-buffers"),
                            actif ? QStringLiteral("32768") : QStringLiteral("0")} +
                    utilisateur,
                c.motDePasse, QByteArray(), echec);
}

// The host is passed only for a server target; an empty host tells CreerBaseFirebird to create a
// local file.
void Creer(const TCible& c) {
    if (c.firebird())
        Schema::CreerBaseFirebird(c.base,
                                  c.genre == TCible::Genre::FirebirdServeur ? c.hote : QString(),
                                  c.port, c.utilisateur, c.motDePasse);
    else
        Schema::CreerBaseMySQL(c.hote, c.port, c.utilisateur, c.motDePasse, c.base);
}

} // namespace CibleBase
