/*
 * Runs patient record merges from the command line. ExtraireDemandeFusion strips the merge options
 * out of the arguments into a TDemandeFusionLot. ExecuterFusionLot then takes the pairs from the
 * command line or from a file parsed by LirePairesFusion, connects, checks the supervisor password
 * and hands the pairs to FusionnerPaires. That function runs each pair through TCFusion, either as
 * a preview or as a real merge, and uses TFusionsFaites to refuse later pairs that name a record
 * already merged away. Stop requests are polled through ArretFusionDemande between pairs and
 * between merge steps.
 */
#include "patients/FusionLot.h"

#include "contexte/Contexte.h"
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/HistoriqueSql.h"
#include "core/Messages.h"
#include "patients/CFusion.h"
#include "platform/ErreursSysteme.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// The longest valid line, "999999999;999999999" and a CR LF, takes 21 bytes: 10 MiB hold about
// half a million pairs, far more than a practice ever has duplicate records, and read into
// memory (twice its size as text, then split) they stay a few tens of MiB.
const qint64 TailleMaxListeFusion = 10 * 1024 * 1024;
// The number of characters of a line quoted in a message before the ellipsis.
const int LongueurCitationLigne = 80;

namespace {
const QString kFusionner = QStringLiteral("--fusionner");
const QString kListe = QStringLiteral("--fusionner-liste");
const QString kApercu = QStringLiteral("--apercu");
// When this variable is set, even to an empty value, its content is used as the password and no
// prompt is shown.
const char* const kVariableMotDePasse = "TAVADMIN_MOT_DE_PASSE_SUPERVISEUR";

bool entierPositif(const QString& texte, int& valeur) {
    // One to nine digits keep the value inside int, since 999999999 fits. Signs, spaces and
    // ten-digit numbers are refused, and "0" or "000" then fails the positive test.
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]{1,9}$"));
    if (!chiffres.match(texte).hasMatch())
        return false;
    valeur = texte.toInt();
    return valeur > 0;
}

// A line as quoted in a message: its first characters only, so that a bad line of megabytes
// stays readable.
QString citation(const QString& ligne) {
    if (ligne.size() <= LongueurCitationLigne)
        return ligne;
    int n = LongueurCitationLigne;
    // A line cut between the two halves of a surrogate pair would leave half a character. If the
    // 80th unit is a high surrogate, only 79 units are kept.
    if (ligne.at(n - 1).isHighSurrogate())
        --n;
    return ligne.left(n) + QStringLiteral("…");
}

// Raised between two steps of a merge that was asked to stop; the merge rolls its unit back.
class EArretFusion : public EErreur {
public:
    EArretFusion() : EErreur(QStringLiteral("Arrêt demandé.")) {}
};

int codeArret() {
    // A stop that set no exit code still ends with 1, so an interrupted run never reports 0.
    return Application::codeSortie() != 0 ? Application::codeSortie() : 1;
}

QString nomPaire(const TPaireFusion& p) {
    return (p.ligne > 0 ? QStringLiteral("Ligne %1 : ").arg(p.ligne) : QString()) +
           QStringLiteral("%1 -> %2 : ").arg(p.source).arg(p.cible);
}
} // namespace

bool DemandeFusionLot(int argc, char** argv) {
    // Index 0, the program name, is skipped. --apercu alone does not make a batch run; it only
    // changes one.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == kFusionner || a == kListe)
            return true;
    }
    return false;
}

