/*
 * Reads and runs the command-line actions on the practice's settings file.
 * ExtraireDemandeParametres moves the action, its file name and the option switches from the
 * argument list into a TDemandeParametres and records the first fault in erreur. DemandeParametres
 * only tells whether argv holds any such switch. ExecuterParametres rejects a request that carries
 * an error; otherwise it runs ExecuterParametresSur on a supervisor connection, which exports,
 * compares or imports and turns the outcome into exit code 0, 1 or 2.
 */
#include "settings/ParametresLigne.h"

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Historique.h"
#include "patients/FusionLot.h"
#include "settings/CParametresCabinet.h"

#include <QTextStream>

namespace {
const QString kExporter = QStringLiteral("--exporter-parametres");
const QString kComparer = QStringLiteral("--comparer-parametres");
const QString kImporter = QStringLiteral("--importer-parametres");
const QString kAvecUtilisateurs = QStringLiteral("--avec-utilisateurs");
const QString kSupprimerAbsents = QStringLiteral("--supprimer-absents");
const QString kApercu = QStringLiteral("--apercu");

// Exact, case-sensitive match on the three action switches. Any other text, including the option
// switches, gives Aucune.
TDemandeParametres::Action actionDe(const QString& a) {
    using A = TDemandeParametres::Action;
    return a == kExporter   ? A::Exporter
           : a == kComparer ? A::Comparer
           : a == kImporter ? A::Importer
                            : A::Aucune;
}

// Keeps any earlier error. Otherwise it reports at most one misplaced option, checking
// --avec-utilisateurs before --supprimer-absents.
void verifierOptions(TDemandeParametres& d) {
    using A = TDemandeParametres::Action;
    if (!d.erreur.isEmpty())
        return;
    if (d.avecUtilisateurs && d.action != A::Exporter)
        d.erreur = QStringLiteral("L'option --avec-utilisateurs ne s'emploie qu'avec "
                                  "--exporter-parametres.");
    else if (d.supprimerAbsents && d.action != A::Importer)
        d.erreur = QStringLiteral("L'option --supprimer-absents ne s'emploie qu'avec "
                                  "--importer-parametres.");
}

// Ends every line with a newline and flushes once, after the last line.
void ecrireLignes(QTextStream& sortie, const QStringList& lignes) {
    for (const QString& l : lignes)
        sortie << l << QLatin1Char('\n');
    sortie.flush();
}

// Any action other than Exporter or Comparer, Aucune included, gives the import switch. It is
// called only after an action has been recorded.
QString commande(TDemandeParametres::Action a) {
    using A = TDemandeParametres::Action;
    return a == A::Exporter ? kExporter : a == A::Comparer ? kComparer : kImporter;
}
} // namespace

