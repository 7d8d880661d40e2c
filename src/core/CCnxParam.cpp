/*
 * Gathers a station's connection parameters and folder paths from the registry and an optional
 * central parameter file. The constructor chooses the registry hive from a flag. Charger then
 * opens the registry's Cnx section, finds the central file (from a "-ini" argument or the
 * registry's ParamFilePath), reads the registry values, lets the file's non-empty values replace
 * them, and derives ServerDir last. Each way out of Charger closes the registry, including those
 * that throw. Valider checks the loaded values and collects one text per problem. The -v and -vv
 * switches make each step show its values in message boxes.
 */
#include "core/CCnxParam.h"

#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CGRegistry.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/LectureGroupee.h"
#include "platform/Plateforme.h"

namespace {
const QString kRL = QStringLiteral("\r\n");
const QString kCnx = QStringLiteral("Cnx");
const QString kChemins = QStringLiteral("Chemins");
const QString kLieuFichier = QStringLiteral("de lecture des paramètres de connexions");
const QString kIncomplet = QStringLiteral("Les paramètres de connexion risquent d'être incomplet.");

// Verbose traces of this file are shown as OK-only message boxes titled with the application
// title, not written to a log.
void afficher(const QString& texte) {
    MessageApp(nullptr, texte, TitreApp, MsgFlag::Ok);
}

QString ouiNon(bool b) {
    return b ? QStringLiteral("oui") : QStringLiteral("non");
}

// A flag counts as true only for "1" or "-1". "true", "yes", a blank or any other text gives
// false.
bool estVrai(const QString& texte) {
    return texte == QLatin1String("1") || texte == QLatin1String("-1");
}

// The first argument starting with "-ini" (whatever its case), or a null text.
QString argumentIni() {
    // Only the first matching argument counts. "-INI=..." and "-ini=..." match alike, and so does
    // any longer word that starts with those four letters.
    for (const QString& a : LigneCommande::arguments())
        if (a.left(4).toLower() == QLatin1String("-ini"))
            return a;
    return QString();
}

// The path after the first "=", without its enclosing double quotes, in the case typed.
QString cheminIni(const QString& argument) {
    // Examples: -ini="/srv/a.ini" gives /srv/a.ini. -ini=x gives a null text (shorter than 2).
    // -ini="" leaves one quote after the first strip and also gives null, as does an argument with
    // no "=".
    const int egal = argument.indexOf(QLatin1Char('='));
    QString chemin = egal < 0 ? QString() : argument.mid(egal + 1);
    if (chemin.size() < 2)
        return QString();
    if (chemin.startsWith(QLatin1Char('"')))
        chemin.remove(0, 1);
    if (chemin.size() < 2)
        return QString();
    if (chemin.endsWith(QLatin1Char('"')))
        chemin.chop(1);
    return chemin.size() < 2 ? QString() : chemin;
}

bool existe(const QString& fichier) {
    // A check that raises counts as a missing file rather than stopping the load. An empty name is
    // never looked up.
    try {
        return !fichier.isEmpty() && FichierExiste(fichier);
    } catch (const EErreur&) {
        return false;
    }
}

// The default passed is an empty text, so callers treat an empty result as "not given".
QString lireIni(const QString& fichier, const QString& section, const QString& cle) {
    QString valeur;
    LireIni(fichier, section, cle, valeur, QString());
    return valeur;
}
} // namespace

TCCnxParam::TCCnxParam() {
    Port.clear();
    Protocol.clear();
    // Read before anything else, so the hive traces below already follow -v/-vv.
    lireModeVerbeux();
    // The registry object lives as long as this object. The constructor, and each Charger after
    // it, opens it and closes it again.
    m_registre = std::make_unique<TCGRegistry>(AppNames().Editeur, TCGRegistry::ModeLecture,
                                               AppNames().NomApplication);
    try {
        m_registre->Ouvrir();
        // The flag is read with default 0 from hive 1. Any non-zero value selects the user hive
        // (ModeRegistre 0); zero or absent selects the local one (1).
        if (m_registre->LireEntier(QStringLiteral("cnxregmode"), 0, 1) != 0) {
            ModeRegistre = 0;
            verbeux(QStringLiteral("Mode registre : User"));
        } else {
            ModeRegistre = 1;
            verbeux(QStringLiteral("Mode registre : Local"));
        }
        fermerRegistre();
    } catch (...) {
        fermerRegistre();
        throw;
    }
    // Valider accepts DataBaseType only when it equals one of these, ignoring case.
    TypesServeur = {QStringLiteral("FireBird 2"),   QStringLiteral("FireBird 2.0"),
                    QStringLiteral("FireBird 2.1"), QStringLiteral("MySQL 3.23"),
                    QStringLiteral("MySQL 3.x"),    QStringLiteral("MySQL 3.xx"),
                    QStringLiteral("MySQL 4.0"),    QStringLiteral("MySQL 4.00"),
                    QStringLiteral("MySQL 4.x"),    QStringLiteral("MySQL 4.xx")};
}

