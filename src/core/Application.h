#pragma once

#include <QStringList>

// The command line as the program received it, without the program's own name.
namespace LigneCommande {
QStringList arguments();
void definir(const QStringList& arguments);
// The whole command line, lower-cased, arguments separated by blanks.
QString texteMinuscule();
} // namespace LigneCommande

// Ending the run: an ordinary termination that lets the message loop end and the shutdown run.
namespace Application {
void demanderArret();
bool arretDemande();
// Tests and the diagnostic start each scenario from a running program.
void reinitialiserArret();
} // namespace Application
