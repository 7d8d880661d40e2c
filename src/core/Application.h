#pragma once

#include <QStringList>
#include <QtGlobal>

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
// The exit code of a run whose message loop ended normally: 0 unless something made the run fail
// (an unattended run that refused a retry). The first non-zero code is kept.
void definirCodeSortie(int code);
int codeSortie();
// Tests and the diagnostic start each scenario from a running program.
void reinitialiserArret();
} // namespace Application

// Qt's own diagnostics (platform plugin notes such as "This plugin does not support
// propagateSizeHints()" or "XDG_RUNTIME_DIR not set") mean nothing to a user: a normal run keeps
// only Qt's critical and fatal messages; a verbose run (-v, -vv) keeps everything. The program
// itself never reports through qDebug/qWarning.
namespace MessagesQt {
bool affiche(QtMsgType type, bool verbeux);
void installerFiltre(bool verbeux);
} // namespace MessagesQt
