/*
 * Hands a login to a relaunched instance through single-use files in a private folder. Argument
 * calls Creer, which makes a random hex identifier and writes the header, user code and expiry
 * into a new 0600 file of that name. The child gets the identifier from LireArgument and passes it
 * to Consommer, which reads the file, deletes it and then checks code and expiry; Abandonner
 * deletes a token no child will use. Every access goes through Dossier, which refuses a folder
 * that is not a real directory of this user, and each creation first purges expired files.
 */
#include "users/CJetonRelance.h"

#include "platform/Plateforme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QLatin1String kPrefixeArgument("-jeton=");
const QLatin1String kEntete("TAVADMIN-JETON 1");
// 32 hex characters, made in Creer from 4 random 32-bit words, that is 16 bytes.
constexpr int kLongueurIdentifiant = 32;
// A token file larger than this many bytes is not read at all.
constexpr qint64 kTailleMax = 256;

qint64 maintenantMs() {
    // Expiry lines are written and checked with this same clock, in milliseconds since the epoch.
    return Plateforme::horloge().maintenant().toMSecsSinceEpoch();
}

// The folder is ours, a real folder (not a link), and nobody else may enter it.
bool dossierSur(const QByteArray& chemin) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder fails S_ISDIR here, as does a
    // folder owned by another user.
    if (::lstat(chemin.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Group or other permission bits are removed by chmod to 0700; a folder whose rights cannot be
    // narrowed is refused.
    if ((st.st_mode & 077) != 0 && ::chmod(chemin.constData(), 0700) != 0)
        return false;
    return true;
}

QString dossierBase() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The runtime folder is used only when the variable is set and the folder exists; otherwise
    // the configuration location is used.
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime + QStringLiteral("/tavadmin");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tavadmin/jetons");
}

QString cheminJeton(const QString& dossier, const QString& jeton) {
    return dossier + QLatin1Char('/') + jeton;
}

bool ecrireTout(int fd, const QByteArray& octets) {
    qint64 ecrit = 0;
    while (ecrit < octets.size()) {
        // write may store fewer bytes than asked, so the loop resumes at the offset reached; a
        // failed or zero-byte write returns false.
        const ssize_t n = ::write(fd, octets.constData() + ecrit, size_t(octets.size() - ecrit));
        if (n <= 0)
            return false;
        ecrit += n;
    }
    return true;
}

// Reads a token file that belongs to this user and is private to him; empty otherwise.
QByteArray lireJeton(const QByteArray& chemin) {
    // O_NOFOLLOW makes open fail on a symbolic link, and the checks below use fstat on the opened
    // descriptor, so they apply to the very file that is read.
    const int fd = ::open(chemin.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray contenu;
    struct stat st {};
    // Example: a file of mode 0644, or one owned by another user, is returned empty, and analyser
    // then rejects it.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0 && st.st_size <= kTailleMax) {
        contenu.resize(kTailleMax);
        const ssize_t n = ::read(fd, contenu.data(), size_t(kTailleMax));
        // A failed read, which returns -1, also leaves the content empty.
        contenu.resize(n > 0 ? int(n) : 0);
    }
    ::close(fd);
    return contenu;
}

struct ContenuJeton {
    int code = 0;
    qint64 expiration = 0;
    bool valide = false;
};

ContenuJeton analyser(const QByteArray& contenu) {
    ContenuJeton j;
    const QList<QByteArray> lignes = contenu.split('\n');
    // Example of accepted content: the header line, "code=12", "expire=120000" and a final
    // newline; split gives four parts, of which only the first three are used.
    if (lignes.size() < 3 || lignes[0] != QByteArray(kEntete.data()))
        return j;
    bool okCode = false, okExp = false;
    // mid(5) and mid(7) skip "code=" and "expire="; a missing prefix leaves its ok flag false, so
    // the token is invalid.
    if (lignes[1].startsWith("code="))
        j.code = lignes[1].mid(5).toInt(&okCode);
    if (lignes[2].startsWith("expire="))
        j.expiration = lignes[2].mid(7).toLongLong(&okExp);
    j.valide = okCode && okExp;
    return j;
}
} // namespace

QString TCJetonRelance::Dossier() {
    const QString dossier = dossierBase();
    // The parent path is made first so that mkdir can create the last level with mode 0700;
    // mkdir's result is not checked, since it also fails on an existing folder, and dossierSur
    // decides.
    QDir().mkpath(QFileInfo(dossier).path());
    const QByteArray chemin = QFile::encodeName(dossier);
    ::mkdir(chemin.constData(), 0700);
    return dossierSur(chemin) ? dossier : QString();
}