TCCnxParam::~TCCnxParam() = default;

// Any non-empty password shows as the same eight stars, so its length is not revealed. An empty
// one stays empty, which the summaries then report as absent.
QString TCCnxParam::MotDePasseMasque(const QString& motDePasse) {
    return motDePasse.isEmpty() ? QString() : QStringLiteral("********");
}

void TCCnxParam::lireModeVerbeux() {
    // Only the first -v or -vv (in any case) counts: -vv sets both levels, -v only the first.
    // Charger and Valider call this again, so a command line set after construction still takes
    // effect.
    m_verbeux = m_tresVerbeux = false;
    for (const QString& a : LigneCommande::arguments()) {
        const QString m = a.toLower();
        if (m == QLatin1String("-v") || m == QLatin1String("-vv")) {
            m_verbeux = true;
            m_tresVerbeux = m == QLatin1String("-vv");
            return;
        }
    }
}

void TCCnxParam::verbeux(const QString& texte) const {
    if (m_verbeux)
        afficher(texte);
}

void TCCnxParam::tresVerbeux(const QString& texte) const {
    if (m_tresVerbeux)
        afficher(texte);
}

void TCCnxParam::fermerRegistre() {
    m_registre->Fermer();
}

// registryOnly skips the central file even when AutoLoadParam asks for it. The "-ini" check still
// runs, though, and can still stop the run.
void TCCnxParam::Charger(bool registryOnly) {
    // The registry and the central file, each read once for the dozens of values below.
    const TLectureGroupee groupe(Plateforme::registre(), Plateforme::profils());
    // Read again, so a command line changed since construction takes effect for this load.
    lireModeVerbeux();
    try {
        m_registre->Ouvrir();
        // The connection keys of lireCnxRegistre are read from this section. lireCheminsRegistre
        // switches to Chemins later.
        m_registre->OuvrirSection(kCnx, ModeRegistre);
    } catch (...) {
        fermerRegistre();
        throw;
    }
    // Cleared so that a second Charger starts with no central file. The connection fields keep
    // their earlier values, which serve as defaults for the registry reads.
    ParamFileName.clear();
    ParamFilePath.clear();
    ModeIni = false;
    try {
        // False only when the file named by "-ini" is missing. The registry is then already closed
        // and a stop has been asked, so nothing more is read.
        if (!chercherFichierCentral())
            return;
        lireRegistre();
        // The file is read only when AutoLoadParam is set, a file was found and registryOnly is
        // false. Its non-empty values then replace the registry's.
        if (AutoLoadParam && !ParamFileName.isEmpty() && !registryOnly)
            lireFichierCentral();
        else
            verbeux(QStringLiteral("Pas de lecture du fichier .ini !\r\nParamFileName : <") +
                    ParamFileName + QStringLiteral(">") + kRL + QStringLiteral("RegistryOnly : ") +
                    ouiNon(registryOnly));
        // Runs after both sources, so a ServerDir given by the file is kept and only a missing one
        // is derived.
        deduireServerDir();
    } catch (...) {
        fermerRegistre();
        throw;
    }
    fermerRegistre();
}

