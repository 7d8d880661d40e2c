#include "patients/FusionLot.h"

#include "contexte/Contexte.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "patients/CFusion.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {
const QString kFusionner = QStringLiteral("--fusionner");
const QString kListe = QStringLiteral("--fusionner-liste");
const QString kApercu = QStringLiteral("--apercu");
const char* const kVariableMotDePasse = "TAVADMIN_MOT_DE_PASSE_SUPERVISEUR";

bool entierPositif(const QString& texte, int& valeur) {
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]{1,9}$"));
    if (!chiffres.match(texte).hasMatch())
        return false;
    valeur = texte.toInt();
    return valeur > 0;
}

QString nomPaire(const TPaireFusion& p) {
    return (p.ligne > 0 ? QStringLiteral("Ligne %1 : ").arg(p.ligne) : QString()) +
           QStringLiteral("%1 -> %2 : ").arg(p.source).arg(p.cible);
}
} // namespace

bool DemandeFusionLot(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == kFusionner || a == kListe)
            return true;
    }
    return false;
}

TDemandeFusionLot ExtraireDemandeFusion(QStringList& arguments) {
    TDemandeFusionLot d;
    for (int i = 0; i < arguments.size();) {
        const QString a = arguments.at(i);
        if (a == kApercu) {
            d.apercu = true;
            arguments.removeAt(i);
        } else if (a == kFusionner) {
            d.demandee = true;
            TPaireFusion p;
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
            arguments.erase(arguments.begin() + i,
                            arguments.begin() + std::min<int>(i + 3, arguments.size()));
        } else if (a == kListe) {
            d.demandee = true;
            if (i + 1 >= arguments.size())
                d.erreur = QStringLiteral("--fusionner-liste attend le nom d'un fichier.");
            else
                d.fichier = arguments.at(i + 1);
            arguments.erase(arguments.begin() + i,
                            arguments.begin() + std::min<int>(i + 2, arguments.size()));
        } else {
            ++i;
        }
    }
    if (d.erreur.isEmpty() && !d.fichier.isEmpty() && !d.paires.isEmpty())
        d.erreur = QStringLiteral("--fusionner et --fusionner-liste ne vont pas ensemble.");
    return d;
}

