#include "app/Lanceur.h"

#include "app/ArretSignaux.h"
#include "app/Main.h"
#include "app/Navigation.h"
#include "contexte/Contexte.h"
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Diagnostic.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/Processus.h"
#include "ui/CurseurEcranQt.h"
#include "ui/ServiceMessagesQt.h"
#include "ui/Start.h"
#include "ui/WrkGraphics.h"

#include <QApplication>

#include <cstdio>

namespace {
const QString kSansSurveillance = QStringLiteral("--unattended");
const QString kDiagnostic = QStringLiteral("--diagnose");
const QString kSansUtilisateur = QStringLiteral(
    "Exécution sans surveillance : personne ne peut choisir l'utilisateur dans la fenêtre "
    "d'identification. Indiquez-le avec -user=n (n : le code de l'utilisateur, supérieur à 0).");

const QString kUsage = QStringLiteral(
    "tavadmin : administration et paramétrage du cabinet et du poste (Salvío).\n"
    "\n"
    "Usage : tavadmin [options]\n"
    "\n"
    "Options :\n"
    "  -v                         affiche chaque étape de la lecture des paramètres\n"
    "  -vv                        idem, avec l'identifiant de connexion\n"
    "  -ini=\"CHEMIN\"              utilise ce fichier central au lieu de celui du registre\n"
    "  -user=N                    sélectionne l'utilisateur de code N sans la liste\n"
    "  -uacmode                   ouvre directement les « Paramètres de la Station »\n"
    "  --unattended               sans surveillance : réponses par défaut (avec -user=N)\n"
    "  --diagnose                 vérifie le poste et sa base, sans fenêtre\n"
    "  -codejournal=C             code du jour pour nettoyer le type C du journal\n"
    "  --fusionner SOURCE CIBLE   fusionne le dossier patient SOURCE dans CIBLE\n"
    "  --fusionner-liste FICHIER  fusionne chaque paire « source;cible » du fichier\n"
    "  --apercu                   affiche ce que ferait la fusion ou l'import, sans rien changer\n"
    "  --historique               affiche l'historique des modifications, du plus récent\n"
    "  --depuis AAAA-MM-JJ        l'historique à partir de ce jour\n"
    "  --jusqu-au AAAA-MM-JJ      l'historique jusqu'à ce jour compris\n"
    "  --csv                      l'historique au format CSV (tableur, « ; », UTF-8)\n"
    "  --exporter-parametres FICHIER  écrit les paramètres du cabinet dans le fichier\n"
    "  --avec-utilisateurs        l'export avec les utilisateurs (jamais leurs mots de passe)\n"
    "  --comparer-parametres FICHIER  compare le cabinet au fichier de paramètres\n"
    "  --importer-parametres FICHIER  importe le fichier de paramètres dans le cabinet\n"
    "  --supprimer-absents        l'import supprime ce que le fichier n'a pas\n"
    "  -h, --help, /?             affiche cette aide\n"
    "  --version                  affiche la version\n"
    "\n"
    "Les fusions, l'historique et les paramètres demandent le mot de passe du superviseur au\n"
    "terminal, ou le lisent dans la variable d'environnement TAVADMIN_MOT_DE_PASSE_SUPERVISEUR.\n"
    "Code de sortie : 2 pour une option inconnue ou une date invalide.\n");

// Options of the run as the program has always matched them, lower-cased: the first "-v" or
// "-vv" counts and a second one is ignored; "-ini" by the argument's first four characters;
// "-user" and "-uacmode" anywhere inside the argument. None of these was ever refused.
bool optionFenetre(const QString& minuscule) {
    return minuscule == QLatin1String("-v") || minuscule == QLatin1String("-vv") ||
           minuscule.startsWith(QLatin1String("-ini")) ||
           minuscule.contains(QLatin1String("-user")) ||
           minuscule.contains(QLatin1String("-uacmode")) || minuscule == kSansSurveillance ||
           minuscule == kDiagnostic || minuscule.startsWith(QLatin1String("-jeton="));
}

// Qt's own options (QGuiApplication, QApplication) that it takes off the command line itself,
// with the number of values that follow them; -1 for any other argument.
int valeursOptionQt(QString a) {
    if (a.startsWith(QLatin1String("--")))
        a.remove(0, 1);
    static const QStringList avecValeur = {
        QStringLiteral("-platform"),        QStringLiteral("-platformpluginpath"),
        QStringLiteral("-platformtheme"),   QStringLiteral("-plugin"),
        QStringLiteral("-qwindowgeometry"), QStringLiteral("-qwindowicon"),
        QStringLiteral("-qwindowtitle"),    QStringLiteral("-session"),
        QStringLiteral("-display"),         QStringLiteral("-geometry"),
        QStringLiteral("-style"),           QStringLiteral("-stylesheet")};
    static const QStringList sansValeur = {QStringLiteral("-reverse"),
                                           QStringLiteral("-widgetcount")};
    if (avecValeur.contains(a))
        return 1;
    if (sansValeur.contains(a) || a.startsWith(QLatin1String("-style=")) ||
        a.startsWith(QLatin1String("-stylesheet=")) ||
        a.startsWith(QLatin1String("-qmljsdebugger=")))
        return 0;
    return -1;
}

// How many of the next arguments are the values of this option (a merge code may look like an
// option: "-3" is refused by the merge itself with its own message); -1 when it is not known.
int valeursOption(const QString& a) {
    if (a == QLatin1String("--fusionner"))
        return 2;
    if (a == QLatin1String("--fusionner-liste") || a == QLatin1String("--depuis") ||
        a == QLatin1String("--jusqu-au") || a == QLatin1String("--exporter-parametres") ||
        a == QLatin1String("--comparer-parametres") || a == QLatin1String("--importer-parametres"))
        return 1;
    if (a == QLatin1String("--historique") || a == QLatin1String("--csv") ||
        a == QLatin1String("--avec-utilisateurs") || a == QLatin1String("--supprimer-absents"))
        return 0;
    // Any argument that starts with "-v" (as "-v0" or "-verbeux") shows the station options'
    // load errors, beside the verbose start-up of "-v" and "-vv" alone.
    if (a == QLatin1String("--apercu") || a.startsWith(QLatin1String("-codejournal=")) ||
        a.startsWith(QLatin1String("-v")) || optionFenetre(a.toLower()))
        return 0;
    return valeursOptionQt(a);
}

// What the command line asks before anything starts: the usage, the version, an option the
// program does not know, or the run itself. The first of these met, in the order of the
// arguments, decides. Arguments that are not options (no leading "-") are left to the run.
struct DemandeLigneCommande {
    enum class Genre { Programme, Aide, Version, OptionInconnue };
    Genre genre = Genre::Programme;
    QString option; // the option that is not known
};

DemandeLigneCommande analyserLigneCommande(const QStringList& arguments) {
    using Genre = DemandeLigneCommande::Genre;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const QString m = a.toLower();
        if (m == QLatin1String("--help") || m == QLatin1String("-h") || m == QLatin1String("/?"))
            return {Genre::Aide, QString()};
        if (m == QLatin1String("--version"))
            return {Genre::Version, QString()};
        if (!a.startsWith(QLatin1Char('-')))
            continue;
        const int valeurs = valeursOption(a);
        if (valeurs < 0)
            return {Genre::OptionInconnue, a};
        i += valeurs;
    }
    return {};
}

