/*
 * Parses the set-up tool's command line into a TOptionsSetup. LireOptions passes each argument to
 * lireArgument, which consumes an option's value by advancing the shared index. Parsing stops as
 * soon as help or version is asked for; only otherwise does completer check option combinations
 * and fill defaults. Those defaults include the user, the password taken from the environment and
 * the shared folder. Refusals raise EErreur with a message for the user, except an unknown option,
 * which raises EOptionInconnue so callers can tell the two apart.
 */
#include "setup/OptionsSetup.h"

#include "core/Erreur.h"

#include <QDir>
#include <QFileInfo>

#include <grp.h>

namespace {

// The password is only ever read from this variable; TexteAide spells the same name out in its
// text, so renaming it means changing both.
const char* const kVariableMotDePasse = "TAVADMIN_SETUP_MOT_DE_PASSE";
// What the embedded engine's files take without checking it, and what a station expects of them.
const QString kMotDePasseFirebirdDefaut = QStringLiteral("masterkey");

// Single exit for refusals, marked noreturn so callers need no value after it.
[[noreturn]] void refuser(const QString& message) {
    throw EErreur(message);
}

// Advances i past the value it returns. A missing value, or one starting with --, is refused, so
// --station --demo reports the missing value instead of taking --demo as a folder.
QString valeurSuivante(const QStringList& args, int& i) {
    if (i + 1 >= args.size() || args[i + 1].startsWith(QLatin1String("--")))
        refuser(QStringLiteral("L'option ") + args[i] + QStringLiteral(" attend une valeur."));
    return args[++i];
}

// Empty text gives 0, meaning no port; otherwise only a whole number from 1 to 65535 passes, so 0,
// 70000 or 33x are refused.
int lirePort(const QString& texte, const QString& option) {
    if (texte.isEmpty())
        return 0;
    bool ok = false;
    const int port = texte.toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        refuser(QStringLiteral("Port incorrect dans ") + option + QStringLiteral(" : « ") + texte +
                QStringLiteral(" »."));
    return port;
}

// "HOTE:PORT:RESTE": the rest may itself hold ":".
void lireServeur(const QString& valeur, const QString& option, TCible& cible) {
    // Only the first two colons separate the parts: h:3050:C:/base.fdb gives host h, port 3050 and
    // base C:/base.fdb, while h::/srv/base.fdb gives port 0.
    const int premier = valeur.indexOf(QLatin1Char(':'));
    const int second = premier < 0 ? -1 : valeur.indexOf(QLatin1Char(':'), premier + 1);
    if (second < 0)
        refuser(QStringLiteral("L'option ") + option + QStringLiteral(" attend HOTE:PORT:") +
                (option == QLatin1String("--mysql") ? QStringLiteral("NOM")
                                                    : QStringLiteral("CHEMIN")) +
                QStringLiteral(" (le port peut rester vide)."));
    cible.hote = valeur.left(premier).trimmed();
    cible.port = lirePort(valeur.mid(premier + 1, second - premier - 1).trimmed(), option);
    cible.base = valeur.mid(second + 1);
    // Host and base are required but the port is not; the base is checked trimmed but kept
    // untrimmed.
    if (cible.hote.isEmpty() || cible.base.trimmed().isEmpty())
        refuser(QStringLiteral("L'option ") + option +
                QStringLiteral(" demande un hôte et une base."));
}

void choisirCible(TOptionsSetup& o, TCible::Genre genre, const QString& option) {
    // Any second base option is refused, even one of the same kind.
    if (o.cible.genre != TCible::Genre::Aucune)
        refuser(QStringLiteral("Une seule base à la fois : --firebird-fichier, --firebird ou "
                               "--mysql."));
    o.cible.genre = genre;
    Q_UNUSED(option);
}

int lirePatients(const QString& texte) {
    bool ok = false;
    const int n = texte.toInt(&ok);
    // Text such as "1e3" or "" fails toInt, and "-1" fails the bounds.
    if (!ok || n < 0 || n > 10000000)
        refuser(QStringLiteral("Nombre de patients incorrect : « ") + texte +
                QStringLiteral(" » (un entier de 0 à 10 000 000 est attendu)."));
    return n;
}

// A count of rows to generate, from 0 to 1,000,000.
int lireVolume(const QString& texte, const QString& quoi) {
    bool ok = false;
    const int n = texte.toInt(&ok);
    if (!ok || n < 0 || n > 1000000)
        refuser(QStringLiteral("Nombre ") + quoi + QStringLiteral(" incorrect : « ") + texte +
                QStringLiteral(" » (un entier de 0 à 1 000 000 est attendu)."));
    return n;
}

void lireArgument(const QStringList& args, int& i, TOptionsSetup& o) {
    const QString a = args[i];
    if (a == QLatin1String("--aide") || a == QLatin1String("--help") || a == QLatin1String("-h")) {
        o.aide = true;
    } else if (a == QLatin1String("--version")) {
        o.version = true;
    } else if (a == QLatin1String("--firebird-fichier")) {
        choisirCible(o, TCible::Genre::FirebirdFichier, a);
        // Relative paths are made absolute against the current directory when the options are
        // read, as for --station and --partage.
        o.cible.base = QFileInfo(valeurSuivante(args, i)).absoluteFilePath();
    } else if (a == QLatin1String("--firebird")) {
        choisirCible(o, TCible::Genre::FirebirdServeur, a);
        lireServeur(valeurSuivante(args, i), a, o.cible);
    } else if (a == QLatin1String("--mysql")) {
        choisirCible(o, TCible::Genre::MySQL, a);
        lireServeur(valeurSuivante(args, i), a, o.cible);
    } else if (a == QLatin1String("--utilisateur")) {
        o.cible.utilisateur = valeurSuivante(args, i);
    } else if (a == QLatin1String("--station")) {
        o.station = QFileInfo(valeurSuivante(args, i)).absoluteFilePath();
    } else if (a == QLatin1String("--partage")) {
        o.partage = QFileInfo(valeurSuivante(args, i)).absoluteFilePath();
    } else if (a == QLatin1String("--demo")) {
        o.demo = true;
    } else if (a == QLatin1String("--cabinet-ancien")) {
        o.cabinetAncien = true;
    } else if (a == QLatin1String("--patients")) {
        o.patients = lirePatients(valeurSuivante(args, i));
    } else if (a == QLatin1String("--groupe")) {
        o.groupe = valeurSuivante(args, i);
        // The group must already exist on this machine when the options are read.
        if (::getgrnam(o.groupe.toLocal8Bit().constData()) == nullptr)
            refuser(QStringLiteral("Groupe inconnu : « ") + o.groupe + QStringLiteral(" »."));
    } else if (a == QLatin1String("--villes")) {
        o.villes = lireVolume(valeurSuivante(args, i), QStringLiteral("de villes"));
    } else if (a == QLatin1String("--utilisateurs")) {
        o.utilisateurs = lireVolume(valeurSuivante(args, i), QStringLiteral("d'utilisateurs"));
    } else if (a == QLatin1String("--antecedents")) {
        o.antecedents = lireVolume(valeurSuivante(args, i), QStringLiteral("d'antécédents"));
    } else if (a == QLatin1String("--historique")) {
        o.historique =
            lireVolume(valeurSuivante(args, i), QStringLiteral("de lignes d'historique"));
    } else if (a == QLatin1String("--remplacer")) {
        o.remplacer = true;
    } else if (a.startsWith(QLatin1String("--mot-de-passe")) ||
               a.startsWith(QLatin1String("--password"))) {
        refuser(QStringLiteral("Le mot de passe ne se donne pas sur la ligne de commande : "
                               "utilisez la variable d'environnement ") +
                QString::fromLatin1(kVariableMotDePasse) + QLatin1Char('.'));
    } else {
        throw EOptionInconnue(QStringLiteral("Option inconnue : « ") + a + QStringLiteral(" »."));
    }
}

void completer(TOptionsSetup& o) {
    // Checked only here, after all arguments, because the base option may come anywhere in the
    // list.
    if (o.cible.genre == TCible::Genre::Aucune)
        refuser(QStringLiteral("Indiquez la base à créer : --firebird-fichier, --firebird ou "
                               "--mysql."));
    // SYSDBA for both Firebird kinds, root for MySQL.
    if (o.cible.utilisateur.isEmpty())
        o.cible.utilisateur =
            o.cible.firebird() ? QStringLiteral("SYSDBA") : QStringLiteral("root");
    // Only a Firebird file falls back to the engine's default password when the variable is empty.
    // A Firebird server then refuses an empty password, while MySQL accepts one.
    o.cible.motDePasse = qEnvironmentVariable(kVariableMotDePasse);
    if (o.cible.genre == TCible::Genre::FirebirdFichier && o.cible.motDePasse.isEmpty())
        o.cible.motDePasse = kMotDePasseFirebirdDefaut;
    if (o.cible.firebird() && o.cible.motDePasse.isEmpty())
        refuser(QStringLiteral("La variable d'environnement ") +
                QString::fromLatin1(kVariableMotDePasse) +
                QStringLiteral(" doit donner le mot de passe du serveur Firebird."));
    // Options that depend on others are checked after parsing, so their order on the command line
    // does not matter.
    if (o.cabinetAncien && !o.demo)
        refuser(QStringLiteral("L'option --cabinet-ancien complète le cabinet de démonstration : "
                               "ajoutez --demo."));
    if (!o.partage.isEmpty() && o.station.isEmpty())
        refuser(QStringLiteral("L'option --partage ne s'utilise qu'avec --station."));
    // With a station but no shared folder, the station's sibling folder is used: /home/x/poste
    // gives /home/x/partage.
    if (!o.station.isEmpty() && o.partage.isEmpty())
        o.partage = QDir::cleanPath(o.station + QStringLiteral("/../partage"));
}

} // namespace

