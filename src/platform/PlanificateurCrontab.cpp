/*
 * Reads and replaces the user's cron table by running the crontab command, preceded by "-u user"
 * when a user name is given. executer resolves the command, sends the input on its standard input,
 * waits up to fifteen seconds, and returns the exit code, the raw standard output and the trimmed
 * standard error. lire turns the "no crontab" answer into an empty table. ecrire refuses any text
 * holding a backslash followed by r, and ends the text with a newline before sending it.
 */
#include "platform/PlanificateurCrontab.h"

#include "platform/ErreursSysteme.h"
#include "platform/Exception.h"

#include <QProcess>
#include <QStandardPaths>

namespace {
// The same limit applies separately to the start and to the end of the command.
constexpr int kDelaiMs = 15000;

QString sansFin(const QString& texte) {
    return texte.trimmed();
}
} // namespace

TPlanificateurCrontab::TPlanificateurCrontab(QString commande, QString utilisateur)
    : m_commande(std::move(commande)), m_utilisateur(std::move(utilisateur)) {}

QString TPlanificateurCrontab::cheminCommande() const {
    return QStandardPaths::findExecutable(m_commande);
}

TPlanificateurCrontab::Resultat TPlanificateurCrontab::executer(const QStringList& arguments,
                                                                const QByteArray& entree) {
    // The path is resolved again on each call through the program search path; an empty result
    // means the command is not installed.
    const QString programme = cheminCommande();
    if (programme.isEmpty())
        throw EPlateforme(QStringLiteral("La commande « %1 » est introuvable sur ce poste : les "
                                         "tâches planifiées ne sont pas accessibles.")
                              .arg(m_commande));
    QStringList tous;
    if (!m_utilisateur.isEmpty())
        tous << QStringLiteral("-u") << m_utilisateur;
    tous << arguments;
    QProcess p;
    p.start(programme, tous);
    if (!p.waitForStarted(kDelaiMs))
        throw EPlateforme(QStringLiteral("La commande « %1 » ne démarre pas : %2")
                              .arg(m_commande, TexteErreurProcessus(p)));
    p.write(entree);
    p.closeWriteChannel();
    // A command that hangs is killed and given one second to end, so it does not outlive the
    // QProcess, and the call then raises.
    if (!p.waitForFinished(kDelaiMs)) {
        p.kill();
        p.waitForFinished(1000);
        throw EPlateforme(QStringLiteral("La commande « %1 » ne répond pas.").arg(m_commande));
    }
    // A crash or a signal gives -1, which matches neither success nor the code 1 tested by lire.
    const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard output stays as bytes so that the user's own jobs come back unchanged; standard
    // error is decoded only for messages and for the "no crontab" test.
    return {code, p.readAllStandardOutput(),
            sansFin(QString::fromLocal8Bit(p.readAllStandardError()))};
}

QByteArray TPlanificateurCrontab::lire() {
    const Resultat r = executer({QStringLiteral("-l")}, QByteArray());
    if (r.code == 0)
        return r.sortie;
    // "no crontab for <user>": a user who never had a table has an empty one.
    if (r.code == 1 && r.erreur.startsWith(QLatin1String("no crontab for")))
        return QByteArray();
    throw EPlateforme(
        QStringLiteral("Impossible de lire la table des tâches planifiées.\r\nDétails : %1")
            .arg(r.erreur.isEmpty() ? QStringLiteral("code de sortie %1").arg(r.code) : r.erreur));
}

void TPlanificateurCrontab::ecrire(const QByteArray& texte) {
    // Debian's "crontab -l" shows a carriage return as the two characters "\r", which a table may
    // also hold as text: written back, either could become the other.
    if (texte.contains("\\r"))
        throw EPlateforme(QStringLiteral(
            "La table des tâches planifiées contient « \\r », que la commande crontab montre aussi "
            "à la place d'un retour chariot : le programme ne peut pas la réécrire sans risquer de "
            "modifier vos autres tâches.\r\nRetirez les retours chariot et les « \\r » de la table "
            "(crontab -e), puis recommencez."));
    QByteArray entree = texte;
    // "0 * * * * x" is sent as "0 * * * * x\n", so the last job line ends like the others; an
    // empty text is sent as it is.
    if (!entree.isEmpty() && !entree.endsWith('\n'))
        entree.append('\n');
    const Resultat r = executer({QStringLiteral("-")}, entree);
    if (r.code != 0)
        throw EPlateforme(
            QStringLiteral(
                "Impossible d'enregistrer la table des tâches planifiées.\r\nDétails : %1")
                .arg(r.erreur.isEmpty() ? QStringLiteral("code de sortie %1").arg(r.code)
                                        : r.erreur));
}