void ecrire(std::FILE* flux, const QString& texte) {
    std::fputs(texte.toUtf8().constData(), flux);
    std::fflush(flux);
}

void ecrireSortie(const QString& ligne) {
    std::fputs((ligne + QLatin1Char('\n')).toUtf8().constData(), stdout);
}

// Program load; a failure is reported and ends the run.
std::unique_ptr<TContexte> creerContexte(std::unique_ptr<IServiceMessages> messages) {
    try {
        return std::make_unique<TContexte>(std::move(messages));
    } catch (const EErreur& e) {
        ErreurApp(nullptr, e.message(), QStringLiteral("TavAdmin.Chargement"));
        return nullptr;
    }
}
} // namespace

OptionsLancement ExtraireOptionsLancement(QStringList& arguments) {
    OptionsLancement options;
    for (auto it = arguments.begin(); it != arguments.end();) {
        if (it->compare(kSansSurveillance, Qt::CaseInsensitive) == 0)
            options.sansSurveillance = true;
        else if (it->compare(kDiagnostic, Qt::CaseInsensitive) == 0)
            options.diagnostic = true;
        else {
            ++it;
            continue;
        }
        it = arguments.erase(it);
    }
    return options;
}

int RepondreLigneCommande(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const DemandeLigneCommande demande = analyserLigneCommande(arguments);
    switch (demande.genre) {
    case DemandeLigneCommande::Genre::Aide:
        ecrire(stdout, kUsage);
        return 0;
    case DemandeLigneCommande::Genre::Version:
        ecrire(stdout, QStringLiteral("tavadmin ") + VersionFichier() + QLatin1Char('\n'));
        return 0;
    case DemandeLigneCommande::Genre::OptionInconnue:
        ecrire(stderr, QStringLiteral("Option inconnue : « ") + demande.option +
                           QStringLiteral(" ».\n\n") + kUsage);
        return 2;
    case DemandeLigneCommande::Genre::Programme:
        break;
    }
    return -1;
}

