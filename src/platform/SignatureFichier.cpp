#include "platform/SignatureFichier.h"

#include <QFile>
#include <QHash>

#include <ctime>
#include <sys/stat.h>

namespace {
constexpr qint64 kFinesseHorodatage = 2'000'000'000;

qint64 nanosecondes(const timespec& t) {
    return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The open groups of reads, and the signatures taken inside them.
thread_local int tGroupes = 0;
thread_local QHash<QString, TSignatureFichier> tSignaturesDuGroupe;

TSignatureFichier lireSignature(const QString& chemin) {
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
} // namespace

TSignatureFichier TSignatureFichier::De(const QString& chemin) {
    const TSignatureFichier s = lireSignature(chemin);
    if (tGroupes > 0)
        tSignaturesDuGroupe.insert(chemin, s);
    return s;
}

TSignatureFichier TSignatureFichier::Actuelle(const QString& chemin) {
    if (tGroupes > 0) {
        const auto it = tSignaturesDuGroupe.constFind(chemin);
        if (it != tSignaturesDuGroupe.constEnd())
            return *it;
    }
    return De(chemin);
}

qint64 TSignatureFichier::Maintenant() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return nanosecondes(t);
}

bool TSignatureFichier::Stable(qint64 lecture) const {
    return modification + kFinesseHorodatage < lecture;
}

TLectureGroupee::TLectureGroupee() {
    ++tGroupes;
}

TLectureGroupee::~TLectureGroupee() {
    if (--tGroupes == 0)
        tSignaturesDuGroupe.clear();
}
