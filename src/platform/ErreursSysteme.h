#pragma once

#include <QString>

class QFileDevice;
class QLibrary;
class QProcess;

// System errors said in French. The C library and Qt give them in English ("No such file or
// directory"), and a user of the program reads only French: every system reason that reaches a
// message goes through one of these. Each text is a lower-case phrase without a final stop, to
// follow "Détails : " or a colon.

// The reason behind an errno value.
QString TexteErreurSysteme(int code);
// The last error of a file (QFile, QSaveFile): its system reason when Qt's text carries one,
// otherwise the kind of failure (opening, reading, writing...).
QString TexteErreurFichier(const QFileDevice& fichier);
// Why a program could not be started or did not run to its end.
QString TexteErreurProcessus(const QProcess& processus);
// Why a shared library could not be loaded.
QString TexteErreurBibliotheque(const QLibrary& bibliotheque);
// A system text of Qt or of the C library in French; the text unchanged when it is not one
// that the table knows.
QString TraduireTexteSysteme(const QString& texte);
