#include "app/Lanceur.h"
#include "core/Application.h"
#include "core/CAppNames.h"

#include <QApplication>

int main(int argc, char** argv) {
    MessagesQt::installerFiltre(DemandeVerbeux(argc, argv));
    // The station check needs no display.
    if (DemandeDiagnostic(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("TavAdmin"));
        QStringList arguments = QCoreApplication::arguments().mid(1);
        ExtraireOptionsLancement(arguments);
        LigneCommande::definir(arguments);
        return ExecuterDiagnostic();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TavAdmin"));
    DefinirTitreApplication(QStringLiteral("TavAdmin"));
    QStringList arguments = QApplication::arguments().mid(1);
    const OptionsLancement options = ExtraireOptionsLancement(arguments);
    LigneCommande::definir(arguments);
    return ExecuterProgramme(options.sansSurveillance);
}
