/*
 * Implements the shell interface on Linux from Qt, the proc file system, the mount table and the
 * freedesktop tools. Network paths are translated by reading the mount table on each call, taking
 * the deepest mount that holds the path and rewriting the path of an SMB-type mount as a backslash
 * UNC path. The associated program of an extension is found by typing the extension through the
 * MIME database, asking xdg-mime for the default desktop file id, locating that desktop file and
 * taking the program of its Exec line. The object keeps only the mount table's path and a private
 * temporary folder, created on first need and owned by the object. Programs and documents are
 * started detached through QProcess.
 */
#include "platform/ShellLinux.h"

#include "platform/Exception.h"
#include "platform/FichiersPrives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <unistd.h>

namespace {

// One line of the mount table: the mounted source, the mount point and the file system type. The
// source and the mount point are unescaped; the type is kept as written.
struct Montage {
    QString source;
    QString dossier;
    QString type;
};

// The mount table writes blanks and backslashes as octal escapes ("\040").
QString sansEchappements(const QString& champ) {
    // Works on the UTF-8 bytes, so escaped bytes of a multibyte character join up again before
    // decoding. For example, "a\040b" has three digits after the backslash at index 1, gives the
    // byte 32 (a blank), and i jumps to the 'b': the result is "a b".
    QByteArray r;
    const QByteArray o = champ.toUtf8();
    for (qsizetype i = 0; i < o.size(); ++i) {
        if (o.at(i) == '\\' && i + 3 < o.size()) {
            const QByteArray chiffres = o.mid(i + 1, 3);
            const bool octal = std::all_of(chiffres.begin(), chiffres.end(),
                                           [](char c) { return c >= '0' && c <= '7'; });
            // Three octal digits reach 511, so values from 256 up are kept as literal text.
            if (octal && chiffres.toInt(nullptr, 8) < 256) {
                r.append(char(chiffres.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        r.append(o.at(i));
    }
    return QString::fromUtf8(r);
}

QList<Montage> lireMontages(const QString& fichier) {
    QList<Montage> montages;
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly))
        return montages;
    // Splitting on blanks is enough because blanks inside a field are escaped. An unreadable file
    // gives an empty list, so cheminUNC then returns the path unchanged.
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& ligne : lignes) {
        const QStringList champs = ligne.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Empty lines and lines with fewer than three fields are skipped.
        if (champs.size() >= 3)
            montages.append(
                {sansEchappements(champs.at(0)), sansEchappements(champs.at(1)), champs.at(2)});
    }
    return montages;
}

// The root holds every path; any other folder needs equality or a following slash, so "/mnt/a"
// does not hold "/mnt/ab".
bool dans(const QString& chemin, const QString& dossier) {
    if (dossier == QLatin1String("/"))
        return true;
    return chemin == dossier || chemin.startsWith(dossier + QLatin1Char('/'));
}

// The mount that holds the path: the deepest one, the latest when two share a folder.
const Montage* montageDe(const QList<Montage>& montages, const QString& chemin) {
    // The ">=" lets a later entry of equal length replace an earlier one. Example: for "/mnt/p/x"
    // with mounts "/" then "/mnt/p", "/" is taken first (length 1), then "/mnt/p" (length 6)
    // replaces it.
    const Montage* retenu = nullptr;
    for (const Montage& m : montages)
        if (dans(chemin, m.dossier) && (!retenu || m.dossier.size() >= retenu->dossier.size()))
            retenu = &m;
    return retenu;
}

// Only SMB-family types with a "//host/share" source become UNC paths.
bool estPartageReseau(const Montage& m) {
    return (m.type == QLatin1String("cifs") || m.type == QLatin1String("smb3") ||
            m.type == QLatin1String("smbfs")) &&
           m.source.startsWith(QLatin1String("//"));
}

// Standard output of a short command; empty when it fails.
QString sortieDe(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments, QIODevice::ReadOnly);
    // Waits at most 5 s for the start and 10 s for the end, killing the process on timeout. A
    // crash, a nonzero exit or a timeout all give an empty answer, so callers treat failure like
    // no answer.
    if (!p.waitForStarted(5000))
        return QString();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A desktop file id may stand for a file in a sub-folder ("kde4-kate.desktop").
QString trouverBureau(const QString& id) {
    QString chemin = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    // When the id is not found as is, each hyphen in turn from the left is tried as a folder
    // separator, one per try, until a file is found. A hyphen at position 0 is never used.
    for (qsizetype i = id.indexOf(QLatin1Char('-')); chemin.isEmpty() && i > 0;
         i = id.indexOf(QLatin1Char('-'), i + 1))
        chemin = QStandardPaths::locate(QStandardPaths::ApplicationsLocation,
                                        id.left(i) + QLatin1Char('/') + id.mid(i + 1));
    return chemin;
}

QString ligneExec(const QString& fichierBureau) {
    QFile f(fichierBureau);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Exec is taken only inside the [Desktop Entry] group; any other group header clears the flag,
    // so the Exec lines of other groups are ignored. The raw value after "Exec=" is returned.
    bool entree = false;
    for (const QString& brute : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString ligne = brute.trimmed();
        if (ligne.startsWith(QLatin1Char('[')))
            entree = ligne == QLatin1String("[Desktop Entry]");
        else if (entree && ligne.startsWith(QLatin1String("Exec=")))
            return ligne.mid(5);
    }
    return QString();
}

} // namespace

TShellLinux::TShellLinux(QString fichierMontages) : m_fichierMontages(std::move(fichierMontages)) {}

TShellLinux::~TShellLinux() = default;

QString TShellLinux::dossierApplication() {
    // The folder of the executable itself, never the current one: vendor libraries and tools
    // are looked for there.
    const QString dossier =
        QCoreApplication::instance()
            ? QCoreApplication::applicationDirPath()
            : QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return QDir::toNativeSeparators(dossier);
}

QString TShellLinux::dossierTemporaire() {
    // An unset variable cleans to an empty string, which is not absolute, so it falls back to the
    // unique folder.
    QString dossier = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!QDir::isAbsolutePath(dossier) || !FichiersPrives::EstDossierPrive(dossier)) {
        // Created once and reused, so every later call returns the same folder. When creation
        // failed, isValid stays false and each call returns an empty string.
        if (!m_dossierUnique)
            m_dossierUnique = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                              QStringLiteral("/tavadmin-XXXXXX"));
        if (!m_dossierUnique->isValid())
            return QString();
        dossier = QDir::cleanPath(m_dossierUnique->path());
    }
    // Trailing slashes are removed, but "/" itself is kept.
    while (dossier.size() > 1 && dossier.endsWith(QLatin1Char('/')))
        dossier.chop(1);
    return QDir::toNativeSeparators(dossier);
}