bool TCJetonRelance::identifiantValide(const QString& jeton) {
    // Only 32 lowercase hex characters pass, so an identifier has no separator or dot and always
    // names a file directly inside the folder.
    if (jeton.size() != kLongueurIdentifiant)
        return false;
    for (QChar c : jeton)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    return true;
}

QString TCJetonRelance::Creer(int codeUtilisateur) {
    const QString dossier = Dossier();
    if (dossier.isEmpty() || codeUtilisateur <= 0)
        return {};
    // Expired tokens are removed before a new one is added, so unused tokens do not pile up.
    purgerExpires(dossier);
    quint32 alea[kLongueurIdentifiant / 8];
    QRandomGenerator::system()->fillRange(alea);
    // The 16 random bytes become 32 hex characters, the length identifiantValide expects.
    const QString jeton =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(alea), sizeof alea).toHex());
    const QByteArray chemin = QFile::encodeName(cheminJeton(dossier, jeton));
    // O_EXCL fails when a file of that name exists, so an existing token is never overwritten.
    const int fd =
        ::open(chemin.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    // The expiry is now plus DureeSecondes × 1000, that is 120000 ms ahead.
    const QByteArray contenu =
        QByteArray(kEntete.data()) + "\ncode=" + QByteArray::number(codeUtilisateur) +
        "\nexpire=" + QByteArray::number(maintenantMs() + DureeSecondes * 1000LL) + '\n';
    const bool ok = ecrireTout(fd, contenu);
    ::close(fd);
    // A partly written file is removed so that no truncated token is left behind.
    if (!ok) {
        ::unlink(chemin.constData());
        return {};
    }
    return jeton;
}

bool TCJetonRelance::Consommer(const QString& jeton, int codeUtilisateur) {
    if (!identifiantValide(jeton))
        return false;
    const QString dossier = Dossier();
    if (dossier.isEmpty())
        return false;
    const QByteArray chemin = QFile::encodeName(cheminJeton(dossier, jeton));
    // The content is read before the deletion below; a file that lireJeton refuses reads as empty
    // and fails analyser, but it is still deleted.
    const QByteArray contenu = lireJeton(chemin);
    // Used up by this attempt, whatever its outcome; a token that cannot be removed is refused,
    // since it could serve again.
    if (!Plateforme::shell().supprimerFichier(cheminJeton(dossier, jeton)))
        return false;
    const ContenuJeton j = analyser(contenu);
    // All of these must hold: well-formed content, a positive code equal to the expected one, and
    // an expiry not yet passed (equal still counts).
    return j.valide && codeUtilisateur > 0 && j.code == codeUtilisateur &&
           maintenantMs() <= j.expiration;
}

void TCJetonRelance::purgerExpires(const QString& dossier) {
    const QStringList noms = QDir(dossier).entryList(QDir::Files | QDir::Hidden);
    const qint64 maintenant = maintenantMs();
    for (const QString& nom : noms) {
        // Files whose names are not token identifiers are left alone.
        if (!identifiantValide(nom))
            continue;
        const QByteArray chemin = QFile::encodeName(cheminJeton(dossier, nom));
        const ContenuJeton j = analyser(lireJeton(chemin));
        // Only well-formed expired tokens are deleted; unreadable or malformed files stay.
        if (j.valide && j.expiration < maintenant)
            ::unlink(chemin.constData());
    }
}

void TCJetonRelance::Abandonner(const QString& argument) {
    // The argument goes through the same parsing as the child's command line, so the prefix is
    // accepted in any case.
    const QString jeton = LireArgument({argument});
    if (!identifiantValide(jeton))
        return;
    const QString dossier = Dossier();
    if (!dossier.isEmpty())
        Plateforme::shell().supprimerFichier(cheminJeton(dossier, jeton));
}

QString TCJetonRelance::Argument(int codeUtilisateur) {
    const QString jeton = Creer(codeUtilisateur);
    // Example: identifier "0a1b…" gives "-jeton=0a1b…"; without a token there is no argument at
    // all.
    return jeton.isEmpty() ? QString() : kPrefixeArgument + jeton;
}

QString TCJetonRelance::LireArgument(const QStringList& arguments) {
    // Later occurrences replace earlier ones, and the identifier is trimmed and lowercased:
    // "-JETON= AB12…" gives "ab12…".
    QString jeton;
    for (const QString& argument : arguments)
        if (argument.startsWith(kPrefixeArgument, Qt::CaseInsensitive))
            jeton = argument.mid(kPrefixeArgument.size()).trimmed().toLower();
    return jeton;
}