// The central file named by "-ini" or by the registry. Returns false when the run cannot go on.
bool TCCnxParam::chercherFichierCentral() {
    // A "-ini" argument wins over the registry. With one, the registry's ParamFilePath is never
    // read and ModeIni is set.
    const QString argument = argumentIni();
    if (argument.isNull()) {
        chargerCheminParametres();
        return true;
    }
    ModeIni = true;
    verbeux(QStringLiteral("Passage en mode .ini sur ligne de commande"));
    // A malformed argument gives a null path, which then fails the existence check and stops the
    // run.
    const QString chemin = cheminIni(argument);
    verbeux(QStringLiteral("Ini sur ligne de commande : \r\n") + chemin);
    return chargerFichierLigneCommande(chemin);
}

void TCCnxParam::lireRegistre() {
    // The default is -1, so a missing value counts as true. Only an explicit 0 turns file loading
    // off.
    AutoLoadParam = m_registre->LireEntier(QStringLiteral("AutoLoadParam"), -1, ModeRegistre) != 0;
    verbeux(AutoLoadParam ? QStringLiteral("AutoLoadParam : true")
                          : QStringLiteral("AutoLoadParam : false"));
    lireCnxRegistre();
    verbeux(resumeParametres(QStringLiteral("Paramètres lu en Base de registre : ")));
    tresVerbeux(loginPasse(QStringLiteral("Login/pass lu en Base de registre : ")));
    // A failure here keeps the paths read so far and leaves the rest as they were. It shows only
    // in the verbose trace.
    const bool lu = lireCheminsRegistre();
    verbeux(QStringLiteral("Chemins lu en Base de registre : \r\n") +
            (lu ? QString() : QStringLiteral("lecture impossible\r\n")) +
            QStringLiteral("Modele : ") + Modele + kRL + QStringLiteral("Courrier : ") + Courrier +
            kRL + QStringLiteral("Piece : ") + Piece + kRL + QStringLiteral("hPrim : ") + hPrim +
            kRL + QStringLiteral("Ged : ") + Ged + kRL + QStringLiteral("ModGed : ") + ModGed +
            kRL + QStringLiteral("Param : ") + Param + kRL + QStringLiteral("Tups : ") + Tups +
            kRL + QStringLiteral("Maj : ") + Archives[0] + kRL + archivesAffichees());
}

// Returns false when the file named on the command line is missing: the run cannot go on.
bool TCCnxParam::chargerFichierLigneCommande(const QString& chemin) {
    // The path is used as typed. An existing file becomes ParamFileName; otherwise both file
    // fields are cleared.
    if (existe(chemin)) {
        ParamFileName = chemin;
    } else {
        ParamFilePath.clear();
        ParamFileName.clear();
    }
    if (ParamFileName.isEmpty()) {
        afficher(QStringLiteral("Le fichier ini spécifié sur la ligne de commande est absent ou "
                                "inaccessible.\r\nVérifier le nom de ce fichier ou vos connexions "
                                "réseaux.\r\nLe lancement de ") +
                 AppNames().Programme + QStringLiteral(" est impossible."));
        // Closed here because Charger returns at once on false and does not close the registry
        // again.
        fermerRegistre();
        // The stop is queued rather than immediate, so the load returns normally and the caller
        // can see arretDemande set.
        Application::demanderArret();
        return false;
    }
    verbeux(QStringLiteral("Le fichier spécifié sur la ligne de commande existe bien"));
    return true;
}

void TCCnxParam::chargerCheminParametres() {
    verbeux(QStringLiteral("Mode .ini en central"));
    QString chemin;
    // With no ParamFilePath in the registry, both file fields stay clear and the load uses the
    // registry alone.
    m_registre->LireChaine(QStringLiteral("ParamFilePath"), QString(), chemin, ModeRegistre);
    if (chemin.isEmpty())
        return;
    verbeux(QStringLiteral("Chemin fichier taravel.ini : \r\n") + chemin);
    ParamFilePath = chemin;
    // An unreachable folder is reported but keeps ParamFilePath set, while ParamFileName stays
    // empty.
    if (!DossierExiste(chemin)) {
        afficher(QStringLiteral("Le chemin ") + chemin + kRL +
                 QStringLiteral("est inaccessible !") + kRL +
                 QStringLiteral(
                     "Vérifiez vos connexions réseau et/ou la disponibilité de votre serveur !"));
        return;
    }
    // The file name comes from the names record, joined to the folder given by the registry.
    const QString fichier = JoindreChemin(chemin, AppNames().FichierIni);
    if (existe(fichier)) {
        ParamFileName = fichier;
    } else {
        // A reachable folder without the file clears ParamFilePath as well, so both fields agree
        // that there is no central file.
        ParamFilePath.clear();
        ParamFileName.clear();
    }
}

