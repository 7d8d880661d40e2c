#include "platform/FichiersPrives.h"

#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString raisonSysteme(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

[[noreturn]] void refuser(const QString& chemin, const QString& raison) {
    throw EPlateforme(QStringLiteral("Le dossier %1 ne peut pas servir de dossier privé : %2.")
                          .arg(chemin, raison));
}

} // namespace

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
    const int erreur = errno;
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
    if ((s.st_mode & 077) != 0 && ::chmod(local.constData(), 0700) != 0)
        refuser(chemin, raisonSysteme(errno));
}

void FichiersPrives::CopierParRemplacement(const QString& source, const QString& cible) {
    QFile entree(source);
    if (!entree.open(QIODevice::ReadOnly))
        throw EPlateforme(QStringLiteral("Impossible d'ouvrir le fichier \"%1\".\r\nDétails : %2")
                              .arg(source, entree.errorString()));
    // A new file with a name nobody could foresee, created exclusively.
    QTemporaryFile copie(QFileInfo(cible).absolutePath() + QStringLiteral("/.copie-XXXXXX"));
    if (!copie.open())
        throw EPlateforme(QStringLiteral("Impossible de créer le fichier \"%1\".\r\nDétails : %2")
                              .arg(cible, copie.errorString()));
    while (!entree.atEnd()) {
        const QByteArray bloc = entree.read(1 << 16);
        if (bloc.isEmpty() && entree.error() != QFileDevice::NoError)
            throw EPlateforme(QStringLiteral("Erreur de lecture du fichier \"%1\".\r\nDétails : %2")
                                  .arg(source, entree.errorString()));
        if (copie.write(bloc) != bloc.size())
            throw EPlateforme(
                QStringLiteral("Erreur d'écriture dans le fichier \"%1\".\r\nDétails : %2")
                    .arg(cible, copie.errorString()));
    }
    if (!copie.flush() || ::fsync(copie.handle()) != 0)
        throw EPlateforme(
            QStringLiteral("Erreur d'écriture dans le fichier \"%1\".\r\nDétails : %2")
                .arg(cible, copie.errorString()));
    // rename() replaces the name itself: a link standing there is not followed.
    const QByteArray de = QFile::encodeName(copie.fileName());
    const QByteArray vers = QFile::encodeName(cible);
    if (::rename(de.constData(), vers.constData()) != 0)
        throw EPlateforme(
            QStringLiteral("Impossible de remplacer le fichier \"%1\".\r\nDétails : %2")
                .arg(cible, raisonSysteme(errno)));
    copie.setAutoRemove(false);
}
