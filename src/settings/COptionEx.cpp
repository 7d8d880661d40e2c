/*
 * Holds the station's local options in two registry stores and hands them out through getters and
 * setters. Station values go through avecCleStation, which opens the station key in the hive that
 * ModeRegistre chose at construction, runs one read or write, then closes the key. User values go
 * through cleUtilisateur and the platform registry in the user hive. Most named getters read their
 * value on first use and keep it in a field whose starting value marks it as unread; Charger fills
 * every such field at once, and setters update the field and write at once. GetTempPath and
 * GetAutoGedPath cache their result only after they obtain it.
 */
#include "settings/COptionEx.h"

#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CGRegistry.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "platform/FichiersPrives.h"
#include "platform/LectureGroupee.h"
#include "platform/Plateforme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <type_traits>

namespace {
// The same section name is the subkey opened under the station key and the last element of the
// user key path.
const QString kSection = QStringLiteral("OptionLocale");
// Stands for a printer name not read yet; no printer bears it.
const QString kPdfPrinterNonCharge = QStringLiteral("\x01<non chargé>\x01");

// A value blank after trimming gives the default; any other is returned as stored.
QString valeurOuDefaut(const QString& valeur, const QString& defaut) {
    return StrMan().TrimStr(valeur).isEmpty() ? defaut : valeur;
}
} // namespace

// Gives "day month year à hour:minute", with day, hour and minute padded to two digits and the
// year to four: day 5, hour 9 and minute 7 come out as "05" and "09:07". The month is written out
// from kMois, indexed by the one-based month number minus one.
QString DateHeureEnFrancais(const QDateTime& instant) {
    static const char* const kMois[] = {"janvier",   "février", "mars",     "avril",
                                        "mai",       "juin",    "juillet",  "août",
                                        "septembre", "octobre", "novembre", "décembre"};
    const QDate d = instant.date();
    const QTime t = instant.time();
    return QStringLiteral("%1 %2 %3 à %4:%5")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(kMois[d.month() - 1]))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour(), 2, 10, QLatin1Char('0'))
        .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// "cnxregmode" is read once, from the program's own registry entry. Any non-zero value puts the
// station key in hive 0 and zero puts it in hive 1. m_pdfPrinter starts at the marker so that
// PdfPrinter knows it has not been read.
TCLocaleOption::TCLocaleOption() : m_pdfPrinter(kPdfPrinterNonCharge) {
    TCGRegistry registre(AppNames().Editeur, TCGRegistry::ModeLecture, AppNames().NomApplication);
    try {
        registre.Ouvrir();
        ModeRegistre = registre.LireEntier(QStringLiteral("cnxregmode"), 0, 1) != 0 ? 0 : 1;
    } catch (const EErreur&) {
        // An unreadable "cnxregmode" counts as absent: the station key stays in the machine hive.
        ModeRegistre = 1;
    }
    // Reached both after success and after the catch, so the registry object is closed in either
    // case.
    registre.Fermer();
}

TCLocaleOption::~TCLocaleOption() = default;

