/*
 * Creates and checks folders that only the running user may use, and replaces files by filling a
 * new neighbour with an unpredictable name and renaming it over the target. The folder checks use
 * lstat, so a symbolic link is judged as a link and never through its target. Both public writers
 * go through remplacer, which creates the neighbour with O_EXCL and O_NOFOLLOW, fills it through a
 * callback, syncs it, closes it and renames it, and reports the step that failed so the caller can
 * word its message. FichierACote's destructor closes and removes the neighbour on every early
 * return or exception, so a failure leaves the target as it was.
 */
#include "platform/FichiersPrives.h"

#include "platform/ErreursSysteme.h"
#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <functional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString raisonSysteme(int code) {
    return TexteErreurSysteme(code);
}

// Marked noreturn so that callers can chain their checks as plain ifs; each refusal raises
// EPlateforme with the folder and the reason.
[[noreturn]] void refuser(const QString& chemin, const QString& raison) {
    throw EPlateforme(QStringLiteral("Le dossier %1 ne peut pas servir de dossier privé : %2.")
                          .arg(chemin, raison));
}

} // namespace

// The mask 077 covers every group and other bit, so mode 0750 gives 050 and the answer is false; a
// link to a private folder fails S_ISDIR under lstat.
bool FichiersPrives::EstDossierPrive(const QString& chemin) {
    struct stat s {};
    const QByteArray local = QFile::encodeName(chemin);
    return ::lstat(local.constData(), &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid() &&
           (s.st_mode & 077) == 0;
}

void FichiersPrives::CreerDossierPrive(const QString& chemin) {
    const QByteArray local = QFile::encodeName(chemin);
    if (::mkdir(local.constData(), 0700) == 0)
        return;
    // errno is saved at once because lstat and the message helpers may overwrite it.
    const int erreur = errno;
    // Any failure other than an existing entry, such as a missing parent folder, is refused with
    // the system's reason.
    if (erreur != EEXIST)
        refuser(chemin, raisonSysteme(erreur));
    struct stat s {};
    if (::lstat(local.constData(), &s) != 0)
        refuser(chemin, raisonSysteme(errno));
    if (S_ISLNK(s.st_mode))
        refuser(chemin, QStringLiteral("c'est un lien symbolique"));
    if (!S_ISDIR(s.st_mode))
        refuser(chemin, QStringLiteral("ce n'est pas un dossier"));
    if (s.st_uid != ::geteuid())
        refuser(chemin, QStringLiteral("il appartient à un autre utilisateur"));
    // Reached only for a real folder owned by the running user: 0755 is narrowed to 0700, while
    // 0700 is left untouched and chmod is not called.
    if ((s.st_mode & 077) != 0 && ::chmod(local.constData(), 0700) != 0)
        refuser(chemin, raisonSysteme(errno));
}

namespace {

// Which step of remplacer failed, so each caller can choose its own message; Aucune means the file
// was replaced.
enum class Etape { Aucune, Creation, Ecriture, Remplacement };

// Loops because write may take fewer bytes than asked: 100000 bytes taken 65536 at a time leaves
// 34464 for the next call. EINTR is retried, and a result of zero counts as a failure so the loop
// cannot spin forever.
bool ecrireTout(int fd, const char* donnees, qint64 taille) {
    while (taille > 0) {
        const ssize_t n = ::write(fd, donnees, size_t(taille));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        donnees += n;
        taille -= n;
    }
    return true;
}

// A new file beside `cible` with a name nobody could foresee, created exclusively and never
// through a link; removed unless it was renamed.
struct FichierACote {
    // -1 means there is nothing left to close.
    int fd = -1;
    // Empty means there is nothing to unlink: the name is cleared when creation failed, since that
    // name was never made by this call, and after a successful rename, since the file is then the
    // target.
    QByteArray nom;
    ~FichierACote() {
        if (fd >= 0)
            ::close(fd);
        if (!nom.isEmpty())
            ::unlink(nom.constData());
    }
};

// Fills a new file beside `cible` through `remplir` (false with errno set on a write error),
// then renames it over `cible`. `mode` is given to the new file before the umask; with
// `modeExistant`, a regular file at cible passes its own permissions on.
Etape remplacer(const QString& cible, mode_t mode, bool modeExistant,
                const std::function<bool(int fd)>& remplir, QString& raison) {
    const QFileInfo info(cible);
    const QByteArray vers = QFile::encodeName(cible);
    FichierACote copie;
    // Names look like "dir/.name.<base-36 random>~". Only EEXIST is retried, for essai 0 to 10
    // (eleven attempts in all); any other error returns Creation at once.
    for (int essai = 0; copie.fd < 0; ++essai) {
        copie.nom = QFile::encodeName(
            info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
            QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral("~"));
        // O_EXCL refuses a name already taken and O_NOFOLLOW refuses a link at that name; the mode
        // given is still narrowed by the umask.
        copie.fd = ::open(copie.nom.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (copie.fd < 0 && (errno != EEXIST || essai >= 10)) {
            raison = raisonSysteme(errno);
            copie.nom.clear();
            return Etape::Creation;
        }
    }
    struct stat existant {};
    // With modeExistant, only a regular file at cible passes its permission bits on; fchmod is not
    // narrowed by the umask, so a 0644 target gives a 0644 replacement.
    if (modeExistant && ::lstat(vers.constData(), &existant) == 0 && S_ISREG(existant.st_mode))
        ::fchmod(copie.fd, existant.st_mode & 07777);
    // fsync comes before the rename so the data is on disk before the name points at it. If
    // remplir fails, fsync is skipped and errno still holds the write error.
    if (!remplir(copie.fd) || ::fsync(copie.fd) != 0) {
        raison = raisonSysteme(errno);
        return Etape::Ecriture;
    }
    // fd is set to -1 before testing the result, so the destructor never closes it a second time.
    const int fin = ::close(copie.fd);
    copie.fd = -1;
    if (fin != 0) {
        raison = raisonSysteme(errno);
        return Etape::Ecriture;
    }
    // rename() replaces the name itself: a link standing there is not followed.
    if (::rename(copie.nom.constData(), vers.constData()) != 0) {
        raison = raisonSysteme(errno);
        return Etape::Remplacement;
    }
    // The neighbour now is cible: clearing the name keeps the destructor from unlinking it.
    copie.nom.clear();
    return Etape::Aucune;
}

} // namespace

// The source is opened before anything is created, so a missing source leaves cible untouched. The
// copy gets 0600 before the umask, whatever the target had, and is read in blocks of 64 KiB.
void FichiersPrives::CopierParRemplacement(const QString& source, const QString& cible) {
    QFile entree(source);
    if (!entree.open(QIODevice::ReadOnly))
        throw EPlateforme(QStringLiteral("Impossible d'ouvrir le fichier \"%1\".\r\nDétails : %2")
                              .arg(source, TexteErreurFichier(entree)));
    QString raison;
    const Etape echec = remplacer(
        cible, 0600, false,
        [&](int fd) {
            while (!entree.atEnd()) {
                const QByteArray bloc = entree.read(1 << 16);
                // An empty block with an error raises from inside the callback; the exception
                // passes through remplacer, whose FichierACote removes the half-written neighbour.
                if (bloc.isEmpty() && entree.error() != QFileDevice::NoError)
                    throw EPlateforme(
                        QStringLiteral("Erreur de lecture du fichier \"%1\".\r\nDétails : %2")
                            .arg(source, TexteErreurFichier(entree)));
                if (!ecrireTout(fd, bloc.constData(), bloc.size()))
                    return false;
            }
            return true;
        },
        raison);
    switch (echec) {
    case Etape::Aucune:
        return;
    case Etape::Creation:
        throw EPlateforme(QStringLiteral("Impossible de créer le fichier \"%1\".\r\nDétails : %2")
                              .arg(cible, raison));
    case Etape::Ecriture:
        throw EPlateforme(
            QStringLiteral("Erreur d'écriture dans le fichier \"%1\".\r\nDétails : %2")
                .arg(cible, raison));
    case Etape::Remplacement:
        throw EPlateforme(
            QStringLiteral("Impossible de remplacer le fichier \"%1\".\r\nDétails : %2")
                .arg(cible, raison));
    }
}

// 0666 narrowed by the umask is what any new file gets; true only when every step succeeded.
bool FichiersPrives::EcrireParRemplacement(const QString& cible, const QByteArray& contenu,
                                           QString& raison) {
    return remplacer(
               cible, 0666, true,
               [&](int fd) { return ecrireTout(fd, contenu.constData(), contenu.size()); },
               raison) == Etape::Aucune;
}