QString TCible::typeServeur() const {
    // Both Firebird kinds give the same server type and character set, and every other kind gets
    // the MySQL values.
    return firebird() ? QStringLiteral("FireBird 2.1") : QStringLiteral("MySQL 4.x");
}

QString TCible::charset() const {
    return firebird() ? QStringLiteral("WIN1252") : QStringLiteral("latin1");
}

QString TCible::description() const {
    switch (genre) {
    case Genre::FirebirdFichier:
        return QStringLiteral("la base Firebird ") + base;
    case Genre::FirebirdServeur:
        return QStringLiteral("la base Firebird ") + base + QStringLiteral(" du serveur ") + hote;
    case Genre::MySQL:
        return QStringLiteral("la base MySQL ") + base + QStringLiteral(" du serveur ") + hote;
    // A target with no kind yet gives an empty description.
    default:
        return QString();
    }
}

TOptionsSetup LireOptions(const QStringList& arguments) {
    TOptionsSetup o;
    // The loop ends at --aide or --version, so later arguments, even invalid ones, are never read
    // and completer is skipped: --help alone needs no base.
    for (int i = 0; i < arguments.size() && !o.aide && !o.version; ++i)
        lireArgument(arguments, i, o);
    if (!o.aide && !o.version)
        completer(o);
    return o;
}

