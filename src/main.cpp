/*
 * Starts the program either as a command-line tool or as the windowed application. Each headless
 * mode is tested in turn; a mode that matches builds its own QCoreApplication, runs and returns
 * its exit code. Only when none matches are a QApplication and its display created. The order of
 * the tests decides which mode wins when several are asked for on one command line.
 */
#include "app/ArretSignaux.h"
#include "app/Lanceur.h"
#include "app/TraductionsQt.h"
#include "core/Application.h"
#include "core/CAppNames.h"
#include "patients/FusionLot.h"
#include "patients/HistoriqueLigne.h"
#include "settings/CCodeJournal.h"
#include "settings/ParametresLigne.h"
#include "ui/AttenteHote.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    ProtegerProcessus();
    // A code of zero or more means the command line was answered here, and the process ends with
    // that code. A negative code lets start-up go on.
    if (const int code = RepondreLigneCommande(argc, argv); code >= 0)
        return code;
    MessagesQt::installerFiltre(DemandeVerbeux(argc, argv));
    // The station check needs no display.
    if (DemandeDiagnostic(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("TavAdmin"));
        QStringList arguments = QCoreApplication::arguments().mid(1);
        // The launch options are read from the list before the remaining arguments are recorded,
        // as in the windowed start.
        ExtraireOptionsLancement(arguments);
        LigneCommande::definir(arguments);
        return ExecuterDiagnostic();
    }
    // The support service's daily journal-clearing code, without a display.
    for (int i = 1; i < argc; ++i) {
        // The prefix is 13 characters long, so the value passed on starts right after the equals
        // sign: -codejournal=ABC gives ABC.
        if (std::strncmp(argv[i], "-codejournal=", 13) == 0) {
            QCoreApplication app(argc, argv);
            QTextStream sortie(stdout), erreurs(stderr);
            return ImprimerCodeJournal(QString::fromLocal8Bit(argv[i] + 13), sortie, erreurs);
        }
    }
    // The practice's settings file, without a display.
    if (DemandeParametres(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("TavAdmin"));
        QStringList arguments = QCoreApplication::arguments().mid(1);
        const TDemandeParametres demande = ExtraireDemandeParametres(arguments);
        QTextStream sortie(stdout), erreurs(stderr);
        return ExecuterParametres(demande, sortie, erreurs, [] {
            return LireMotDePasseTerminal(QStringLiteral("Mot de passe du superviseur : "));
        });
    }
    // The batch merge of patient records, without a display.
    if (DemandeFusionLot(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("TavAdmin"));
        QStringList arguments = QCoreApplication::arguments().mid(1);
        const TDemandeFusionLot demande = ExtraireDemandeFusion(arguments);
        QTextStream sortie(stdout), erreurs(stderr);
        // As the window does: the pair in progress is rolled back, nothing more is tried.
        TArretSignaux arret([](int signal) {
            Application::definirCodeSortie(128 + signal);
            Application::demanderArret();
        });
        // The last callback lets the merge call Reaffirmer on the signal guard, which lives until
        // main returns.
        return ExecuterFusionLot(
            demande, sortie, erreurs,
            [] { return LireMotDePasseTerminal(QStringLiteral("Mot de passe du superviseur : ")); },
            [&arret] { arret.Reaffirmer(); });
    }
    // The history of the changes, without a display.
    if (DemandeHistorique(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("TavAdmin"));
        QStringList arguments = QCoreApplication::arguments().mid(1);
        const TDemandeHistorique demande = ExtraireDemandeHistorique(arguments);
        // History goes out as raw bytes through a QFile opened on stdout, while errors use a text
        // stream.
        QFile sortie;
        sortie.open(stdout, QIODevice::WriteOnly);
        QTextStream erreurs(stderr);
        return ExecuterHistorique(demande, sortie, erreurs, [] {
            return LireMotDePasseTerminal(QStringLiteral("Mot de passe du superviseur : "));
        });
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavAdmin"));
    InstallerTraductionsQt();
    DefinirTitreApplication(QStringLiteral("TavAdmin"));
    // The wait window is registered before the program runs and lives for the whole of main.
    TAttenteHoteFenetre attenteHote;
    TRelaisHote::DefinirAttente(&attenteHote);
    QStringList arguments = QApplication::arguments().mid(1);
    // Only sansSurveillance is used from the launch options. The remaining arguments are recorded
    // by LigneCommande.
    const OptionsLancement options = ExtraireOptionsLancement(arguments);
    LigneCommande::definir(arguments);
    return ExecuterProgramme(options.sansSurveillance);
}
