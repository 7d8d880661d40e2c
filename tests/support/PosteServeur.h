#pragma once

#include "setup/Station.h"
#include "support/BasesTest.h"

#include <QProcessEnvironment>
#include <QTemporaryDir>

// For the tests that run the program itself on a server database of BasesTest: writes, under
// dossier, a station that connects to that database, and gives the environment that points the
// program at it, with the supervisor's password in its variable.
inline QProcessEnvironment EnvironnementPosteServeur(const TBaseTest& b,
                                                     const QTemporaryDir& dossier,
                                                     const QString& motDePasseSuperviseur) {
    const QString prefixe =
        b.firebird() ? QStringLiteral("TAVADMIN_TEST_FB_") : QStringLiteral("TAVADMIN_TEST_MYSQL_");
    const auto env = [&prefixe](const char* nom) {
        return qEnvironmentVariable(qPrintable(prefixe + QLatin1String(nom)));
    };
    TCible cible;
    cible.genre = b.firebird() ? TCible::Genre::FirebirdServeur : TCible::Genre::MySQL;
    cible.hote = env("HOST");
    cible.port = env("PORT").toInt();
    cible.base = b.nomBase();
    cible.utilisateur = env("USER");
    cible.motDePasse = env("PASSWORD");
    const Station::TEmplacements lieux{dossier.filePath(QStringLiteral("station")),
                                       dossier.filePath(QStringLiteral("partage"))};
    {
        Station::TPoste poste(lieux);
        poste.Preparer(cible, false, QString());
        poste.Installer();
    }
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TAVADMIN_REGISTRY_USER"), lieux.fichierUtilisateur());
    e.insert(QStringLiteral("TAVADMIN_REGISTRY_LOCAL"), lieux.fichierLocal());
    e.insert(QStringLiteral("TAVADMIN_WINDOWS_DIR"), lieux.dossierWindows());
    e.insert(QStringLiteral("TAVADMIN_MOT_DE_PASSE_SUPERVISEUR"), motDePasseSuperviseur);
    return e;
}