TDemandeFusionLot ExtraireDemandeFusion(QStringList& arguments) {
    TDemandeFusionLot d;
    // i advances only past unrelated arguments; after a removal, the next argument has moved into
    // slot i.
    for (int i = 0; i < arguments.size();) {
        const QString a = arguments.at(i);
        if (a == kApercu) {
            d.apercu = true;
            arguments.removeAt(i);
        } else if (a == kFusionner) {
            d.demandee = true;
            TPaireFusion p;
            // The test is true when fewer than two arguments follow. For ["--fusionner", "12"], i
            // is 0, the size is 2 and 2 >= 2, so it reports an error.
            if (i + 2 >= arguments.size())
                d.erreur = QStringLiteral("--fusionner attend deux codes : SOURCE CIBLE.");
            else if (!entierPositif(arguments.at(i + 1), p.source) ||
                     !entierPositif(arguments.at(i + 2), p.cible))
                d.erreur = QStringLiteral("--fusionner attend deux codes de dossier (nombres "
                                          "entiers positifs) : « ") +
                           arguments.at(i + 1) + QStringLiteral(" » et « ") + arguments.at(i + 2) +
                           QStringLiteral(" ».");
            else
                d.paires << p;
            // The option and up to two codes are removed, capped at the list end, even when they
            // were invalid. Repeating --fusionner adds more pairs, and a later error replaces an
            // earlier one.
            arguments.erase(arguments.begin() + i,
                            arguments.begin() + std::min<int>(i + 3, arguments.size()));
        } else if (a == kListe) {
            d.demandee = true;
            if (i + 1 >= arguments.size())
                d.erreur = QStringLiteral("--fusionner-liste attend le nom d'un fichier.");
            else
                d.fichier = arguments.at(i + 1);
            // A second --fusionner-liste replaces the earlier file name.
            arguments.erase(arguments.begin() + i,
                            arguments.begin() + std::min<int>(i + 2, arguments.size()));
        } else {
            ++i;
        }
    }
    // Mixing a file with pairs is reported only when no other error was already recorded.
    if (d.erreur.isEmpty() && !d.fichier.isEmpty() && !d.paires.isEmpty())
        d.erreur = QStringLiteral("--fusionner et --fusionner-liste ne vont pas ensemble.");
    return d;
}

bool LirePairesFusion(const QString& texte, QList<TPaireFusion>& paires, QStringList& notes,
                      QStringList& erreurs) {
    QHash<QPair<int, int>, int> vues;
    // Splitting on '\n' and trimming also drops the '\r' of CR LF files. Blank lines are skipped
    // but still count in the line numbers.
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (int n = 0; n < lignes.size(); ++n) {
        const QString ligne = lignes.at(n).trimmed();
        if (ligne.isEmpty())
            continue;
        const QStringList champs = ligne.split(QLatin1Char(';'));
        TPaireFusion p;
        p.ligne = n + 1;
        // "12;40" is accepted, while "12;40;7", "12", "-3;4" and "0;5" are refused.
        if (champs.size() != 2 || !entierPositif(champs.at(0).trimmed(), p.source) ||
            !entierPositif(champs.at(1).trimmed(), p.cible)) {
            erreurs << QStringLiteral("Ligne %1 : « %2 » n'est pas de la forme source;cible "
                                      "(deux codes de dossier, nombres entiers positifs).")
                           .arg(p.ligne)
                           .arg(citation(ligne));
            continue;
        }
        const auto cle = qMakePair(p.source, p.cible);
        // Only the same pair in the same order counts as a duplicate, and the first line is kept.
        // "40;12" after "12;40" passes here and is refused later by TFusionsFaites.
        if (vues.contains(cle)) {
            notes << QStringLiteral("Ligne %1 : la paire %2;%3 figure déjà ligne %4 : ignorée.")
                         .arg(p.ligne)
                         .arg(p.source)
                         .arg(p.cible)
                         .arg(vues.value(cle));
            continue;
        }
        vues.insert(cle, p.ligne);
        paires << p;
    }
    // Every line is checked even after an error, so all bad lines are reported together.
    return erreurs.isEmpty();
}

bool ArretFusionDemande() {
    // Pending events run first, so a stop request still queued in the event loop is recorded
    // before the flag is read. Without an application object, only the flag is read.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return Application::arretDemande();
}

namespace {
// Records merged away in this run (or, previewing, that the run would merge away): code ->
// (record it went into, pair that did it).
class TFusionsFaites {
public:
    void ajouter(const TPaireFusion& p) {
        m_dans.insert(p.source,
                      qMakePair(p.cible, p.ligne > 0 ? QStringLiteral("ligne %1").arg(p.ligne)
                                                     : QStringLiteral("plus haut")));
    }

