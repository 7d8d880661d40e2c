#pragma once

#include <QString>

// Where the program's own files are. Run from its build folder, everything sits beside the
// executable. Installed, they are where a Debian system keeps them: the executables in
// <prefix>/bin; the helper program and the vendor libraries and programs in
// <prefix>/lib/tavadmin, a folder only root can write once installed in /usr; the help, the
// terminology lists and the login picture in <prefix>/share/tavadmin.
struct Disposition {
    bool installee = false;
    QString programme; // the executable's folder
    QString outils;    // the helper program, the vendor libraries and programs
    QString donnees;   // the help ("aide"), the terminology lists, the login picture ("data")
};

// The layout of a program whose executable lies in that folder: an installed one when the data
// folder of an installation stands beside it, else a build folder (every field is then the
// folder itself, as given).
Disposition DispositionDe(const QString& dossierProgramme);
// The layout of the running program, from the shell's application folder.
Disposition DispositionCourante();