void ProtegerProcessus() {
    Processus::InterdireVidagesMemoire();
}

bool DemandeDiagnostic(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]).compare(kDiagnostic, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DemandeVerbeux(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]).toLower();
        if (a == QLatin1String("-v") || a == QLatin1String("-vv"))
            return true;
    }
    return false;
}

int ExecuterDiagnostic() {
    DefinirServiceMessages(nullptr);
    int code = 1;
    try {
        TContexte contexte;
        // As the main window does: the parameter messages name the program.
        AppNames().Programme = QStringLiteral("TavAdmin");
        TCCnxParam& params = contexte.Connexion().Params();
        params.Charger(false);
        bool complet = false;
        for (const QString& ligne : RapportStation(params, complet))
            ecrireSortie(ligne);
        bool connecte = false;
        if (complet)
            for (const QString& ligne : RapportBase(contexte.Connexion(), connecte))
                ecrireSortie(ligne);
        code = complet && connecte ? 0 : 1;
    } catch (const EErreur& e) {
        std::fputs((e.message() + QLatin1Char('\n')).toUtf8().constData(), stderr);
        code = 1;
    }
    std::fflush(stdout);
    return code;
}

int ExecuterProgramme(bool sansSurveillance) {
    DefinirServiceMessages(nullptr);
    // Unattended, the login window would wait for ever. A -user option that is not a number is
    // reported by the start-up as in any run.
    int utilisateur = 0;
    if (sansSurveillance && TfMain::LireCodeUtilisateur(LigneCommande::arguments(), utilisateur) &&
        utilisateur <= 0) {
        MessageApp(nullptr, kSansUtilisateur, TitreApp, MsgFlag::Ok | MsgFlag::Erreur);
        return 1;
    }
    TCurseurEcranQt curseur;
    std::unique_ptr<TContexte> contexte =
        creerContexte(sansSurveillance ? nullptr : std::make_unique<TServiceMessagesQt>());
    if (!contexte)
        return 1;
    contexte->Connexion().DefinirCurseurEcran(&curseur);
    TArretSignaux arret([&contexte](int signal) {
        Application::definirCodeSortie(128 + signal);
        // Pending work is rolled back and nothing more reaches the database.
        contexte->Connexion().Deconnecter();
        Application::demanderArret();
    });
    TfMain fenetre(*contexte);
    fenetre.crochets.apresConnexion = [&arret] { arret.Reaffirmer(); };
    TfWrkGraphics graphiques;
    graphiques.DefinirSourcesImages(IconesNavigation());
    TfStart start;
    fenetre.show();
    const int code = QApplication::exec();
    return code != 0 ? code : Application::codeSortie();
}