// Without an application instance the name is empty. Otherwise only the file name is kept, without
// its folder: "/opt/x/prog" gives "prog".
QString TCLocaleOption::nomProgramme() const {
    if (!QCoreApplication::instance())
        return QString();
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// --- Station key ------------------------------------------------------------------------

template <typename F> auto TCLocaleOption::avecCleStation(int mode, F action) {
    TCGRegistry registre(AppNames().Editeur, mode, AppNames().NomApplication);
    registre.Ouvrir();
    registre.OuvrirSection(kSection, ModeRegistre);
    if constexpr (std::is_void_v<decltype(action(registre))>) {
        action(registre);
        registre.Fermer();
    } else {
        auto resultat = action(registre);
        registre.Fermer();
        return resultat;
    }
}

// Booleans are stored as -1 for true and 0 for false, and only a stored -1 reads as true: a stored
// 1 reads as false. The default is passed in the same form, so every value that comes back is
// judged by this one rule.
bool TCLocaleOption::LireBooleen(const QString& nom, bool defaut) {
    return LireEntier(nom, defaut ? -1 : 0) == -1;
}

int TCLocaleOption::LireEntier(const QString& nom, int defaut) {
    return avecCleStation(TCGRegistry::ModeLecture,
                          [&](TCGRegistry& r) { return r.LireEntier(nom, defaut, ModeRegistre); });
}

QString TCLocaleOption::LireChaine(const QString& nom, const QString& defaut) {
    return avecCleStation(TCGRegistry::ModeLecture, [&](TCGRegistry& r) {
        QString valeur;
        r.LireChaine(nom, defaut, valeur, ModeRegistre);
        return valeur;
    });
}

void TCLocaleOption::EcrireBooleen(const QString& nom, bool valeur) {
    EcrireEntier(nom, valeur ? -1 : 0);
}

void TCLocaleOption::EcrireEntier(const QString& nom, int valeur) {
    avecCleStation(TCGRegistry::ModeLectureEcriture,
                   [&](TCGRegistry& r) { r.EcrireEntier(nom, valeur, ModeRegistre); });
}

void TCLocaleOption::EcrireChaine(const QString& nom, const QString& valeur) {
    avecCleStation(TCGRegistry::ModeLectureEcriture,
                   [&](TCGRegistry& r) { r.EcrireChaine(nom, valeur, ModeRegistre); });
}

// --- User key ---------------------------------------------------------------------------

QString TCLocaleOption::cleUtilisateur() const {
    const QString cle = QStringLiteral("Software\\") + AppNames().Editeur + QStringLiteral("\\") +
                        AppNames().Produit + QStringLiteral("\\") + kSection;
    IRegistre& registre = Plateforme::registre();
    if (!registre.cleExiste(Ruche::Utilisateur, cle))
        registre.creerCle(Ruche::Utilisateur, cle);
    return cle;
}

int TCLocaleOption::LireEntierUtilisateur(const QString& nom, int defaut) {
    const QString cle = cleUtilisateur();
    IRegistre& registre = Plateforme::registre();
    // Only an absent value gives the default; a value that is present is returned as the platform
    // registry reads it.
    if (!registre.valeurExiste(Ruche::Utilisateur, cle, nom))
        return defaut;
    return registre.lireEntier(Ruche::Utilisateur, cle, nom);
}

QString TCLocaleOption::LireChaineUtilisateur(const QString& nom, const QString& defaut) {
    const QString cle = cleUtilisateur();
    IRegistre& registre = Plateforme::registre();
    if (!registre.valeurExiste(Ruche::Utilisateur, cle, nom))
        return defaut;
    return registre.lireChaine(Ruche::Utilisateur, cle, nom);
}

void TCLocaleOption::EcrireEntierUtilisateur(const QString& nom, int valeur) {
    Plateforme::registre().ecrireEntier(Ruche::Utilisateur, cleUtilisateur(), nom, valeur);
}

void TCLocaleOption::EcrireChaineUtilisateur(const QString& nom, const QString& valeur) {
    Plateforme::registre().ecrireChaine(Ruche::Utilisateur, cleUtilisateur(), nom, valeur);
}

// --- Loading ----------------------------------------------------------------------------

void TCLocaleOption::Charger() {
    // groupe lives until Charger returns, so it spans every read that chargerValeurs makes through
    // the registry and profiles it was given.
    const TLectureGroupee groupe(Plateforme::registre(), Plateforme::profils());
    try {
        chargerValeurs();
    } catch (...) {
        signalerEchecChargement(MessageErreurCourante());
    }
}

void TCLocaleOption::chargerValeurs() {
    // A value is read only while its field still holds the unread marker. A value a setter already
    // stored is therefore never overwritten, and after a failure a later Charger reads only what
    // is still missing. Booleans are kept as -1 or 0 so that they fit in int fields that can also
    // hold kNonCharge.
    if (!m_wpCharge)
        ChargerWP();
    if (m_autoLogOff == kNonCharge)
        m_autoLogOff = LireBooleen(QStringLiteral("AutoLogOff"), false) ? -1 : 0;
    if (m_mruRegistreActif == kNonCharge)
        m_mruRegistreActif = LireBooleen(QStringLiteral("MRURegistreActif"), true) ? -1 : 0;
    if (m_pdfProducer == kNonCharge)
        m_pdfProducer = LireEntier(QStringLiteral("PdfProducer"), 0);
    if (m_pdfPrinter == kPdfPrinterNonCharge)
        m_pdfPrinter = LireChaine(QStringLiteral("PdfPrinter"), QString());
}

void TCLocaleOption::signalerEchecChargement(const QString& detail) {
    // Only this object's first failure is shown; later failed loads return here silently.
    if (m_echecSignale)
        return;
    m_echecSignale = true;
    QString texte = QStringLiteral("Impossible de charger les options locales.\r\n");
    // The hint about the word processor is left out when the program's file name, in lower case,
    // contains the name tested here.
    if (!nomProgramme().toLower().contains(QLatin1String("tavadmin")))
        texte += QStringLiteral("Avez-vous initialisé le traitement de texte dans TavAdmin ?\r\n");
    texte += QStringLiteral("(erreur : ") + detail + QStringLiteral(")");
    ErreurApp(nullptr, texte, QStringLiteral("TCLocaleOption.Charger"));
}

// A dependent value is read only when what it depends on is set. The path is read only for a
// non-empty name, the other scheduler's name only when WPAutreOrdo is true and its path only when
// that name is non-empty; the template follows the same pattern. Every read goes into a local
// before any field is assigned, so an exception leaves the fields and m_wpCharge unchanged, and
// the next getter tries again.
void TCLocaleOption::ChargerWP() {
    const QString vide;
    const QString nom = LireChaine(QStringLiteral("WPNom"), vide);
    const QString chemin = nom.isEmpty() ? vide : LireChaine(QStringLiteral("WPPath"), vide);
    const bool autreOrdo = LireBooleen(QStringLiteral("WPAutreOrdo"), false);
    const QString ordoNom = autreOrdo ? LireChaine(QStringLiteral("WPOrdoNom"), vide) : vide;
    const QString ordoPath =
        ordoNom.isEmpty() ? vide : LireChaine(QStringLiteral("WPOrdoPath"), vide);
    const bool autreModele = LireBooleen(QStringLiteral("WPAutreModele"), false);
    const QString modeleNom = autreModele ? LireChaine(QStringLiteral("WPModeleNom"), vide) : vide;
    const QString modelePath =
        modeleNom.isEmpty() ? vide : LireChaine(QStringLiteral("WPModelePath"), vide);
    m_wpNom = nom;
    m_wpPath = chemin;
    m_wpAutreOrdo = autreOrdo;
    m_wpOrdoNom = ordoNom;
    m_wpOrdoPath = ordoPath;
    m_wpAutreModele = autreModele;
    m_wpModeleNom = modeleNom;
    m_wpModelePath = modelePath;
    m_wpCharge = true;
}

void TCLocaleOption::chargerWPSiBesoin() {
    if (!m_wpCharge)
        ChargerWP();
}

// --- Named values -----------------------------------------------------------------------

bool TCLocaleOption::AutoLogOff() {
    // When Charger fails before this value is read, the field keeps kNonCharge and the result is
    // false.
    if (m_autoLogOff == kNonCharge)
        Charger();
    return m_autoLogOff == -1;
}

void TCLocaleOption::SetAutoLogOff(bool valeur) {
    m_autoLogOff = valeur ? -1 : 0;
    EcrireBooleen(QStringLiteral("AutoLogOff"), valeur);
}

bool TCLocaleOption::MRURegistreActif() {
    if (m_mruRegistreActif == kNonCharge)
        Charger();
    // Still unread (no "OptionLocale" subkey yet): the value absent from the registry.
    return m_mruRegistreActif == kNonCharge || m_mruRegistreActif == -1;
}

void TCLocaleOption::SetMRURegistreActif(bool valeur) {
    m_mruRegistreActif = valeur ? -1 : 0;
    EcrireBooleen(QStringLiteral("MRURegistreActif"), valeur);
}

int TCLocaleOption::PdfProducer() {
    // A failed load leaves the marker in place, and 0 is returned instead.
    if (m_pdfProducer == kNonCharge)
        Charger();
    return m_pdfProducer == kNonCharge ? 0 : m_pdfProducer;
}

void TCLocaleOption::SetPdfProducer(int valeur) {
    m_pdfProducer = valeur;
    EcrireEntier(QStringLiteral("PdfProducer"), valeur);
}

QString TCLocaleOption::PdfPrinter() {
    // The marker is never handed out: after a failed load the caller gets an empty string.
    if (m_pdfPrinter == kPdfPrinterNonCharge)
        Charger();
    return m_pdfPrinter == kPdfPrinterNonCharge ? QString() : m_pdfPrinter;
}

void TCLocaleOption::SetPdfPrinter(const QString& valeur) {
    // Unlike the other setters, this one runs Charger first when the printer is unread, so every
    // other unread value is loaded along with it. The value given then replaces the one that was
    // read.
    if (m_pdfPrinter == kPdfPrinterNonCharge)
        Charger();
    m_pdfPrinter = valeur;
    EcrireChaine(QStringLiteral("PdfPrinter"), valeur);
}

bool TCLocaleOption::InterfaceReference() {
    // This value is read on its own, outside Charger and its catch. A registry error here reaches
    // the caller, and the field stays unread for the next call.
    if (m_interfaceReference == kNonCharge)
        m_interfaceReference = LireBooleen(QStringLiteral("INTERF_REFERENCE"), false) ? -1 : 0;
    return m_interfaceReference == -1;
}

void TCLocaleOption::SetInterfaceReference(bool valeur) {
    m_interfaceReference = valeur ? -1 : 0;
    EcrireBooleen(QStringLiteral("INTERF_REFERENCE"), valeur);
}

QString TCLocaleOption::WPNom() {
    // Each WP getter loads the whole group on first use. The setters assign their field without
    // setting m_wpCharge, so if no getter ran before them, the next getter reloads the whole group
    // from the registry, dependencies included.
    chargerWPSiBesoin();
    return m_wpNom;
}

void TCLocaleOption::SetWPNom(const QString& valeur) {
    m_wpNom = valeur;
    EcrireChaine(QStringLiteral("WPNom"), valeur);
}

QString TCLocaleOption::WPPath() {
    chargerWPSiBesoin();
    return m_wpPath;
}

void TCLocaleOption::SetWPPath(const QString& valeur) {
    m_wpPath = valeur;
    EcrireChaine(QStringLiteral("WPPath"), valeur);
}

bool TCLocaleOption::WPAutreOrdo() {
    chargerWPSiBesoin();
    return m_wpAutreOrdo;
}

void TCLocaleOption::SetWPAutreOrdo(bool valeur) {
    m_wpAutreOrdo = valeur;
    EcrireBooleen(QStringLiteral("WPAutreOrdo"), valeur);
}

QString TCLocaleOption::WPOrdoNom() {
    chargerWPSiBesoin();
    return m_wpOrdoNom;
}

void TCLocaleOption::SetWPOrdoNom(const QString& valeur) {
    m_wpOrdoNom = valeur;
    EcrireChaine(QStringLiteral("WPOrdoNom"), valeur);
}

QString TCLocaleOption::WPOrdoPath() {
    chargerWPSiBesoin();
    return m_wpOrdoPath;
}

void TCLocaleOption::SetWPOrdoPath(const QString& valeur) {
    m_wpOrdoPath = valeur;
    EcrireChaine(QStringLiteral("WPOrdoPath"), valeur);
}

bool TCLocaleOption::WPAutreModele() {
    chargerWPSiBesoin();
    return m_wpAutreModele;
}

void TCLocaleOption::SetWPAutreModele(bool valeur) {
    m_wpAutreModele = valeur;
    EcrireBooleen(QStringLiteral("WPAutreModele"), valeur);
}

QString TCLocaleOption::WPModeleNom() {
    chargerWPSiBesoin();
    return m_wpModeleNom;
}

void TCLocaleOption::SetWPModeleNom(const QString& valeur) {
    m_wpModeleNom = valeur;
    EcrireChaine(QStringLiteral("WPModeleNom"), valeur);
}

QString TCLocaleOption::WPModelePath() {
    chargerWPSiBesoin();
    return m_wpModelePath;
}

void TCLocaleOption::SetWPModelePath(const QString& valeur) {
    m_wpModelePath = valeur;
    EcrireChaine(QStringLiteral("WPModelePath"), valeur);
}

// --- Document management ------------------------------------------------------------------

QString TCLocaleOption::GetAutoGedPath() {
    // Cached only after a successful read; the path is trimmed once, here.
    if (m_autoGedCharge)
        return m_autoGedPath;
    try {
        m_autoGedPath = StrMan().TrimStr(LireChaine(QStringLiteral("AutoGedPath"), QString()));
        m_autoGedCharge = true;
    } catch (...) {
        m_autoGedPath.clear();
        const QString ligne =
            QStringLiteral(" ") + LigneCommande::arguments().join(QLatin1Char(' '));
        if (ligne.contains(QLatin1String(" -v")))
            ErreurApp(nullptr,
                      QStringLiteral("Erreur au chargement du paramètre AutoGedPath.\r\n"
                                     "message : ") +
                          MessageErreurCourante(),
                      QStringLiteral("TCLocaleOption.GetAutoGedPath"));
    }
    return m_autoGedPath;
}

void TCLocaleOption::SetAutoGedPath(const QString& valeur) {
    // Marks the value as loaded, so GetAutoGedPath returns it exactly as given, untrimmed, without
    // reading it back.
    m_autoGedPath = valeur;
    m_autoGedCharge = true;
    EcrireChaine(QStringLiteral("AutoGedPath"), valeur);
}

int TCLocaleOption::TpsAttenteGED() {
    // Read from the user key with 30 seconds as the default. Zero or a negative value also gives
    // 30: a stored -5 returns 30.
    const int secondes = LireEntierUtilisateur(QStringLiteral("TpsAttenteGED"), 30);
    return secondes <= 0 ? 30 : secondes;
}

void TCLocaleOption::SetTpsAttenteGED(int valeur) {
    EcrireEntierUtilisateur(QStringLiteral("TpsAttenteGED"), valeur);
}

void TCLocaleOption::LireExtensionsGed(QString& salvioDraw, QString& windows, QString& ignorees) {
    // Each list falls back to its default when it is blank or holds only spaces; a list that is
    // given is returned untrimmed. Extensions are separated by a vertical bar.
    salvioDraw =
        valeurOuDefaut(LireChaineUtilisateur(QStringLiteral("GedSalvioDrawExt"), QString()),
                       QStringLiteral("tif|tiff|jpg|jpeg|bmp"));
    windows = valeurOuDefaut(LireChaineUtilisateur(QStringLiteral("GedWindowsExt"), QString()),
                             QStringLiteral("doc|pdf"));
    ignorees = valeurOuDefaut(LireChaineUtilisateur(QStringLiteral("GedIgnoreExt"), QString()),
                              QStringLiteral("avi|mpeg|mpg"));
}

void TCLocaleOption::EcrireExtensionsGed(const QString& salvioDraw, const QString& windows,
                                         const QString& ignorees) {
    EcrireChaineUtilisateur(QStringLiteral("GedSalvioDrawExt"), salvioDraw);
    EcrireChaineUtilisateur(QStringLiteral("GedWindowsExt"), windows);
    EcrireChaineUtilisateur(QStringLiteral("GedIgnoreExt"), ignorees);
}

// --- Last login ---------------------------------------------------------------------------

void TCLocaleOption::LireDerniereConnexion(QString& utilisateur, QString& dernierUtilisateur,
                                           QString& derniereConnexion) {
    utilisateur = LireChaineUtilisateur(QStringLiteral("Utilisateur"), QString());
    dernierUtilisateur = LireChaineUtilisateur(QStringLiteral("DernierUtilisateur"), QString());
    derniereConnexion = LireChaineUtilisateur(QStringLiteral("DerniereConnexion"), QString());
}

void TCLocaleOption::EcrireDerniereConnexion(int code, const QString& nom, const QString& prenom) {
    // The user code is stored as text (42 gives "42"), the login time as "Le " followed by
    // DateHeureEnFrancais of the platform clock, and the displayed name as first name, a space,
    // then last name.
    EcrireChaineUtilisateur(QStringLiteral("Utilisateur"), QString::number(code));
    EcrireChaineUtilisateur(QStringLiteral("DerniereConnexion"),
                            QStringLiteral("Le ") +
                                DateHeureEnFrancais(Plateforme::horloge().maintenant()));
    EcrireChaineUtilisateur(QStringLiteral("DernierUtilisateur"),
                            prenom + QStringLiteral(" ") + nom);
}

// --- Temporary folder ---------------------------------------------------------------------

QString TCLocaleOption::GetTempPath() {
    // Only a non-empty result is cached. After a failure, each call tries again and shows its
    // error again.
    if (!m_dossierTemporaire.isEmpty())
        return m_dossierTemporaire;
    QString systeme = Plateforme::shell().dossierTemporaire();
    // A system path shorter than two characters counts as no path, just like a folder that does
    // not exist.
    if (systeme.size() < 2)
        systeme.clear();
    if (systeme.isEmpty() || !DossierExiste(systeme)) {
        ErreurApp(nullptr,
                  QStringLiteral("Impossible de déterminer le dossier à utiliser pour les fichier "
                                 "temporaires."),
                  QStringLiteral("@GetTempPath"));
        return QString();
    }
    // The folder used is the tavtmp sub-folder of the system one. A final separator is added, so
    // callers can append file names directly.
    const QString dossier =
        creerDossierTemporaire(JoindreChemin(systeme, QStringLiteral("tavtmp")));
    if (dossier.isEmpty())
        return QString();
    m_dossierTemporaire = AvecSeparateurFinal(dossier);
    return m_dossierTemporaire;
}

QString TCLocaleOption::creerDossierTemporaire(const QString& dossier) {
    // Returns the folder only when it exists after the private creation. Any exception is shown
    // and gives an empty result, which GetTempPath passes on without caching.
    try {
        // The system's folder may be shared with other users: the sub-folder must be ours.
        FichiersPrives::CreerDossierPrive(CheminLocal(dossier));
        return DossierExiste(dossier) ? dossier : QString();
    } catch (...) {
        ErreurApp(nullptr,
                  QStringLiteral("Impossible de déterminer (créér ?) le dossier à utiliser pour "
                                 "les fichier temporaires.\r\nErr : ") +
                      MessageErreurCourante(),
                  QStringLiteral("@GetTempPath"));
        return QString();
    }
}