QString TShellLinux::nomOrdinateur() {
    // Keeps only the first label of the host name, cut to 15 characters: "poste-accueil-01.local"
    // gives "poste-accueil-0".
    return QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(15);
}

QString TShellLinux::cheminUNC(const QString& chemin) {
    // Relative paths and paths of three characters or fewer are returned as given.
    if (chemin.size() <= 3 || !chemin.startsWith(QLatin1Char('/')))
        return chemin;
    const QString propre = QDir::cleanPath(chemin);
    const QList<Montage> montages = lireMontages(m_fichierMontages);
    const Montage* m = montageDe(montages, propre);
    // Returns the path as given, not the cleaned one.
    if (!m || !estPartageReseau(*m))
        return chemin;
    // Example: source "//srv/docs/", mount "/mnt/docs", path "/mnt/docs/a/b.txt": the share
    // becomes "srv/docs" and the rest "/a/b.txt", so the result is \\srv\docs\a\b.txt.
    QString partage = m->source.mid(2);
    while (partage.endsWith(QLatin1Char('/')))
        partage.chop(1);
    // A share mounted at the root keeps the whole path as the rest.
    const QString reste = m->dossier == QLatin1String("/") ? propre : propre.mid(m->dossier.size());
    QString unc = QStringLiteral("\\\\") + partage + reste;
    return unc.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool TShellLinux::versionExecutable(int& majeur, int& mineur, int& revision, int& build) {
#if defined(TAVADMIN_VERSION_MAJOR) && defined(TAVADMIN_VERSION_MINOR) &&                          \
    defined(TAVADMIN_VERSION_PATCH) && defined(TAVADMIN_VERSION_TWEAK)
    // The numbers come from build-time macros; without them the outputs are left untouched and the
    // answer is false.
    majeur = TAVADMIN_VERSION_MAJOR;
    mineur = TAVADMIN_VERSION_MINOR;
    revision = TAVADMIN_VERSION_PATCH;
    build = TAVADMIN_VERSION_TWEAK;
    return true;
#else
    Q_UNUSED(majeur);
    Q_UNUSED(mineur);
    Q_UNUSED(revision);
    Q_UNUSED(build);
    return false;
#endif
}

int TShellLinux::versionWindows() {
    return 0;
}

// The desktop's default application of the extension's MIME type, from the MIME database by
// name (an empty probe file would be typed "empty" by content sniffing).
QString TShellLinux::executableAssocie(const QString& extension) {
    // One leading dot is dropped. Names holding a separator or a zero character are refused, so
    // the probe name stays a bare file name.
    QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    if (ext.isEmpty() || ext.contains(QLatin1Char('/')) || ext.contains(QLatin1Char('\\')) ||
        ext.contains(QChar(0)))
        return QString();
    // The probe name is matched by its extension only; no file is created. The default type marks
    // an unknown extension.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("~testfe~.") + ext,
                                                           QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return QString();
    // Only the first line of the xdg-mime answer is used.
    const QString id = sortieDe(QStringLiteral("xdg-mime"),
                                {QStringLiteral("query"), QStringLiteral("default"), type.name()})
                           .section(QLatin1Char('\n'), 0, 0)
                           .trimmed();
    if (id.isEmpty())
        return QString();
    // An unknown desktop file gives an empty path, then an empty Exec value and an empty command,
    // so the answer is empty.
    const QStringList commande = QProcess::splitCommand(ligneExec(trouverBureau(id)));
    if (commande.isEmpty())
        return QString();
    const QString complet = QStandardPaths::findExecutable(commande.first());
    // The full path when the program is found on the search path, otherwise the name as written in
    // the Exec line.
    return complet.isEmpty() ? commande.first() : complet;
}

void TShellLinux::lancerEnAdministrateur(const QString& fichier, const QString& parametres) {
    QProcess p;
    // The program name may come enclosed in double quotes, as the Windows shell takes it.
    const bool entreGuillemets = fichier.size() >= 2 && fichier.startsWith(QLatin1Char('"')) &&
                                 fichier.endsWith(QLatin1Char('"'));
    p.setProgram(entreGuillemets ? fichier.mid(1, fichier.size() - 2) : fichier);
    // The parameters are split with shell-like quoting into separate arguments.
    p.setArguments(QProcess::splitCommand(parametres));
    // An empty name raises as well, without any start being tried.
    if (fichier.isEmpty() || !p.startDetached())
        throw EPlateforme(
            QStringLiteral("Impossible de lancer %1 : le programme est introuvable ou "
                           "ne peut pas être exécuté.")
                .arg(fichier));
}

bool TShellLinux::ouvrir(const QString& document) {
    if (document.isEmpty())
        return false;
    // xdg-open chooses the program; true means only that xdg-open started.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {document});
}

bool TShellLinux::lancer(const QString& programme, const QStringList& arguments) {
    if (programme.isEmpty())
        return false;
    return QProcess::startDetached(programme, arguments);
}

bool TShellLinux::supprimerFichier(const QString& chemin) {
    // unlink removes the directory entry, so a link goes and its target stays; it fails on
    // folders, and any failure gives false.
    return ::unlink(QFile::encodeName(chemin).constData()) == 0;
}
