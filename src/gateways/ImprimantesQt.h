#pragma once

#include "platform/Imprimantes.h"

// The station's printers as Qt's print support lists them (CUPS on Linux).
class TImprimantesQt : public IImprimantes {
public:
    QStringList noms() override;
    // Makes this list the default of the printer layer, once for the run.
    static void Installer();
};