void TCCnxParam::lireCnxRegistre() {
    TCGRegistry& r = *m_registre;
    const int h = ModeRegistre;
    // Each field is its own default, so a key missing from the registry keeps the value already
    // held.
    r.LireChaine(QStringLiteral("DataBaseName"), DataBaseName, DataBaseName, h);
    r.LireChaine(QStringLiteral("Login"), Login, Login, h);
    r.LireChaine(QStringLiteral("PassWord"), PassWord, PassWord, h);
    r.LireChaine(QStringLiteral("DataBaseType"), DataBaseType, DataBaseType, h);
    r.LireChaine(QStringLiteral("Host"), Host, Host, h);
    r.LireChaine(QStringLiteral("Charset"), Charset, Charset, h);
    QString texte;
    // These two flags are read with an empty default each time, so an absent key means false
    // rather than the earlier value.
    r.LireChaine(QStringLiteral("InnoDB"), QString(), texte, h);
    InnoDB = estVrai(texte);
    r.LireChaine(QStringLiteral("LectureSeule"), QString(), texte, h);
    LectureSeule = estVrai(texte);
    r.LireChaine(QStringLiteral("Port"), Port, Port, h);
    r.LireChaine(QStringLiteral("Protocol"), Protocol, Protocol, h);
}

// False when the section cannot be read: the paths not read yet stay as they are.
bool TCCnxParam::lireCheminsRegistre() {
    try {
        TCGRegistry& r = *m_registre;
        const int h = ModeRegistre;
        // Switches to the Chemins section of the same hive before the path keys are read.
        m_registre->Reinitialiser(h);
        m_registre->OuvrirSection(kChemins, h);
        // Always terminated, even when empty.
        auto termine = [&](const char* nom, QString& champ) {
            r.LireChaine(QLatin1String(nom), champ, champ, h);
            champ = AvecSeparateurFinal(champ);
        };
        // Terminated when given; "compacte" folds the blanks first.
        auto siDonne = [&](const char* nom, QString& champ, bool compacte) {
            r.LireChaine(QLatin1String(nom), champ, champ, h);
            if (compacte)
                champ = StrMan().Compact(champ);
            if (!champ.isEmpty())
                champ = AvecSeparateurFinal(champ);
        };
        // Modele, Courrier, Piece and Ged always end with a separator. hPrim and Tups do only when
        // given. ModGed, Param and Maj are compacted first.
        termine("Modele", Modele);
        termine("Courrier", Courrier);
        termine("Piece", Piece);
        siDonne("hPrim", hPrim, false);
        termine("Ged", Ged);
        siDonne("Tups", Tups, false);
        siDonne("ModGed", ModGed, true);
        siDonne("Param", Param, true);
        siDonne("Maj", Archives[0], true);
        // Archive1 to Archive9 use an empty default and get no final separator, unlike the other
        // paths, so a missing key clears the slot.
        for (int n = 1; n <= 9; ++n)
            r.LireChaine(QStringLiteral("Archive") + QString::number(n), QString(), Archives[n], h);
    } catch (const EErreur&) {
        return false;
    }
    return true;
}

