#include "platform/OutilsTiers.h"

#include "platform/Disposition.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString gDossierInstalle;
} // namespace

QStringList OutilsTiers::Dossiers() {
    const Disposition d = DispositionCourante();
    // Installed, the program's own folder is the system's bin folder: only the installation's
    // folder for these files is searched.
    if (d.installee)
        return {d.outils};
    return {QDir::fromNativeSeparators(d.programme),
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
    return trouve.isEmpty() ? QDir::cleanPath(Dossiers().constFirst() + QLatin1Char('/') + nom)
                            : trouve;
}

void OutilsTiers::DefinirDossierInstalle(const QString& dossier) {
    gDossierInstalle = dossier;
}