TDemandeParametres ExtraireDemandeParametres(QStringList& arguments) {
    TDemandeParametres d;
    bool options = false;
    // i moves on only past kept arguments: removing a switch shifts the next argument into slot i.
    for (int i = 0; i < arguments.size();) {
        const QString a = arguments.at(i);
        const TDemandeParametres::Action action = actionDe(a);
        if (action == TDemandeParametres::Action::Aucune) {
            if (a == kAvecUtilisateurs || a == kSupprimerAbsents) {
                (a == kAvecUtilisateurs ? d.avecUtilisateurs : d.supprimerAbsents) = true;
                options = true;
                arguments.removeAt(i);
            } else {
                ++i;
            }
            continue;
        }
        // A second action records an error but still replaces the first. Example:
        // --comparer-parametres a.tav --exporter-parametres ends with action Exporter, fichier
        // a.tav and a message naming both switches. The missing-file error is then not recorded,
        // because erreur is already set.
        if (d.action != TDemandeParametres::Action::Aucune && d.erreur.isEmpty())
            d.erreur = QStringLiteral("Une seule action sur les paramètres à la fois : ") +
                       commande(d.action) + QStringLiteral(" ou ") + a + QLatin1Char('.');
        d.action = action;
        // The word after the action is taken as the file even when it is a switch:
        // --importer-parametres --apercu makes --apercu the file name.
        if (i + 1 >= arguments.size() && d.erreur.isEmpty())
            d.erreur = QStringLiteral("L'option ") + a +
                       QStringLiteral(" attend le nom d'un fichier de paramètres.");
        else if (i + 1 < arguments.size())
            d.fichier = arguments.at(i + 1);
        // Removes the switch and its file, or only the switch when it is last; std::min keeps the
        // range inside the list.
        arguments.erase(arguments.begin() + i,
                        arguments.begin() + std::min<int>(i + 2, arguments.size()));
    }
    // --apercu is taken only for an import. For other actions it stays in arguments.
    if (d.action == TDemandeParametres::Action::Importer) {
        const int apercu = arguments.indexOf(kApercu);
        if (apercu >= 0) {
            d.apercu = true;
            arguments.removeAt(apercu);
        }
    }
    // This error cannot overwrite an action error, since with no action none was recorded, and
    // verifierOptions then leaves it as is.
    if (d.action == TDemandeParametres::Action::Aucune && options)
        d.erreur = QStringLiteral("Les options --avec-utilisateurs et --supprimer-absents ne "
                                  "s'emploient qu'avec une action sur les paramètres.");
    verifierOptions(d);
    return d;
}

bool DemandeParametres(int argc, char** argv) {
    // Starts at 1 to skip the program name. --apercu alone does not count as a request.
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (actionDe(a) != TDemandeParametres::Action::Aucune || a == kAvecUtilisateurs ||
            a == kSupprimerAbsents)
            return true;
    }
    return false;
}

int ExecuterParametresSur(TCConnexion& connexion, const TDemandeParametres& demande,
                          QTextStream& sortie, QTextStream& erreurs) {
    using A = TDemandeParametres::Action;
    try {
        if (demande.action == A::Exporter) {
            TParametresCabinet::Lire(connexion, demande.avecUtilisateurs)
                .EcrireFichier(demande.fichier);
            ecrireLignes(sortie, {QStringLiteral("Paramètres du cabinet écrits dans « ") +
                                  demande.fichier + QStringLiteral(" ».")});
            return 0;
        }
        // Compare and import both read the file first, so an unreadable file ends in exit code 2.
        const TParametresCabinet fichier = TParametresCabinet::LireFichier(demande.fichier);
        if (demande.action == A::Comparer) {
            const TComparaisonParametres c = ComparerParametres(connexion, fichier);
            ecrireLignes(sortie, c.lignes);
            // A return of 1 keeps differences distinct from failure, which is 2.
            return c.differences > 0 ? 1 : 0;
        }
        const TEcranHistorique ecran(QStringLiteral("tavadmin ") + kImporter);
        ecrireLignes(
            sortie, ImporterParametres(connexion, fichier, demande.supprimerAbsents, demande.apercu)
                        .lignes);
        return 0;
    } catch (const EErreur& e) {
        erreurs << e.message() << QLatin1Char('\n');
        return 2;
    }
}

int ExecuterParametres(const TDemandeParametres& demande, QTextStream& sortie, QTextStream& erreurs,
                       const std::function<std::optional<QString>()>& lireMotDePasse) {
    // A faulty command line stops here, before any password is read or any connection is made.
    if (!demande.erreur.isEmpty()) {
        erreurs << demande.erreur << QLatin1Char('\n');
        return 2;
    }
    return ExecuterCommeSuperviseur(
        erreurs, lireMotDePasse, QStringLiteral("rien n'a été fait"), [&](TCConnexion& cnx) {
            // History is checked and credited to the system author only for a real import, not for
            // a preview or the other actions.
            if (demande.action == TDemandeParametres::Action::Importer && !demande.apercu) {
                cnx.Historique().Verifier();
                cnx.Historique().AuteurSysteme(QStringLiteral("tavadmin ") + kImporter);
            }
            return ExecuterParametresSur(cnx, demande, sortie, erreurs);
        });
}
