/*
 * Implements .ini files on disk: reads go through a cache keyed by full path, which reads a file
 * again only when its signature changes, while each change locks the file, reads it again, applies
 * the edit and replaces the file. cheminComplet turns a name into a path. lire, sections and cles
 * query the cached content through FichierIni. ecrire, supprimerCle and supprimerSection go
 * through modifierFichier, which after the write tells the signature group to take the file again.
 * ouvrirLectureGroupee and fermerLectureGroupee open and close that group.
 */
#include "platform/ProfilPriveFichiers.h"

#include "platform/ErreursSysteme.h"
#include "platform/Exception.h"
#include "platform/FichierIni.h"
#include "platform/SignatureFichier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

using FichierIni::Contenu;

namespace {

QString raisonFichier(const QFileDevice& f) {
    return TexteErreurFichier(f);
}

// The content of an existing file; an empty content for a missing one.
Contenu lireContenu(const QString& chemin) {
    // An empty path comes from an empty file name and reads as an empty file.
    if (chemin.isEmpty())
        return Contenu();
    const QFileInfo fi(chemin);
    if (!fi.exists())
        return Contenu();
    // A folder standing at the path is an error rather than an empty file.
    if (fi.isDir())
        throw EPlateforme(
            QStringLiteral("Le fichier %1 ne peut pas être lu : c'est un dossier.").arg(chemin));
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly))
        throw EPlateforme(QStringLiteral("Le fichier %1 ne peut pas être lu : %2.")
                              .arg(chemin, raisonFichier(f)));
    return FichierIni::decoder(f.readAll());
}

// A carriage return, line feed or NUL in a name or a value would break the file's line structure
// once it is written.
bool contientSaut(const QString& texte) {
    return texte.contains(QLatin1Char('\r')) || texte.contains(QLatin1Char('\n')) ||
           texte.contains(QChar(0));
}

// A ']' would close a section header early. In a key, '=' would split key from value, a leading
// '[' would read as a section and a leading ';' as a comment; "a=b" is refused.
void verifierSectionEtCle(const QString& section, const QString& cle) {
    if (section.trimmed().isEmpty() || contientSaut(section) || section.contains(QLatin1Char(']')))
        throw EPlateforme(
            QStringLiteral("Le nom de section « %1 » n'est pas valide.").arg(section));
    const QString c = cle.trimmed();
    if (c.isEmpty() || contientSaut(cle) || c.contains(QLatin1Char('=')) ||
        c.startsWith(QLatin1Char('[')) || c.startsWith(QLatin1Char(';')))
        throw EPlateforme(QStringLiteral("Le nom de clé « %1 » n'est pas valide.").arg(cle));
}

// Checked against the encoding recorded in the content just read, so a write stops before storing
// text that encoding cannot hold.
void verifierEncodable(const Contenu& c, const QString& texte, const QString& chemin) {
    if (!FichierIni::representable(texte, c.encodage))
        throw EPlateforme(
            QStringLiteral("Le texte « %1 » contient des caractères que le fichier %2 "
                           "ne peut pas enregistrer.")
                .arg(texte, chemin));
}

// Lock, read again, change, replace the file in one step. A file that fails to read or to
// write is left as it was.
template <class F> void modifier(const QString& chemin, F appliquer) {
    if (chemin.isEmpty())
        throw EPlateforme(QStringLiteral("Aucun fichier de paramètres n'est indiqué."));
    // The parent folder is created first, so the first write into an empty Windows folder
    // succeeds.
    const QString dossier = QFileInfo(chemin).absolutePath();
    if (!QDir().mkpath(dossier))
        throw EPlateforme(QStringLiteral("Impossible de créer le dossier %1.").arg(dossier));
    // Waits up to ten seconds for the lock beside the file; it is released when verrou goes out of
    // scope, after the save.
    QLockFile verrou(chemin + QStringLiteral(".lock"));
    if (!verrou.tryLock(10000))
        throw EPlateforme(
            QStringLiteral("Le fichier %1 ne peut pas être verrouillé pour être modifié.")
                .arg(chemin));
    // Read again under the lock, not from the cache, so a change made by another process since the
    // last read is kept.
    Contenu contenu = lireContenu(chemin);
    // A file whose text did not decode is refused, so that it is never rewritten from a wrong
    // decoding.
    if (!contenu.texteValide)
        throw EPlateforme(
            QStringLiteral("Le fichier %1 contient un texte incorrect ; il n'est pas modifié.")
                .arg(chemin));
    // A false from the edit means nothing changed, so the file is not rewritten.
    if (!appliquer(contenu))
        return;
    // QSaveFile writes to a temporary file and commit puts it in place, so a failure leaves the
    // old file readable.
    QSaveFile f(chemin);
    if (!f.open(QIODevice::WriteOnly) || f.write(FichierIni::encoder(contenu)) < 0 || !f.commit())
        throw EPlateforme(QStringLiteral("Impossible d'enregistrer le fichier %1 : %2.")
                              .arg(chemin, raisonFichier(f)));
}

} // namespace

// One entry per full path: the signature seen, the time the read began, and the decoded content.
struct TProfilPriveFichiers::Cache {
    struct Entree {
        TSignatureFichier signature;
        qint64 lecture = 0;
        Contenu contenu;
    };
    QHash<QString, Entree> entrees;
    TSignaturesGroupees signatures;

    const Contenu& lire(const QString& chemin);
};

