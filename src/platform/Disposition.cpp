#include "platform/Disposition.h"

#include "platform/Plateforme.h"

#include <QDir>
#include <QFileInfo>

// The install folders relative to the executables' one, given by the build from the
// installation's layout.
#ifndef TAVADMIN_RELATIF_OUTILS
#define TAVADMIN_RELATIF_OUTILS "../lib/tavadmin"
#endif
#ifndef TAVADMIN_RELATIF_DONNEES
#define TAVADMIN_RELATIF_DONNEES "../share/tavadmin"
#endif

namespace {
QString relatif(const QString& dossier, const char* chemin) {
    return QDir::cleanPath(QDir::fromNativeSeparators(dossier) + QLatin1Char('/') +
                           QLatin1String(chemin));
}
} // namespace

Disposition DispositionDe(const QString& dossierProgramme) {
    Disposition d;
    d.programme = dossierProgramme;
    const QString donnees = relatif(dossierProgramme, TAVADMIN_RELATIF_DONNEES);
    // A relative folder would be read from the current one, which anybody may choose.
    d.installee = QDir::isAbsolutePath(QDir::fromNativeSeparators(dossierProgramme)) &&
                  QFileInfo(donnees).isDir();
    if (d.installee) {
        d.outils = relatif(dossierProgramme, TAVADMIN_RELATIF_OUTILS);
        d.donnees = donnees;
    } else {
        d.outils = dossierProgramme;
        d.donnees = dossierProgramme;
    }
    return d;
}

Disposition DispositionCourante() {
    return DispositionDe(Plateforme::shell().dossierApplication());
}