    // Why this pair cannot run, or nothing.
    QString refus(const TPaireFusion& p, bool apercu) const {
        const QString fait = apercu ? QStringLiteral("aura déjà été fusionné")
                                    : QStringLiteral("a déjà été fusionné");
        // A source already merged away no longer exists as a record.
        if (m_dans.contains(p.source))
            return QStringLiteral("le dossier source %1 dans le dossier %2 (%3).")
                .arg(fait)
                .arg(m_dans[p.source].first)
                .arg(m_dans[p.source].second);
        // A target that is still its own record raises no objection here.
        if (!m_dans.contains(p.cible))
            return QString();
        const auto& [dans, ou] = m_dans[p.cible];
        QString texte = QStringLiteral("le dossier cible %1 dans le dossier %2 (%3)")
                            .arg(fait)
                            .arg(dans)
                            .arg(ou);
        // The record that holds the target's data now: the end of the chain.
        int finale = dans;
        QString ouFinale = ou;
        while (m_dans.contains(finale)) {
            ouFinale = m_dans[finale].second;
            finale = m_dans[finale].first;
        }
        if (finale != dans)
            texte += QStringLiteral(", lui-même fusionné dans le dossier %1 (%2)")
                         .arg(finale)
                         .arg(ouFinale);
        // With "7;9" followed by "9;7", the target 7 ended up in 9, which is the source itself.
        if (finale == p.source)
            return texte + QStringLiteral(" : les deux dossiers n'en font déjà plus qu'un.");
        if (finale != dans)
            return texte + QStringLiteral(" ; indiquez le dossier %1 comme cible.").arg(finale);
        return texte + QStringLiteral(" ; indiquez ce dossier comme cible.");
    }

private:
    // Maps a merged-away code to the record it went into and a description of the pair that did
    // it.
    QHash<int, QPair<int, QString>> m_dans;
};
} // namespace

int FusionnerPaires(TCConnexion& connexion, const QList<TPaireFusion>& paires, bool apercu,
                    QTextStream& sortie) {
    // Only merges from this run are known here; anything earlier is left to TCFusion's own checks.
    TFusionsFaites fusionnes;
    int echecs = 0, reussies = 0;
    bool arrete = false;
    for (const TPaireFusion& p : paires) {
        // The stop flag is checked before each pair. Pairs not reached are counted as untreated in
        // the summary.
        if (ArretFusionDemande()) {
            arrete = true;
            break;
        }
        const QString nom = nomPaire(p);
        // A refused pair never reaches the database and counts as a failure.
        const QString refus = fusionnes.refus(p, apercu);
        if (!refus.isEmpty()) {
            ++echecs;
            sortie << nom << QStringLiteral("ÉCHEC : ") << refus
                   << QStringLiteral(" Les deux dossiers sont intacts.\n");
            sortie.flush();
            continue;
        }
        TCFusion fusion(connexion);
        try {
            if (apercu) {
                // The same checks as the merge: a pair refused here would be refused by it.
                const QList<TCompteFusion> comptes = fusion.Apercu(p.source, p.cible);
                sortie << nom << QStringLiteral("aperçu\n");
                for (const TCompteFusion& c : comptes)
                    sortie << QStringLiteral("  %1 (%2) : %3 ligne(s) déplacée(s), %4 "
                                             "supprimée(s)\n")
                                  .arg(c.etape, c.table)
                                  .arg(c.deplacees)
                                  .arg(c.supprimees);
            } else {
                // The step callback runs between merge steps. Throwing from it stops the merge at
                // that step instead of at the next pair.
                fusion.Fusionner(p.source, p.cible, [&](const QString& etape) {
                    if (ArretFusionDemande())
                        throw EArretFusion();
                    sortie << nom << QStringLiteral("étape « ") << etape << QStringLiteral(" »\n");
                    sortie.flush();
                });
                sortie << nom << QStringLiteral("fusion réussie.\n");
            }
            // Previewed pairs are recorded too, so later pairs are judged as if the earlier ones
            // had been merged.
            fusionnes.ajouter(p);
            ++reussies;
        } catch (const EErreurFusion& e) {
            // After a stop request, a merge error is reported as an interruption rather than a
            // failure, and no further pair is tried.
            if (Application::arretDemande()) {
                sortie << nom << QStringLiteral("INTERROMPUE à l'étape « ") << e.etape()
                       << QStringLiteral(" » (arrêt demandé). Les deux dossiers sont intacts.\n");
                arrete = true;
                break;
            }
            ++echecs;
            sortie << nom << QStringLiteral("ÉCHEC à l'étape « ") << e.etape()
                   << QStringLiteral(" » : ") << QString(e.message()).simplified()
                   << QStringLiteral(" Les deux dossiers sont intacts.\n");
        } catch (const std::exception&) {
            ++echecs;
            sortie << nom << QStringLiteral("ÉCHEC : ") << MessageErreurCourante().simplified()
                   << QStringLiteral(" Les deux dossiers sont intacts.\n");
        }
        sortie.flush();
    }
    sortie << QStringLiteral("Résumé : %1 paire(s), %2 %3, %4 en échec")
                  .arg(paires.size())
                  .arg(reussies)
                  .arg(apercu ? QStringLiteral("examinée(s)") : QStringLiteral("fusionnée(s)"))
                  .arg(echecs);
    // With 10 pairs, 4 done, 1 failed and a stop, the summary reports 5 untreated.
    if (arrete)
        sortie << QStringLiteral(", %1 non traitée(s) : arrêt demandé")
                      .arg(paires.size() - reussies - echecs);
    sortie << QStringLiteral(".\n");
    sortie.flush();
    // ExecuterFusionLot turns any failure count above zero into exit code 1.
    return echecs;
}