void TCCnxParam::lireFichierCentral() {
    verbeux(QStringLiteral("Debut chargement fichier : \r\n") + ParamFileName);
    try {
        // Reading the file's sections opens and parses it.
        Plateforme::profils().sections(ParamFileName);
    } catch (const EErreur&) {
        // An unreadable file is reported, and the registry values stay in force. The load goes on
        // to deduireServerDir.
        ErreurApp(nullptr,
                  QStringLiteral("Impossible d'accéer au fichier \r\n<") + ParamFileName +
                      QStringLiteral(">") + kRL + kIncomplet,
                  kLieuFichier);
        return;
    }
    try {
        // A failure part way leaves the values read before it replaced, and the rest as the
        // registry gave them.
        lireCnxFichier();
        lireCheminsFichier();
        verbeux(resumeParametres(QStringLiteral("Paramètres après lecture .ini : ")));
        tresVerbeux(loginPasse(QStringLiteral("Login/pass Paramètres après lecture .ini : ")));
        verbeux(QStringLiteral("Chemins après lecture .ini : \r\nModele : ") + Modele + kRL +
                QStringLiteral("Courrier : ") + Courrier + kRL + QStringLiteral("Piece : ") +
                Piece + kRL + QStringLiteral("hPrim : ") + hPrim + kRL + QStringLiteral("Tups : ") +
                Tups + kRL + QStringLiteral("Ged : ") + Ged + kRL + QStringLiteral("ModGed : ") +
                ModGed + kRL + QStringLiteral("Param : ") + Param + kRL + QStringLiteral("Maj : ") +
                Archives[0] + kRL + archivesAffichees());
    } catch (const EErreur&) {
        ErreurApp(nullptr,
                  QStringLiteral("Impossible de lire un des paramètres du fichier \r\n<") +
                      ParamFileName + QStringLiteral(">") + kRL + kIncomplet,
                  kLieuFichier);
    }
}

void TCCnxParam::lireCnxFichier() {
    const QString section = QStringLiteral("CNX");
    // Only a non-empty value replaces the field, so the file can override the registry but never
    // blank a value out.
    auto texte = [&](const char* cle, QString& champ) {
        const QString v = lireIni(ParamFileName, section, QLatin1String(cle));
        if (!v.isEmpty())
            champ = v;
    };
    texte("DataBaseName", DataBaseName);
    texte("Login", Login);
    texte("PassWord", PassWord);
    texte("DataBaseType", DataBaseType);
    // Unlike the texts, these two flags are always replaced: a file without the key turns a true
    // registry flag into false.
    InnoDB = estVrai(lireIni(ParamFileName, section, QStringLiteral("InnoDB")));
    LectureSeule = estVrai(lireIni(ParamFileName, section, QStringLiteral("LectureSeule")));
    texte("Host", Host);
    texte("Charset", Charset);
    texte("Port", Port);
    texte("Protocol", Protocol);
}

void TCCnxParam::lireCheminsFichier() {
    const QString section = QStringLiteral("CHEMINS");
    auto chemin = [&](const QString& cle, QString& champ) {
        const QString v = lireIni(ParamFileName, section, cle);
        // Every path taken from the file gets a final separator, archives included, unlike their
        // registry reads.
        if (!v.isEmpty())
            champ = AvecSeparateurFinal(v);
    };
    chemin(QStringLiteral("Modele"), Modele);
    chemin(QStringLiteral("Courrier"), Courrier);
    chemin(QStringLiteral("Piece"), Piece);
    chemin(QStringLiteral("hPrim"), hPrim);
    chemin(QStringLiteral("Tups"), Tups);
    chemin(QStringLiteral("Ged"), Ged);
    chemin(QStringLiteral("ModGed"), ModGed);
    chemin(QStringLiteral("Param"), Param);
    chemin(QStringLiteral("Maj"), Archives[0]);
    for (int n = 1; n <= 9; ++n)
        chemin(QStringLiteral("Archive") + QString::number(n), Archives[n]);
    // ServerDir is read only from the file. Without it, deduireServerDir fills it from Modele.
    chemin(QStringLiteral("ServerDir"), ServerDir);
}

QString TCCnxParam::resumeParametres(const QString& entete) const {
    // Login and password appear only as given or absent, never as their values.
    return entete + kRL + QStringLiteral("DatabaseName : ") + DataBaseName + kRL +
           (Login.isEmpty() ? QStringLiteral("Login : absent") : QStringLiteral("Login : founi")) +
           kRL +
           (PassWord.isEmpty() ? QStringLiteral("PassWord : absent")
                               : QStringLiteral("Password : founi")) +
           kRL + QStringLiteral("HoDataBaseType : ") + DataBaseType + kRL +
           QStringLiteral("Host : ") + Host + kRL + QStringLiteral("Charset : ") + Charset + kRL +
           QStringLiteral("InnoDB : ") + ouiNon(InnoDB) + kRL + QStringLiteral("Port : ") + Port +
           kRL + QStringLiteral("Protocol : ") + Protocol + kRL +
           QStringLiteral("LectureSeule : ") + ouiNon(LectureSeule);
}

