#pragma once

#include "platform/Exception.h"

#include <QStringList>
#include <QtGlobal>

// The command line as the program received it, without the program's own name.
namespace LigneCommande {
QStringList arguments();
void definir(const QStringList& arguments);
// The whole command line, lower-cased, arguments separated by blanks.
QString texteMinuscule();
} // namespace LigneCommande

// Work stopped between two of its steps because the run is ending; its unit rolls back.
class EOperationAnnulee : public EErreur {
public:
    EOperationAnnulee() : EErreur(QStringLiteral("Opération annulée")) {}
    QString nomClasse() const override { return QStringLiteral("EOperationAnnulee"); }
};

// Ending the run: an ordinary termination that lets the message loop end and the shutdown run.
namespace Application {
void demanderArret();
// A signal's handler marks the run as ending, and nothing more (a lock-free store, safe in a
// handler): the message loop does not turn while long work runs, so that work reads the mark
// itself between its steps. The signal's number gives the exit code.
void signalerArret(int signal = 0) noexcept;
// True once demanderArret or signalerArret was called.
bool arretDemande();
// Long work calls this before each step: raises EOperationAnnulee once the run is ending.
void verifierArret();
// The exit code of a run whose message loop ended normally: 0 unless something made the run fail
// (an unattended run that refused a retry), or 128 + the signal that stopped it. The first
// non-zero code is kept.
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
