/*
 * Command-line entry of the set-up tool: reads the options, answers a help or version request, and
 * otherwise returns the exit code of ExecuterSetup.
 */
#include "setup/OptionsSetup.h"
#include "setup/Setup.h"

#include "core/Erreur.h"
#include "core/StrMan.h"
#include "platform/Processus.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    // The set-up holds the database's administrator password: no core file of it.
    Processus::InterdireVidagesMemoire();
    QCoreApplication app(argc, argv);
    QTextStream sortie(stdout);
    QTextStream erreurs(stderr);
    TOptionsSetup options;
    try {
        options = LireOptions(app.arguments().mid(1));
    } catch (const EOptionInconnue& e) {
        erreurs << e.message() << Qt::endl << Qt::endl << TexteAide() << Qt::flush;
        return 2;
    } catch (const EErreur& e) {
        erreurs << e.message() << Qt::endl << "Utilisez --aide pour l'aide." << Qt::endl;
        return 1;
    }
    // Help is checked first, so when both are asked only the help prints.
    if (options.aide) {
        sortie << TexteAide();
        return 0;
    }
    if (options.version) {
        sortie << "tavadmin-setup " << VersionFichier() << Qt::endl;
        return 0;
    }
    return ExecuterSetup(options, sortie, erreurs);
}
