/*
 * Lists printer names through Qt's print support; Installer registers one function-local static
 * instance as the platform default, so every call hands over the same lasting pointer.
 */
#include "gateways/ImprimantesQt.h"

#include <QPrinterInfo>

QStringList TImprimantesQt::noms() {
    return QPrinterInfo::availablePrinterNames();
}

void TImprimantesQt::Installer() {
    static TImprimantesQt systeme;
    Plateforme::definirImprimantesParDefaut(&systeme);
}