bool LirePairesFusion(const QString& texte, QList<TPaireFusion>& paires, QStringList& notes,
                      QStringList& erreurs) {
    QHash<QPair<int, int>, int> vues;
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (int n = 0; n < lignes.size(); ++n) {
        const QString ligne = lignes.at(n).trimmed();
        if (ligne.isEmpty())
            continue;
        const QStringList champs = ligne.split(QLatin1Char(';'));
        TPaireFusion p;
        p.ligne = n + 1;
        if (champs.size() != 2 || !entierPositif(champs.at(0).trimmed(), p.source) ||
            !entierPositif(champs.at(1).trimmed(), p.cible)) {
            erreurs << QStringLiteral("Ligne %1 : « %2 » n'est pas de la forme source;cible "
                                      "(deux codes de dossier, nombres entiers positifs).")
                           .arg(p.ligne)
                           .arg(ligne);
            continue;
        }
        const auto cle = qMakePair(p.source, p.cible);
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
    return erreurs.isEmpty();
}

int FusionnerPaires(TCConnexion& connexion, const QList<TPaireFusion>& paires, bool apercu,
                    QTextStream& sortie) {
    // Records merged away in this run: code -> (record it went into, pair that did it).
    QHash<int, QPair<int, QString>> fusionnes;
    int echecs = 0, reussies = 0;
    for (const TPaireFusion& p : paires) {
        const QString nom = nomPaire(p);
        QString refus;
        if (fusionnes.contains(p.source))
            refus = QStringLiteral("le dossier source a déjà été fusionné dans le dossier %1 (%2).")
                        .arg(fusionnes[p.source].first)
                        .arg(fusionnes[p.source].second);
        else if (fusionnes.contains(p.cible))
            refus = QStringLiteral("le dossier cible a déjà été fusionné dans le dossier %1 (%2) ; "
                                   "indiquez ce dossier comme cible.")
                        .arg(fusionnes[p.cible].first)
                        .arg(fusionnes[p.cible].second);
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
                sortie << nom << QStringLiteral("aperçu\n");
                for (const TCompteFusion& c : fusion.Apercu(p.source, p.cible))
                    sortie << QStringLiteral("  %1 (%2) : %3 ligne(s) déplacée(s), %4 "
                                             "supprimée(s)\n")
                                  .arg(c.etape, c.table)
                                  .arg(c.deplacees)
                                  .arg(c.supprimees);
            } else {
                fusion.Fusionner(p.source, p.cible, [&](const QString& etape) {
                    sortie << nom << QStringLiteral("étape « ") << etape << QStringLiteral(" »\n");
                    sortie.flush();
                });
                sortie << nom << QStringLiteral("fusion réussie.\n");
                fusionnes.insert(p.source,
                                 qMakePair(p.cible, p.ligne > 0
                                                        ? QStringLiteral("ligne %1").arg(p.ligne)
                                                        : QStringLiteral("plus haut")));
            }
            ++reussies;
        } catch (const EErreurFusion& e) {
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
    sortie << QStringLiteral("Résumé : %1 paire(s), %2 %3, %4 en échec.\n")
                  .arg(paires.size())
                  .arg(reussies)
                  .arg(apercu ? QStringLiteral("examinée(s)") : QStringLiteral("fusionnée(s)"))
                  .arg(echecs);
    sortie.flush();
    return echecs;
}

std::optional<QString> LireMotDePasseTerminal(const QString& invite) {
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fputs(invite.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios avant{};
    tcgetattr(STDIN_FILENO, &avant);
    termios sansEcho = avant;
    sansEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &sansEcho);
    char tampon[256] = {};
    const bool lu = std::fgets(tampon, sizeof tampon, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &avant);
    std::fputs("\n", stderr);
    if (!lu)
        return std::nullopt;
    QString texte = QString::fromLocal8Bit(tampon);
    while (texte.endsWith(QLatin1Char('\n')) || texte.endsWith(QLatin1Char('\r')))
        texte.chop(1);
    return texte;
}

namespace {
bool lirePaires(const TDemandeFusionLot& demande, QList<TPaireFusion>& paires, QTextStream& sortie,
                QTextStream& erreurs) {
    if (demande.fichier.isEmpty()) {
        paires = demande.paires;
        return true;
    }
    QFile fichier(demande.fichier);
    if (!fichier.open(QIODevice::ReadOnly)) {
        erreurs << QStringLiteral("Impossible de lire le fichier « ") << demande.fichier
                << QStringLiteral(" » : ") << fichier.errorString() << QLatin1Char('\n');
        return false;
    }
    QStringList notes, fautes;
    const bool ok = LirePairesFusion(QString::fromUtf8(fichier.readAll()), paires, notes, fautes);
    for (const QString& n : notes)
        sortie << n << QLatin1Char('\n');
    for (const QString& f : fautes)
        erreurs << f << QLatin1Char('\n');
    if (!ok)
        erreurs << QStringLiteral("Le fichier contient des lignes invalides : aucune fusion n'a "
                                  "été faite.\n");
    else if (paires.isEmpty())
        erreurs << QStringLiteral("Le fichier ne contient aucune paire à fusionner.\n");
    return ok && !paires.isEmpty();
}

bool superviseurAutorise(TContexte& contexte, QTextStream& erreurs,
                         const std::function<std::optional<QString>()>& lireMotDePasse) {
    std::optional<QString> saisie;
    if (qEnvironmentVariableIsSet(kVariableMotDePasse))
        saisie = qEnvironmentVariable(kVariableMotDePasse);
    else if (lireMotDePasse)
        saisie = lireMotDePasse();
    if (!saisie) {
        erreurs << QStringLiteral("Le mot de passe du superviseur se tape au terminal ou se donne "
                                  "dans la variable d'environnement ")
                << QLatin1String(kVariableMotDePasse)
                << QStringLiteral(" : aucune fusion n'a été faite.\n");
        return false;
    }
    if (MotPasseCompteValide(contexte.Medecins(), QStringLiteral("superviseur"), *saisie))
        return true;
    erreurs << QStringLiteral("Mot de passe du superviseur incorrect : aucune fusion n'a été "
                              "faite.\n");
    return false;
}
} // namespace

int ExecuterFusionLot(const TDemandeFusionLot& demande, QTextStream& sortie, QTextStream& erreurs,
                      const std::function<std::optional<QString>()>& lireMotDePasse) {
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
        cnx.Params().Charger(false);
        cnx.Parametrer();
        if (!cnx.Connecter(false) || !cnx.EstConnecte()) {
            erreurs << QStringLiteral("Connexion à la base impossible : ")
                    << cnx.DernierMessageServeur().simplified() << QLatin1Char('\n');
            return 2;
        }
        if (!superviseurAutorise(contexte, erreurs, lireMotDePasse))
            return 2;
        return FusionnerPaires(cnx, paires, demande.apercu, sortie) > 0 ? 1 : 0;
    } catch (const std::exception&) {
        erreurs << MessageErreurCourante() << QLatin1Char('\n');
        return 2;
    }
}
