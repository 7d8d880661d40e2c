/*
 * Answers the printer list from the installed double, else from the default given, else from a
 * built-in object that reports no printers.
 */
#include "platform/Imprimantes.h"

namespace {
class TAucuneImprimante : public IImprimantes {
public:
    QStringList noms() override { return {}; }
};

IImprimantes* gInstallee = nullptr;
IImprimantes* gParDefaut = nullptr;
} // namespace

IImprimantes& Plateforme::imprimantes() {
    static TAucuneImprimante aucune;
    if (gInstallee)
        return *gInstallee;
    return gParDefaut ? *gParDefaut : aucune;
}

void Plateforme::definirImprimantes(IImprimantes* i) {
    gInstallee = i;
}

void Plateforme::definirImprimantesParDefaut(IImprimantes* i) {
    gParDefaut = i;
}
