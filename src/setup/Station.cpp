/*
 * Builds a workstation's configuration in two hidden staging folders made inside the final station
 * and shared folders, then either moves it into place or removes it. TPoste::Preparer creates the
 * final folders and records in m_crees the first folder of each path that did not exist yet. It
 * then writes the registry hive files, the ini file, the document folders and, on request, the
 * demo templates into the staging folders, with paths that always point at the final places.
 * Installer merges the staged trees into the final ones by rename and records each entry that was
 * new. Annuler deletes the staging folders and removes the recorded paths newest first.
 */
#include "setup/Station.h"

#include "platform/ErreursSysteme.h"
#include "setup/ModelesDemo.h"

#include "core/CAppNames.h"
#include "core/Erreur.h"
#include "platform/ProfilPriveFichiers.h"
#include "platform/RegistreFichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <unistd.h>

namespace Station {

namespace {

// The document folders created under the staged shared folder; ecrireRegistre writes the same
// names in the Chemins key, so the two lists must stay in step.
const QStringList kDossiersPartage = {QStringLiteral("modeles"), QStringLiteral("courriers"),
                                      QStringLiteral("pieces"), QStringLiteral("ged"),
                                      QStringLiteral("hprim")};

// Joins "Software", the publisher name and the application name with backslashes; every key that
// ecrireRegistre writes hangs under it.
QString cleApplication() {
    return QStringLiteral("Software\\") + AppNames().Editeur + QLatin1Char('\\') +
           AppNames().NomApplication;
}

// mkpath also creates missing parents and counts an existing folder as success, so only a real
// failure throws.
void creerDossiers(const QString& chemin) {
    if (!QDir().mkpath(chemin))
        throw EErreur(QStringLiteral("Impossible de créer le dossier ") + chemin +
                      QLatin1Char('.'));
}

QString dans(const QString& dossier, const QString& nom) {
    return QDir(dossier).filePath(nom);
}

// The files go where fichiers says; the paths written in them are those of e.
void ecrireRegistre(const TEmplacements& fichiers, const TEmplacements& e) {
    // The hive files are those of the staging folder given as fichiers, so nothing reaches the
    // station before Installer.
    TRegistreFichiers registre(fichiers.fichierUtilisateur(), fichiers.fichierLocal());
    const QString app = cleApplication();
    const QString cnx = app + QStringLiteral("\\Cnx");
    const QString chemins = app + QStringLiteral("\\Chemins");
    // The user hive only receives the application key; every value below goes to the local hive.
    registre.creerCle(Ruche::Utilisateur, app);
    registre.ecrireEntier(Ruche::Local, app, QStringLiteral("cnxregmode"), 0);
    // The final shared folder, not the staged one, because the program reads these files after
    // they have been moved.
    registre.ecrireChaine(Ruche::Local, cnx, QStringLiteral("ParamFilePath"), e.partage);
    registre.ecrireEntier(Ruche::Local, cnx, QStringLiteral("AutoLoadParam"), -1);
    const QList<QPair<QString, QString>> valeurs = {
        {QStringLiteral("Modele"), QStringLiteral("modeles")},
        {QStringLiteral("Courrier"), QStringLiteral("courriers")},
        {QStringLiteral("Piece"), QStringLiteral("pieces")},
        {QStringLiteral("Ged"), QStringLiteral("ged")},
        {QStringLiteral("hPrim"), QStringLiteral("hprim")}};
    // Each entry is the final shared folder plus its subfolder: with partage "/srv/cab", Courrier
    // becomes "/srv/cab/courriers".
    for (const auto& [nom, dossier] : valeurs)
        registre.ecrireChaine(Ruche::Local, chemins, nom, dans(e.partage, dossier));
    // The station options as a new station has them: the last login kept in the registry, no
    // automatic log-off.
    const QString locale = app + QStringLiteral("\\OptionLocale");
    registre.ecrireEntier(Ruche::Local, locale, QStringLiteral("MRURegistreActif"), -1);
    registre.ecrireEntier(Ruche::Local, locale, QStringLiteral("AutoLogOff"), 0);
}

// It holds the database password: for its owner only, or its owner and the group given.
void proteger(const QString& fichier, const QString& groupe) {
    // Starts from owner read and write only (0600).
    QFile::Permissions droits = QFile::ReadOwner | QFile::WriteOwner;
    if (!groupe.isEmpty()) {
        // An unknown group makes getgrnam return null, which throws like a failed chown; uid_t(-1)
        // leaves the owner as it is.
        const struct group* g = ::getgrnam(groupe.toLocal8Bit().constData());
        if (!g || ::chown(QFile::encodeName(fichier).constData(), uid_t(-1), g->gr_gid) != 0)
            throw EErreur(QStringLiteral("Impossible de donner le fichier ") + fichier +
                          QStringLiteral(" au groupe ") + groupe + QLatin1Char('.'));
        // With a group the file ends as 0640.
        droits |= QFile::ReadGroup;
    }
    // setPermissions replaces every permission bit, so any access the umask gave others at
    // creation is taken away.
    if (!QFile::setPermissions(fichier, droits))
        throw EErreur(QStringLiteral("Impossible de protéger le fichier ") + fichier +
                      QLatin1Char('.'));
}

void ecrireIni(const TEmplacements& fichiers, const TEmplacements& e, const TCible& c,
               const QString& groupe) {
    // The profile layer gets the staged Windows folder, and f is the ini file of the staged shared
    // folder.
    TProfilPriveFichiers profils(fichiers.dossierWindows());
    const QString f = fichiers.fichierIni();
    const QString cnx = QStringLiteral("CNX");
    profils.ecrire(f, cnx, QStringLiteral("DataBaseType"), c.typeServeur());
    profils.ecrire(f, cnx, QStringLiteral("DataBaseName"), c.base);
    // A Firebird file database has no host, so the entry is written empty.
    profils.ecrire(f, cnx, QStringLiteral("Host"),
                   c.genre == TCible::Genre::FirebirdFichier ? QString() : c.hote);
    // A port of 3050 is written as "3050"; 0 or a negative port leaves the entry empty.
    profils.ecrire(f, cnx, QStringLiteral("Port"),
                   c.port > 0 ? QString::number(c.port) : QString());
    profils.ecrire(f, cnx, QStringLiteral("Login"), c.utilisateur);
    // The password goes into this file, which proteger restricts just after.
    profils.ecrire(f, cnx, QStringLiteral("PassWord"), c.motDePasse);
    profils.ecrire(f, cnx, QStringLiteral("Charset"), c.charset());
    profils.ecrire(f, QStringLiteral("CHEMINS"), QStringLiteral("Modele"), e.dossierModeles());
    profils.ecrire(f, QStringLiteral("CHEMINS"), QStringLiteral("ServerDir"), e.partage);
    proteger(f, groupe);
}

// The first folder of the path that does not exist yet; empty when the path exists.
QString premierAbsent(const QString& chemin) {
    QString absent;
    // Walks up from the cleaned path while it is missing and keeps the last missing folder: for
    // "/a/b/c" with only "/a" present, it tests "/a/b/c", then "/a/b", stops at "/a" and returns
    // "/a/b".
    for (QString d = QDir::cleanPath(chemin); !QFileInfo::exists(d); d = QFileInfo(d).path()) {
        absent = d;
        // At the root, path() returns the path itself; the break ends the walk there.
        if (QFileInfo(d).path() == d)
            break;
    }
    return absent;
}

QString raisonSysteme() {
    // errno is read at the moment of the call, so it must come right after the failing system
    // call, as in deplacer.
    return TexteErreurSysteme(errno);
}

} // namespace

// The hive files and the Windows folder derive from station; the ini file and the templates derive
// from partage.
QString TEmplacements::fichierUtilisateur() const {
    return dans(station, QStringLiteral("utilisateur.reg"));
}
QString TEmplacements::fichierLocal() const {
    return dans(station, QStringLiteral("machine.reg"));
}
QString TEmplacements::dossierWindows() const {
    return dans(station, QStringLiteral("windows"));
}
QString TEmplacements::fichierIni() const {
    return dans(partage, AppNames().FichierIni);
}
QString TEmplacements::dossierModeles() const {
    return dans(partage, QStringLiteral("modeles"));
}

// Each demo template is listed whether or not the run writes it; folders are not listed because
// existing ones receive content instead of being replaced.
QStringList FichiersExistants(const TEmplacements& e) {
    QStringList fichiers = {e.fichierUtilisateur(), e.fichierLocal(), e.fichierIni()};
    for (const ModelesDemo::Modele& m : ModelesDemo::Modeles())
        fichiers.append(dans(e.dossierModeles(), m.fichier));
    QStringList existants;
    for (const QString& f : fichiers)
        if (QFileInfo::exists(f))
            existants.append(f);
    return existants;
}

TPoste::TPoste(TEmplacements e) : m_final(std::move(e)) {}

TPoste::~TPoste() = default;

// Creates the folder and remembers the first one of the path that the run made.
void TPoste::creerDossier(const QString& chemin) {
    // premierAbsent must run before creerDossiers: afterwards every folder exists and nothing
    // would be recorded. Only the topmost new folder is kept, because removing it recursively also
    // removes its children.
    const QString absent = premierAbsent(chemin);
    creerDossiers(chemin);
    if (!absent.isEmpty())
        m_crees.append(absent);
}

void TPoste::Preparer(const TCible& cible, bool avecModeles, const QString& groupe) {
    creerDossier(m_final.station);
    creerDossier(m_final.partage);
    // QTemporaryDir turns XXXXXX into a unique name. The leading dot hides the folder from plain
    // listings, and placing it inside the final folder keeps it on the same file system, which the
    // rename in deplacer requires.
    const QString modele = QStringLiteral("/.tavadmin-setup-XXXXXX");
    m_etapeStation = std::make_unique<QTemporaryDir>(m_final.station + modele);
    m_etapePartage = std::make_unique<QTemporaryDir>(m_final.partage + modele);
    // Both staging folders are checked before anything is written; when one is invalid, the
    // exception carries Qt's error text.
    for (const QTemporaryDir* d : {m_etapeStation.get(), m_etapePartage.get()})
        if (!d->isValid())
            throw EErreur(QStringLiteral("Impossible de créer un dossier temporaire : ") +
                          TraduireTexteSysteme(d->errorString()) + QLatin1Char('.'));
    // Same layout as m_final, but rooted in the staging folders: etape says where to write, and
    // m_final gives the paths written inside the files.
    const TEmplacements etape{m_etapeStation->path(), m_etapePartage->path()};
    creerDossiers(etape.dossierWindows());
    for (const QString& d : kDossiersPartage)
        creerDossiers(dans(etape.partage, d));
    // The templates folder gets its Backup and Corbeille subfolders.
    creerDossiers(dans(etape.dossierModeles(), QStringLiteral("Backup")));
    creerDossiers(dans(etape.dossierModeles(), QStringLiteral("Corbeille")));
    ecrireRegistre(etape, m_final);
    ecrireIni(etape, m_final, cible, groupe);
    if (avecModeles)
        ModelesDemo::EcrireFichiers(etape.dossierModeles());
}

void TPoste::Installer() {
    // The station moves first; if the shared folder's move then throws, the station's new entries
    // are already in m_crees for Annuler.
    deplacer(m_etapeStation->path(), m_final.station);
    deplacer(m_etapePartage->path(), m_final.partage);
    // Resetting destroys the emptied staging folders, which QTemporaryDir removes by default.
    m_etapeStation.reset();
    m_etapePartage.reset();
}

// Moves the content of the folder source into the folder cible: a missing folder or file moves
// in one rename, an existing folder receives the content, an existing file is replaced.
void TPoste::deplacer(const QString& source, const QString& cible) {
    // Hidden includes dot files; NoDotAndDotDot keeps the recursion from entering the folder
    // itself or its parent.
    const QFileInfoList entrees =
        QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entree : entrees) {
        const QString vers = dans(cible, entree.fileName());
        const bool existait = QFileInfo::exists(vers);
        // Only a folder that exists on both sides is merged entry by entry; a new folder moves
        // whole in a single rename. A file facing an existing folder, or the reverse, makes rename
        // fail and throw.
        if (entree.isDir() && existait) {
            deplacer(entree.filePath(), vers);
            continue;
        }
        // On one file system, POSIX rename replaces an existing file in one step.
        if (::rename(QFile::encodeName(entree.filePath()).constData(),
                     QFile::encodeName(vers).constData()) != 0)
            throw EErreur(QStringLiteral("Impossible de mettre en place ") + vers +
                          QStringLiteral(" : ") + raisonSysteme() + QLatin1Char('.'));
        // A replaced file is not recorded, so Annuler never deletes a file that existed before the
        // run.
        if (!existait)
            m_crees.append(vers);
    }
}

QStringList TPoste::Annuler() {
    // Destroying the staging folders deletes whatever is still in them.
    m_etapeStation.reset();
    m_etapePartage.reset();
    QStringList supprimes;
    // Newest first, so the entries moved into a created folder go before that folder.
    for (auto it = m_crees.crbegin(); it != m_crees.crend(); ++it) {
        const QFileInfo info(*it);
        const bool fait =
            info.isDir() && !info.isSymLink() ? QDir(*it).removeRecursively() : QFile::remove(*it);
        if (fait)
            supprimes.prepend(*it);
    }
    m_crees.clear();
    // The content of a removed folder is not listed.
    QStringList rapport;
    // Keeps a path only when it is not under the last path kept: ["/x/st", "/x/st/machine.reg",
    // "/x/pa", "/x/pa/ged"] gives ["/x/st", "/x/pa"].
    for (const QString& chemin : supprimes)
        if (rapport.isEmpty() || !chemin.startsWith(rapport.last() + QLatin1Char('/')))
            rapport.append(chemin);
    return rapport;
}

} // namespace Station