QString TexteAide() {
    // Text only; the rules it states are enforced in lireArgument and completer, so the two must
    // be kept in step.
    return QStringLiteral(
        "tavadmin-setup : crée la base d'un cabinet et le poste qui s'y connecte.\n"
        "\n"
        "Usage : tavadmin-setup BASE [options]\n"
        "\n"
        "BASE (une seule) :\n"
        "  --firebird-fichier CHEMIN     fichier Firebird ouvert par le moteur embarqué\n"
        "  --firebird HOTE:PORT:CHEMIN   base Firebird d'un serveur (port vide : 3050)\n"
        "  --mysql HOTE:PORT:NOM         base MySQL/MariaDB d'un serveur (port vide : 3306)\n"
        "\n"
        "Options :\n"
        "  --utilisateur U     identifiant de connexion (SYSDBA pour Firebird, root pour MySQL\n"
        "                      par défaut)\n"
        "  --station DOSSIER   écrit le poste : DOSSIER/utilisateur.reg, DOSSIER/machine.reg et\n"
        "                      le dossier Windows DOSSIER/windows\n"
        "  --partage DOSSIER2  dossier partagé du cabinet avec taravel.ini et les modèles de\n"
        "                      courriers (par défaut DOSSIER/../partage)\n"
        "  --demo              remplit le cabinet de démonstration (utilisateurs, tables de\n"
        "                      référence, paramétrage, 60 patients)\n"
        "  --cabinet-ancien    avec --demo : ajoute ce qu'un cabinet utilisé depuis des années\n"
        "                      par l'autre logiciel contient (libellés en double, utilisateurs\n"
        "                      et passerelles de même nom, villes étrangères, banques sans\n"
        "                      nom, textes de la longueur de leur colonne, valeurs hors\n"
        "                      limites, lignes dont le parent a été supprimé)\n"
        "  --patients N        ajoute N patients générés avec leurs données cliniques\n"
        "  --groupe GROUPE     taravel.ini est lisible par ce groupe (mode 0640) et non par\n"
        "                      son seul propriétaire (mode 0600)\n"
        "  --villes N          ajoute N villes à la table des villes (36 000 pour un grand\n"
        "                      cabinet)\n"
        "  --utilisateurs N    ajoute N utilisateurs répartis dans 20 nouveaux groupes\n"
        "  --antecedents N     ajoute N antécédents à la bibliothèque\n"
        "  --historique N      ajoute N modifications générées à l'historique des\n"
        "                      modifications (sur les cinq dernières années)\n"
        "  --remplacer         remplace une base ou un poste existants (sinon refus)\n"
        "  --aide, --help, -h  affiche cette aide\n"
        "  --version           affiche la version\n"
        "\n"
        "Le mot de passe de la base se donne dans la variable d'environnement\n"
        "TAVADMIN_SETUP_MOT_DE_PASSE, jamais sur la ligne de commande. Pour un fichier\n"
        "Firebird (--firebird-fichier), elle peut manquer : le poste reçoit alors le mot de\n"
        "passe par défaut du moteur, masterkey.\n"
        "taravel.ini contient ce mot de passe : il est écrit lisible par son seul\n"
        "propriétaire (mode 0600), ou par le groupe de --groupe (mode 0640).\n"
        "\n"
        "Code de sortie : 0 si tout s'est bien passé, 2 pour une option inconnue, 1 sinon.\n");
}