// The first three archive folders, as the verbose run shows them.
QString TCCnxParam::archivesAffichees() const {
    return QStringLiteral("Archives[1] : ") + Archives[1] + kRL + QStringLiteral("Archives[2] : ") +
           Archives[2] + kRL + QStringLiteral("Archives[3] : ") + Archives[3];
}

// The password is never shown in clear, even in the very verbose run.
QString TCCnxParam::loginPasse(const QString& entete) const {
    return entete + kRL + QStringLiteral("Login : ") + Login + kRL + QStringLiteral("PassWord : ") +
           MotDePasseMasque(PassWord);
}

// Without a server folder, the parent of the templates folder stands for it.
void TCCnxParam::deduireServerDir() {
    if (!ServerDir.isEmpty())
        return;
    // Example: a Modele of "/srv/app/modeles" becomes "/srv/app/modeles/.." before CheminComplet,
    // and the result gets a final separator.
    ServerDir =
        AvecSeparateurFinal(CheminComplet(AvecSeparateurFinal(Modele) + QStringLiteral("..")));
}

bool TCCnxParam::FichierCentralAccessible() const {
    // True when no central file is in use, so a setup that uses the registry alone never reports
    // the file as lost. Otherwise the file must still exist now.
    return ParamFileName.isEmpty() || existe(ParamFileName);
}

void TCCnxParam::ajouterProbleme(const QString& texte) {
    Problemes.append(texte);
}

// Each check adds its own text, so several problems are reported together. A check that raises
// makes the result false, with the list left partial.
bool TCCnxParam::Valider() {
    lireModeVerbeux();
    Problemes.clear();
    try {
        // The comparison ignores case against the constructor's list: "firebird 2.1" passes, but a
        // bare "FireBird" does not.
        if (!TypesServeur.contains(DataBaseType, Qt::CaseInsensitive))
            ajouterProbleme(QStringLiteral("Le type de serveur est incorrect ou manquant."));
        // Only the MySQL family needs a host here.
        if (TypeServeur() == QLatin1String("mysql") && StrMan().TrimStr(Host).isEmpty())
            ajouterProbleme(QStringLiteral("Aucun serveur (Host) n'a été indiqué"));
        if (StrMan().TrimStr(DataBaseName).isEmpty())
            ajouterProbleme(QStringLiteral("Aucun nom de base de donnée n'a été indiqué."));
        if (StrMan().TrimStr(Login).isEmpty())
            ajouterProbleme(QStringLiteral(
                "Le Login (identité) nécessaire à la connexion n'a pas été précisé."));
        // A password is required only for a type that mentions firebird. A MySQL login may have
        // none.
        if (DataBaseType.toLower().contains(QLatin1String("firebird")) &&
            StrMan().TrimStr(PassWord).isEmpty())
            ajouterProbleme(
                QStringLiteral("Le mot de passe nécessaire à la connexion n'a pas été précisé."));
    } catch (const EErreur&) {
        return false;
    }
    const bool ok = Problemes.isEmpty();
    // The list goes only to the verbose trace. Callers read Problemes for the texts themselves.
    if (!ok) {
        QString liste;
        for (const QString& p : Problemes)
            liste += p + kRL;
        verbeux(QStringLiteral("Certains paramètres sont manquants ou incomplets : \r\n") + liste);
    }
    return ok;
}

// Any type containing "firebird" or "mysql", in any case, maps to that family. A type containing
// neither gives a null text, which TCConnexion::Parametrer treats as no driver.
QString TCCnxParam::TypeServeur() const {
    const QString type = DataBaseType.toLower();
    if (type.contains(QLatin1String("firebird")))
        return QStringLiteral("firebird");
    if (type.contains(QLatin1String("mysql")))
        return QStringLiteral("mysql");
    return QString();
}

// Only Firebird gets a row-limit keyword. The others get a null text, and AvecLimite appends LIMIT
// for them instead. Once chosen, the word is kept in m_motLimite.
QString TCCnxParam::MotLimite() {
    if (TypeServeur() != QLatin1String("firebird"))
        return QString();
    if (m_motLimite.isEmpty())
        m_motLimite = QStringLiteral("FIRST");
    return m_motLimite;
}
