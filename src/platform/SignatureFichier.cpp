/*
 * Builds a file's signature from one stat call and keeps signatures per path while read groups are
 * open. Groups nest by a counter; the memo serves repeated asks only while at least one group is
 * open and is emptied when the outermost group closes.
 */
#include "platform/SignatureFichier.h"

#include <QFile>

#include <ctime>
#include <sys/stat.h>

namespace {
// Two seconds in nanoseconds, the coarsest file time step allowed for.
constexpr qint64 kFinesseHorodatage = 2'000'000'000;

qint64 nanosecondes(const timespec& t) {
    return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
} // namespace

TSignatureFichier TSignatureFichier::De(const QString& chemin) {
    TSignatureFichier s;
    struct stat etat {};
    if (chemin.isEmpty() || ::stat(QFile::encodeName(chemin).constData(), &etat) != 0)
        return s;
    s.existe = true;
    s.dossier = S_ISDIR(etat.st_mode);
    s.inode = static_cast<qint64>(etat.st_ino);
    s.taille = static_cast<qint64>(etat.st_size);
    s.modification = nanosecondes(etat.st_mtim);
    s.changement = nanosecondes(etat.st_ctim);
    return s;
}

qint64 TSignatureFichier::Maintenant() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanosecondes(t);
}

bool TSignatureFichier::Stable(qint64 lecture) const {
    // Example: a file modified at t and read at t + 2.5 s is stable; read at t + 1 s, it is not.
    return modification + kFinesseHorodatage < lecture;
}

void TSignaturesGroupees::fermer() {
    // Only the closing of the outermost group clears the memo.
    if (--m_groupes == 0)
        m_memo.clear();
}

TSignatureFichier TSignaturesGroupees::actuelle(const QString& chemin) {
    if (m_groupes > 0) {
        const auto it = m_memo.constFind(chemin);
        if (it != m_memo.constEnd())
            return *it;
    }
    return relire(chemin);
}

TSignatureFichier TSignaturesGroupees::relire(const QString& chemin) {
    const TSignatureFichier s = TSignatureFichier::De(chemin);
    if (m_groupes > 0)
        m_memo.insert(chemin, s);
    return s;
}
