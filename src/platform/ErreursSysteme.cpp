/*
 * Turns the errors of the system, and those of Qt files, processes and libraries, into short
 * French reasons. TexteErreurFichier and TexteErreurProcessus first look their error string up in
 * traductionConnue. That function tries Qt's own texts, then a few fixed English texts, then the
 * system reasons of kCodes in their English forms. When none matches, these two fall back to a
 * text chosen from the error kind. TexteErreurBibliotheque searches the loader's text for a
 * reason, a missing symbol or a file of the wrong format. Unknown texts and codes still get a
 * French answer, except in TraduireTexteSysteme, which returns them as they are.
 */
#include "platform/ErreursSysteme.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace {

struct CodeTexte {
    int code;
    const char* texte;
};

// The reasons a file, a folder, a program or a library can fail with on this system.
constexpr CodeTexte kCodes[] = {
    {ENOENT, "fichier ou dossier introuvable"},
    {EACCES, "accès refusé"},
    {EPERM, "opération non permise"},
    {EISDIR, "c'est un dossier, pas un fichier"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {ENOSPC, "plus de place sur le disque"},
    {EDQUOT, "quota de disque dépassé"},
    {EROFS, "système de fichiers en lecture seule"},
    {EEXIST, "le fichier existe déjà"},
    {EMFILE, "trop de fichiers ouverts par le programme"},
    {ENFILE, "trop de fichiers ouverts sur le système"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {ELOOP, "trop de liens symboliques dans le chemin"},
    {EIO, "erreur d'entrée-sortie"},
    {EBUSY, "périphérique ou ressource occupé"},
    {ETXTBSY, "fichier exécutable en cours d'utilisation"},
    {EFBIG, "fichier trop volumineux"},
    {EXDEV, "déplacement impossible d'un système de fichiers à un autre"},
    {ENOTEMPTY, "dossier non vide"},
    {EINVAL, "argument invalide"},
    {EAGAIN, "ressource temporairement indisponible"},
    {ENOMEM, "mémoire insuffisante"},
    {ENXIO, "périphérique ou adresse introuvable"},
    {ENODEV, "périphérique introuvable"},
    {ENOEXEC, "ce fichier n'est pas un programme exécutable"},
    {E2BIG, "liste d'arguments trop longue"},
    {ESPIPE, "positionnement impossible dans ce fichier"},
    {EPIPE, "communication interrompue (tube fermé)"},
    {EINTR, "appel système interrompu"},
    {ETIMEDOUT, "délai d'attente dépassé"},
    {ECONNREFUSED, "connexion refusée"},
    {ENOTSUP, "opération non prise en charge"},
};

// nullptr for a code absent from kCodes; TexteErreurSysteme falls back on a numbered text, and the
// other callers pass only EACCES.
const char* texteCode(int code) {
    for (const CodeTexte& c : kCodes)
        if (c.code == code)
            return c.texte;
    return nullptr;
}

QString francais(const char* texte) {
    // The tables' texts are UTF-8 literals with accents, so they are read as UTF-8.
    return QString::fromUtf8(texte);
}

// The English forms of a system reason: Qt's (a few of its own, untranslated) and the C
// library's, which the locale may have changed.
bool estTexteDe(const QString& texte, int code) {
    for (const QString& forme :
         {qt_error_string(code), QString::fromLocal8Bit(std::strerror(code))}) {
        if (forme.isEmpty())
            continue;
        // Qt adds the failing call before the reason: "execve: No such file or directory".
        if (texte == forme || texte.endsWith(QStringLiteral(": ") + forme))
            return true;
    }
    return false;
}

bool contientTexteDe(const QString& texte, int code) {
    for (const QString& forme :
         {qt_error_string(code), QString::fromLocal8Bit(std::strerror(code))})
        if (!forme.isEmpty() && texte.contains(forme))
            return true;
    return false;
}

// Qt's own texts, in English or in the translation that Qt may have loaded.
bool estTexteQt(const QString& texte, const char* contexte, const char* source) {
    // translate gives the source back when no translation is loaded, so both checks may then
    // compare the same text.
    return texte == QLatin1String(source) || texte == QCoreApplication::translate(contexte, source);
}

struct TexteQt {
    const char* contexte;
    const char* source;
    const char* texte;
};

// These are tried before the system reasons, in this order, and the first match wins.
constexpr TexteQt kTextesQt[] = {
    {"QIODevice", "file to open is a directory", "c'est un dossier, pas un fichier"},
    {"QSaveFile", "Filename refers to a directory", "c'est un dossier, pas un fichier"},
    {"QSaveFile", "Writing canceled by application", "écriture annulée"},
    {"QIODevice", "Unknown error", "erreur inconnue"},
    {"QFile", "Destination file exists", "le fichier de destination existe déjà"},
    {"QProcess", "Process crashed", "le programme s'est arrêté brutalement"},
    {"QProcess", "Process operation timed out", "le programme ne répond pas dans le délai"},
    {"QProcess", "Error reading from process", "erreur de lecture de la sortie du programme"},
    {"QProcess", "Error writing to process", "erreur d'écriture vers le programme"},
};

// The French text of a known system text, empty for an unknown one.
QString traductionConnue(const QString& texte) {
    // Surrounding spaces are ignored, and an empty text has no translation.
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return QString();
    for (const TexteQt& q : kTextesQt)
        if (estTexteQt(t, q.contexte, q.source))
            return francais(q.texte);
    // A text of this shape names a file, so it is matched by pattern: "Existing file /tmp/a is not
    // writable" gives "accès refusé".
    static const QRegularExpression nonInscriptible(
        QStringLiteral("^Existing file .* is not writable$"));
    if (nonInscriptible.match(t).hasMatch())
        return francais(texteCode(EACCES));
    if (t == QLatin1String("No file name specified"))
        return QStringLiteral("aucun nom de fichier n'est donné");
    // Last resort, the first kCodes entry whose English forms match: "open: Permission denied"
    // gives "accès refusé".
    for (const CodeTexte& c : kCodes)
        if (estTexteDe(t, c.code))
            return francais(c.texte);
    return QString();
}

QString texteGenreFichier(QFileDevice::FileError genre) {
    switch (genre) {
    case QFileDevice::NoError:
        return QString();
    case QFileDevice::ReadError:
        return QStringLiteral("erreur de lecture");
    case QFileDevice::WriteError:
        return QStringLiteral("erreur d'écriture");
    case QFileDevice::FatalError:
        return QStringLiteral("erreur grave du système de fichiers");
    case QFileDevice::ResourceError:
        return QStringLiteral("ressources du système insuffisantes");
    case QFileDevice::OpenError:
        return QStringLiteral("le fichier n'a pas pu être ouvert");
    case QFileDevice::AbortError:
        return QStringLiteral("opération annulée");
    case QFileDevice::TimeOutError:
        return QStringLiteral("délai d'attente dépassé");
    case QFileDevice::RemoveError:
        return QStringLiteral("le fichier n'a pas pu être supprimé");
    case QFileDevice::RenameError:
        return QStringLiteral("le fichier n'a pas pu être renommé");
    case QFileDevice::PositionError:
        return QStringLiteral("positionnement impossible dans le fichier");
    case QFileDevice::ResizeError:
        return QStringLiteral("le fichier n'a pas pu être redimensionné");
    case QFileDevice::PermissionsError:
        return francais(texteCode(EACCES));
    case QFileDevice::CopyError:
        return QStringLiteral("le fichier n'a pas pu être copié");
    case QFileDevice::UnspecifiedError:
        // UnspecifiedError, and any value not listed, falls through to the text below.
        break;
    }
    return QStringLiteral("erreur inconnue");
}

} // namespace

QString TexteErreurSysteme(int code) {
    // A code absent from kCodes, such as 42, gives "erreur système n° 42".
    if (const char* texte = texteCode(code))
        return francais(texte);
    return QStringLiteral("erreur système n° %1").arg(code);
}

QString TexteErreurFichier(const QFileDevice& fichier) {
    // Permission errors are reported as access refused without reading the error string.
    if (fichier.error() == QFileDevice::PermissionsError)
        return francais(texteCode(EACCES));
    const QString connue = traductionConnue(fichier.errorString());
    // When the error string is unknown, the text of the error kind is used instead; it is empty
    // for NoError.
    return connue.isEmpty() ? texteGenreFichier(fichier.error()) : connue;
}

QString TexteErreurProcessus(const QProcess& processus) {
    // The translated error string comes first, being more precise than the error kind. The kind's
    // text is used only when the string is unknown.
    const QString connue = traductionConnue(processus.errorString());
    if (!connue.isEmpty())
        return connue;
    switch (processus.error()) {
    case QProcess::FailedToStart:
        return QStringLiteral("le programme n'a pas pu être lancé");
    case QProcess::Crashed:
        return QStringLiteral("le programme s'est arrêté brutalement");
    case QProcess::Timedout:
        return QStringLiteral("le programme ne répond pas dans le délai");
    case QProcess::ReadError:
        return QStringLiteral("erreur de lecture de la sortie du programme");
    case QProcess::WriteError:
        return QStringLiteral("erreur d'écriture vers le programme");
    case QProcess::UnknownError:
        break;
    }
    return QStringLiteral("erreur inconnue");
}

QString TexteErreurBibliotheque(const QLibrary& bibliotheque) {
    // The loader's text: "Cannot load library X: (X: cannot open shared object file: No such
    // file or directory)", "... invalid ELF header", "... undefined symbol: f".
    const QString texte = bibliotheque.errorString();
    // System reasons come first: "...: No such file or directory)" gives "fichier ou dossier
    // introuvable".
    for (const CodeTexte& c : kCodes)
        if (contientTexteDe(texte, c.code))
            return francais(c.texte);
    // Captures the symbol name up to a space, comma or parenthesis: "undefined symbol: f)" gives
    // "f".
    static const QRegularExpression symbole(QStringLiteral("undefined symbol: ([^ ,)]+)"));
    const QRegularExpressionMatch m = symbole.match(texte);
    if (m.hasMatch())
        return QStringLiteral("une fonction dont elle a besoin est introuvable (%1)")
            .arg(m.captured(1));
    // Loader texts about the file's format, such as an invalid ELF header or a file too short,
    // mean a file that is not a library for this system.
    if (texte.contains(QLatin1String("ELF")) || texte.contains(QLatin1String("file too short")))
        return QStringLiteral("ce fichier n'est pas une bibliothèque utilisable sur ce poste");
    return QStringLiteral("la bibliothèque n'a pas pu être chargée");
}

QString TraduireTexteSysteme(const QString& texte) {
    const QString connue = traductionConnue(texte);
    // An unknown text is returned untouched, not even trimmed, so a caller always has something to
    // show.
    return connue.isEmpty() ? texte : connue;
}
