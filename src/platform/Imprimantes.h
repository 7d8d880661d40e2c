#pragma once

#include <QStringList>

// The printers installed on the station, by name, in the order the system gives them.
class IImprimantes {
public:
    virtual ~IImprimantes() = default;
    virtual QStringList noms() = 0;
};

// The printer layer stands apart from the other platform layers: the system's list comes from the
// print support of the user interface, which the core library does not link. The user interface
// gives its own as the default; a test installs its double over it.
namespace Plateforme {
// The installed double, else the default given, else a station without printers.
IImprimantes& imprimantes();
void definirImprimantes(IImprimantes* i);
void definirImprimantesParDefaut(IImprimantes* i);
} // namespace Plateforme