// The terminal's line is read as it is typed, a little at a time, so that a stop request (Ctrl+C
// reaches our own handler, which only records it) ends the wait; the echo comes back in every
// case.
std::optional<QString> LireMotDePasseTerminal(const QString& invite) {
    // Without a terminal, there is no prompt; the caller then reports how to supply the password.
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fputs(invite.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios avant{};
    tcgetattr(STDIN_FILENO, &avant);
    termios sansEcho = avant;
    // Only echo is turned off. Line editing stays on, so the terminal delivers the text once Enter
    // is pressed.
    sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &sansEcho);
    QByteArray lu;
    bool complet = false;
    while (!complet && !ArretFusionDemande()) {
        pollfd attente{STDIN_FILENO, POLLIN, 0};
        // The 200 ms timeout lets the stop flag be checked about five times a second while nothing
        // is typed.
        const int pret = ::poll(&attente, 1, 200);
        if (pret == 0 || (pret < 0 && errno == EINTR))
            continue;
        if (pret < 0)
            break;
        char tampon[256];
        const ssize_t n = ::read(STDIN_FILENO, tampon, sizeof tampon);
        // Interrupted or would-block reads are retried. End of input, such as Ctrl+D, or a real
        // error leaves the entry incomplete.
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        lu.append(tampon, n);
        // The stack copy of the typed bytes is wiped once appended.
        std::memset(tampon, 0, sizeof tampon);
        const qsizetype fin = lu.indexOf('\n');
        if (fin >= 0) {
            lu.fill('\0', lu.size() - fin);
            lu.truncate(fin);
            complet = true;
        } else if (lu.size() > 4096) {
            break;
        }
    }
    // The saved terminal settings come back on every path out of the loop, including a stop or a
    // read error.
    tcsetattr(STDIN_FILENO, TCSANOW, &avant);
    // Enter was not echoed, so the line break is written here.
    std::fputs("\n", stderr);
    if (!complet) {
        lu.fill('\0');
        return std::nullopt;
    }
    QString texte = QString::fromLocal8Bit(lu);
    lu.fill('\0');
    // Trailing carriage returns are dropped from the password.
    while (texte.endsWith(QLatin1Char('\r')))
        texte.chop(1);
    return texte;
}