// A station reads the same few files many times at start-up: a read costs one stat call
// while the file has not changed.
const Contenu& TProfilPriveFichiers::Cache::lire(const QString& chemin) {
    static const Contenu vide;
    // The time is taken before the signature and the read, so the entry records the earliest
    // moment its content could stand for.
    const qint64 lecture = TSignatureFichier::Maintenant();
    const TSignatureFichier signature = signatures.actuelle(chemin);
    // A missing file drops its entry and gets one shared empty content that lives until the
    // program ends.
    if (!signature.existe) {
        entrees.remove(chemin);
        return vide;
    }
    auto it = entrees.find(chemin);
    // An entry is reused only when the signature is unchanged and, given the time of that read,
    // reports itself stable.
    if (it != entrees.end() && it->signature == signature && signature.Stable(it->lecture))
        return it->contenu;
    // The signature is taken before the read: a change made meanwhile is read next time.
    Entree lue{signature, lecture, lireContenu(chemin)};
    // The reference points into the hash and stays valid only until the cache inserts or removes
    // an entry, so callers use it at once.
    return entrees.insert(chemin, std::move(lue))->contenu;
}

TProfilPriveFichiers::TProfilPriveFichiers(QString dossierWindows)
    : m_dossierWindows(std::move(dossierWindows)), m_cache(std::make_unique<Cache>()) {}

TProfilPriveFichiers::~TProfilPriveFichiers() = default;

// Opens a group of reads on the signatures.
void TProfilPriveFichiers::ouvrirLectureGroupee() {
    m_cache->signatures.ouvrir();
}

void TProfilPriveFichiers::fermerLectureGroupee() {
    // Closes the group of reads on the signatures.
    m_cache->signatures.fermer();
}

// The file changed: a group of reads open meanwhile sees the new version.
template <class F> void TProfilPriveFichiers::modifierFichier(const QString& chemin, F appliquer) {
    // relire runs after the write, so the next read sees the new file even inside an open group.
    modifier(chemin, appliquer);
    m_cache->signatures.relire(chemin);
}

QString TProfilPriveFichiers::dossierWindowsParDefaut() {
    // The environment variable takes precedence; otherwise the folder is the user's configuration
    // location followed by "/tavadmin/windows".
    const QString env = qEnvironmentVariable("TAVADMIN_WINDOWS_DIR");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tavadmin/windows");
}

// "win.ini" becomes "<Windows folder>/win.ini"; "C:\x\a.ini" that does not exist becomes
// "C:/x/a.ini"; a path with '\' that exists as written, or any path with '/', is kept as it is.
QString TProfilPriveFichiers::cheminComplet(const QString& fichier) const {
    if (fichier.isEmpty())
        return QString();
    const bool avecAntislash = fichier.contains(QLatin1Char('\\'));
    if (!avecAntislash && !fichier.contains(QLatin1Char('/')))
        return m_dossierWindows + QLatin1Char('/') + fichier;
    if (avecAntislash && !QFileInfo::exists(fichier))
        return QString(fichier).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return fichier;
}

QString TProfilPriveFichiers::lire(const QString& fichier, const QString& section,
                                   const QString& cle, const QString& defaut) {
    QString valeur;
    // A missing file reads as empty content, so any key of it gives defaut.
    if (FichierIni::lire(m_cache->lire(cheminComplet(fichier)), section, cle, valeur))
        return valeur;
    return defaut;
}

void TProfilPriveFichiers::ecrire(const QString& fichier, const QString& section,
                                  const QString& cle, const QString& valeur) {
    // Names and value are checked before any file is touched; whether they can be encoded is
    // checked under the lock, once the file's encoding is known.
    verifierSectionEtCle(section, cle);
    if (contientSaut(valeur))
        throw EPlateforme(
            QStringLiteral("La valeur de la clé %1 ne peut pas contenir de saut de ligne.")
                .arg(cle));
    const QString chemin = cheminComplet(fichier);
    modifierFichier(chemin, [&](Contenu& c) {
        verifierEncodable(c, section, chemin);
        verifierEncodable(c, cle, chemin);
        verifierEncodable(c, valeur, chemin);
        // The section and key are stored trimmed, while the value is passed as given.
        return FichierIni::ecrire(c, section.trimmed(), cle.trimmed(), valeur);
    });
}

void TProfilPriveFichiers::supprimerCle(const QString& fichier, const QString& section,
                                        const QString& cle) {
    const QString chemin = cheminComplet(fichier);
    // Deleting from a missing file does nothing rather than creating the file.
    if (!QFileInfo::exists(chemin))
        return;
    modifierFichier(chemin, [&](Contenu& c) { return FichierIni::supprimerCle(c, section, cle); });
}

void TProfilPriveFichiers::supprimerSection(const QString& fichier, const QString& section) {
    const QString chemin = cheminComplet(fichier);
    if (!QFileInfo::exists(chemin))
        return;
    // Only the named section is removed, through the same locked edit.
    modifierFichier(chemin, [&](Contenu& c) { return FichierIni::supprimerSection(c, section); });
}

QStringList TProfilPriveFichiers::sections(const QString& fichier) {
    // Section names come from the cached content, so a missing file gives an empty list.
    return FichierIni::sections(m_cache->lire(cheminComplet(fichier)));
}

QStringList TProfilPriveFichiers::cles(const QString& fichier, const QString& section) {
    // Key names also come from the cached content of the file.
    return FichierIni::cles(m_cache->lire(cheminComplet(fichier)), section);
}
