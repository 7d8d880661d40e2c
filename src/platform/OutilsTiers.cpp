#include "platform/OutilsTiers.h"

#include "platform/Plateforme.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString gDossierInstalle;

QString dossierProgramme() {
    return QDir::fromNativeSeparators(Plateforme::shell().dossierApplication());
}
} // namespace

QStringList OutilsTiers::Dossiers() {
    return {dossierProgramme(),
            gDossierInstalle.isEmpty() ? QString::fromLatin1(kDossierInstalle) : gDossierInstalle};
}

QString OutilsTiers::Trouver(const QString& nom) {
    for (const QString& dossier : Dossiers()) {
        // A relative folder would be read from the current one.
        if (!QDir::isAbsolutePath(dossier))
            continue;
        const QString chemin = QDir::cleanPath(dossier + QLatin1Char('/') + nom);
        if (QFileInfo(chemin).isFile())
            return chemin;
    }
    return QString();
}

QString OutilsTiers::Chemin(const QString& nom) {
    const QString trouve = Trouver(nom);
    return trouve.isEmpty() ? QDir::cleanPath(dossierProgramme() + QLatin1Char('/') + nom) : trouve;
}

void OutilsTiers::DefinirDossierInstalle(const QString& dossier) {
    gDossierInstalle = dossier;
}