namespace {
// A regular file of a sane size only: a device or a pipe (/dev/zero, a FIFO) could be endless or
// block the run before it starts. The file is opened without waiting and checked on what was
// opened, so that it cannot be swapped in between.
bool lireListe(const QString& nom, QByteArray& contenu, QTextStream& erreurs) {
    const QString debut = QStringLiteral("Le fichier « ") + nom + QStringLiteral(" » ");
    const QString rien = QStringLiteral(" : aucune fusion n'a été faite.\n");
    // O_NONBLOCK keeps the open call from waiting on a FIFO that has no writer.
    const int fd = ::open(QFile::encodeName(nom).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        erreurs << QStringLiteral("Impossible de lire le fichier « ") << nom
                << QStringLiteral(" » : ") << TexteErreurSysteme(errno) << QLatin1Char('\n');
        return false;
    }
    struct stat etat {};
    // fstat runs on the descriptor just opened, so the type checked is that of the file actually
    // read.
    if (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        ::close(fd);
        erreurs << debut
                << QStringLiteral("n'est pas un fichier ordinaire (périphérique, tube ou "
                                  "dossier)")
                << rien;
        return false;
    }
    QFile fichier;
    // From here, QFile owns the descriptor and closes it.
    if (!fichier.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        erreurs << QStringLiteral("Impossible de lire le fichier « ") << nom
                << QStringLiteral(" » : ") << TexteErreurFichier(fichier) << QLatin1Char('\n');
        return false;
    }
    // Read one byte more than allowed: a file that grew since fstat is caught as well.
    contenu =
        etat.st_size > TailleMaxListeFusion ? QByteArray() : fichier.read(TailleMaxListeFusion + 1);
    // A file of exactly 10 MiB passes; one byte more, measured by fstat or by the read, is
    // refused.
    if (etat.st_size > TailleMaxListeFusion || contenu.size() > TailleMaxListeFusion) {
        contenu.clear();
        erreurs << debut
                << QStringLiteral("dépasse %1 Mio, plus qu'une liste de paires n'en demande")
                       .arg(TailleMaxListeFusion / (1024 * 1024))
                << rien;
        return false;
    }
    return true;
}

bool lirePaires(const TDemandeFusionLot& demande, QList<TPaireFusion>& paires, QTextStream& sortie,
                QTextStream& erreurs) {
    if (demande.fichier.isEmpty()) {
        paires = demande.paires;
        return true;
    }
    QByteArray contenu;
    if (!lireListe(demande.fichier, contenu, erreurs))
        return false;
    QStringList notes, fautes;
    // The file is decoded as UTF-8.
    const bool ok = LirePairesFusion(QString::fromUtf8(contenu), paires, notes, fautes);
    for (const QString& n : notes)
        sortie << n << QLatin1Char('\n');
    for (const QString& f : fautes)
        erreurs << f << QLatin1Char('\n');
    if (!ok)
        erreurs << QStringLiteral("Le fichier contient des lignes invalides : aucune fusion n'a "
                                  "été faite.\n");
    else if (paires.isEmpty())
        erreurs << QStringLiteral("Le fichier ne contient aucune paire à fusionner.\n");
    // A file holding only blank lines is refused as well, so the caller exits with 2 without
    // connecting.
    return ok && !paires.isEmpty();
}

} // namespace

bool ConnecterLigneCommande(TCConnexion& connexion, QTextStream& erreurs) {
    // The connection parameters are loaded and applied before connecting. On failure, the server's
    // last message is shown on one line.
    connexion.Params().Charger(false);
    connexion.Parametrer();
    if (connexion.Connecter(false) && connexion.EstConnecte())
        return true;
    erreurs << QStringLiteral("Connexion à la base impossible : ")
            << connexion.DernierMessageServeur().simplified() << QLatin1Char('\n');
    return false;
}

int ExecuterCommeSuperviseur(QTextStream& erreurs,
                             const std::function<std::optional<QString>()>& lireMotDePasse,
                             const QString& sansSuite,
                             const std::function<int(TCConnexion& connexion)>& action) {
    DefinirServiceMessages(nullptr);
    try {
        TContexte contexte;
        AppNames().Programme = QStringLiteral("TavAdmin");
        TCConnexion& cnx = contexte.Connexion();
        // Connection and password failures give exit code 2; otherwise the action's own code is
        // returned.
        if (!ConnecterLigneCommande(cnx, erreurs))
            return 2;
        if (!SuperviseurAutorise(contexte, erreurs, lireMotDePasse, sansSuite))
            return 2;
        return action(cnx);
    } catch (const std::exception&) {
        erreurs << MessageErreurCourante() << QLatin1Char('\n');
        return 2;
    }
}

