/*
 * Runs an SQL script through the server's own command-line client as a child process and times it,
 * giving the baseline the program's figures are compared with. executer writes the script to a
 * temporary file in the bench folder, feeds it to the client's standard input, discards its output
 * and raises with its error output when it fails. The fragment methods let callers build scripts
 * in the client's dialect, and coutFixe times an empty unit so that callers can tell the client's
 * fixed cost apart. Every method reads the TBaseMesure held by reference, which must outlive the
 * client.
 */
#include "ClientSql.h"

#include "core/Erreur.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

namespace {
// Twenty minutes, 1 200 000 ms, per script; past that the client is killed and executer raises.
constexpr int kDelaiMaxMs = 20 * 60 * 1000;

QString introuvable(const QString& nom, const QString& paquet) {
    return QStringLiteral("Le programme ") + nom +
           QStringLiteral(" est introuvable : installez le paquet ") + paquet + QLatin1Char('.');
}
} // namespace

// Looked up on the PATH at each call; a missing client raises with the package that provides it.
QString TClientSql::programme() const {
    const QString nom = m_base.firebird() ? QStringLiteral("isql-fb") : QStringLiteral("mariadb");
    const QString chemin = QStandardPaths::findExecutable(nom);
    if (chemin.isEmpty())
        throw EErreur(introuvable(nom, m_base.firebird() ? QStringLiteral("firebird3.0-utils")
                                                         : QStringLiteral("mariadb-client")));
    return chemin;
}

// The server form is host/port:path, e.g. host "db", port 3050 and base "/x.fdb" give
// "db/3050:/x.fdb"; the embedded form is the bare path.
QString TClientSql::cheminFirebird() const {
    if (m_base.genre == TBaseMesure::Genre::FirebirdEmbarque)
        return m_base.base;
    return m_base.hote + QLatin1Char('/') + QString::number(m_base.port) + QLatin1Char(':') +
           m_base.base;
}

QStringList TClientSql::arguments() const {
    if (m_base.firebird())
        return {QStringLiteral("-q"),   QStringLiteral("-b"),    QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-user"), m_base.utilisateur,
                cheminFirebird()};
    // --no-defaults keeps local option files out of the run; the password is deliberately absent
    // from the arguments.
    return {QStringLiteral("--no-defaults"),
            QStringLiteral("--protocol=TCP"),
            QStringLiteral("--host=") + m_base.hote,
            QStringLiteral("--port=") + QString::number(m_base.port),
            QStringLiteral("--user=") + m_base.utilisateur,
            QStringLiteral("--default-character-set=utf8mb4"),
            QStringLiteral("--batch"),
            m_base.base};
}

QProcessEnvironment TClientSql::environnement() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are removed before one is set, so an inherited value never reaches the client
    // when this database has no password or uses the other backend.
    env.remove(QStringLiteral("ISC_PASSWORD"));
    env.remove(QStringLiteral("MYSQL_PWD"));
    if (!m_base.motDePasse.isEmpty())
        env.insert(m_base.firebird() ? QStringLiteral("ISC_PASSWORD") : QStringLiteral("MYSQL_PWD"),
                   m_base.motDePasse);
    return env;
}

QString TClientSql::entete() const {
    // isql shows blob ids unless asked for their text, which the program reads.
    return m_base.firebird() ? QStringLiteral("SET BLOB ALL;\n") : QString();
}

QString TClientSql::debutUnite() const {
    // isql opens its transaction by itself with the connection and after each COMMIT.
    return m_base.firebird() ? QString() : QStringLiteral("START TRANSACTION;\n");
}

QString TClientSql::finUnite() const {
    // Both dialects end a unit the same way.
    return QStringLiteral("COMMIT;\n");
}

QString TClientSql::reconnexion() const {
    if (!m_base.firebird())
        return QStringLiteral("connect\n");
    // The CONNECT statement names no password; the client takes it from ISC_PASSWORD set by
    // environnement().
    return QStringLiteral("CONNECT ") + litteral(cheminFirebird()) + QStringLiteral(" USER ") +
           litteral(m_base.utilisateur) + QStringLiteral(";\n");
}

// Quotes doubled on both backends, e.g. O'Brien gives 'O''Brien'; backslashes doubled only for
// MariaDB, so a\b gives 'a\\b' there and stays 'a\b' on Firebird.
QString TClientSql::litteral(const QString& valeur) const {
    QString v = valeur;
    if (!m_base.firebird())
        v.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    v.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

double TClientSql::executer(const QString& script) const {
    // The XXXXXX part is replaced by a unique suffix; the file is deleted when fichier goes out of
    // scope, on return or on a throw.
    QTemporaryFile fichier(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/bench/script-XXXXXX.sql"));
    if (!fichier.open() || fichier.write(script.toUtf8()) < 0 || !fichier.flush())
        throw EErreur(QStringLiteral("Impossible d'écrire le script SQL ") + fichier.fileName() +
                      QLatin1Char('.'));
    // Closing keeps the file and its name while the child reads it as standard input.
    fichier.close();
    QProcess p;
    p.setProcessEnvironment(environnement());
    p.setStandardInputFile(fichier.fileName());
    p.setStandardOutputFile(QProcess::nullDevice());
    // The PATH search happens before the clock starts, so it never counts in the figure.
    const QString nom = programme();
    QElapsedTimer chrono;
    chrono.start();
    p.start(nom, arguments());
    const bool fini = p.waitForFinished(kDelaiMaxMs);
    // Read right after the wait, before stderr is collected or the process killed, so the figure
    // covers only the client's start, connection, script and end.
    const double secondes = chrono.nsecsElapsed() / 1e9;
    const QString messages = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (!fini)
        p.kill();
    // A timeout, a crash or a non-zero exit all raise; the client's own messages are preferred,
    // cut to 2000 characters, else QProcess's error text.
    if (!fini || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw EErreur(nom + QStringLiteral(" a échoué sur ") + m_base.libelle +
                      QStringLiteral(" : ") +
                      (messages.isEmpty() ? p.errorString() : messages.left(2000)));
    return secondes;
}

double TClientSql::coutFixe(int essais) const {
    std::vector<double> durees;
    for (int i = 0; i < essais; ++i)
        durees.push_back(executer(debutUnite() + finUnite()));
    std::sort(durees.begin(), durees.end());
    // Median of the sorted runs: with 5 runs index 2, the third; with an even count, the upper of
    // the two middle values.
    return durees[durees.size() / 2];
}
