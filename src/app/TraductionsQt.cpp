/*
 * Installs Qt's own French qtbase translation on the running application, from Qt's translations
 * folder or a given one. Returns false when there is no application or no loadable file.
 */
#include "app/TraductionsQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallerTraductionsQt() {
    return InstallerTraductionsQt(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool InstallerTraductionsQt(const QString& dossier) {
    auto* application = QCoreApplication::instance();
    if (!application)
        return false;
    // French whatever the session's locale: every other text of the program is French.
    auto* traducteur = new QTranslator(application);
    if (!traducteur->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                          QStringLiteral("_"), dossier)) {
        // Never installed, so it is deleted now rather than left to the application that owns it.
        delete traducteur;
        return false;
    }
    QCoreApplication::installTranslator(traducteur);
    return true;
}