bool SuperviseurAutorise(TContexte& contexte, QTextStream& erreurs,
                         const std::function<std::optional<QString>()>& lireMotDePasse,
                         const QString& sansSuite) {
    std::optional<QString> saisie;
    // The environment variable takes precedence over the prompt, so a run can be scripted.
    if (qEnvironmentVariableIsSet(kVariableMotDePasse))
        saisie = qEnvironmentVariable(kVariableMotDePasse);
    else if (lireMotDePasse)
        saisie = lireMotDePasse();
    // A stop during the prompt returns quietly, without the hint about how to give the password.
    if (!saisie && Application::arretDemande())
        return false;
    if (!saisie) {
        erreurs << QStringLiteral("Le mot de passe du superviseur se tape au terminal ou se donne "
                                  "dans la variable d'environnement ")
                << QLatin1String(kVariableMotDePasse) << QStringLiteral(" : ") << sansSuite
                << QStringLiteral(".\n");
        return false;
    }
    // The stop flag is checked again, so a stop arriving with the password still prevents the
    // check.
    if (Application::arretDemande())
        return false;
    // The password is checked against the "superviseur" account among the doctors.
    if (MotPasseCompteValide(contexte.Medecins(), QStringLiteral("superviseur"), *saisie))
        return true;
    erreurs << QStringLiteral("Mot de passe du superviseur incorrect : ") << sansSuite
            << QStringLiteral(".\n");
    return false;
}

int ExecuterFusionLot(const TDemandeFusionLot& demande, QTextStream& sortie, QTextStream& erreurs,
                      const std::function<std::optional<QString>()>& lireMotDePasse,
                      const std::function<void()>& apresConnexion) {
    // Reports the stop and returns the exit code from codeArret.
    const auto arret = [&erreurs] {
        erreurs << QStringLiteral("Arrêt demandé : plus aucune fusion n'est tentée.\n");
        erreurs.flush();
        return codeArret();
    };
    // Argument errors and bad files end the run with 2 before any connection is made.
    if (!demande.erreur.isEmpty()) {
        erreurs << demande.erreur << QLatin1Char('\n');
        return 2;
    }
    QList<TPaireFusion> paires;
    if (!lirePaires(demande, paires, sortie, erreurs))
        return 2;
    DefinirServiceMessages(nullptr);
    try {
        TContexte contexte;
        AppNames().Programme = QStringLiteral("TavAdmin");
        TCConnexion& cnx = contexte.Connexion();
        if (!ConnecterLigneCommande(cnx, erreurs))
            return 2;
        // Runs after connecting and before the password is asked.
        if (apresConnexion)
            apresConnexion();
        if (ArretFusionDemande())
            return arret();
        if (!SuperviseurAutorise(contexte, erreurs, lireMotDePasse,
                                 QStringLiteral("aucune fusion n'a été faite")))
            return Application::arretDemande() ? arret() : 2;
        // A command-line run writes as the system account, the command as its screen.
        if (!demande.apercu) {
            // Only real merges change the history settings; a preview leaves them as they are.
            cnx.Historique().Verifier();
            cnx.Historique().AuteurSysteme(demande.fichier.isEmpty()
                                               ? QStringLiteral("tavadmin --fusionner")
                                               : QStringLiteral("tavadmin --fusionner-liste"));
        }
        const int echecs = FusionnerPaires(cnx, paires, demande.apercu, sortie);
        if (Application::arretDemande())
            return arret();
        // 0 when every pair succeeded, 1 when any pair failed.
        return echecs > 0 ? 1 : 0;
    } catch (const std::exception&) {
        erreurs << MessageErreurCourante() << QLatin1Char('\n');
        return 2;
    }
}
