/*
 * Keeps the process-wide run state behind the Application, LigneCommande and MessagesQt functions:
 * the stored command line, the stop request, the exit code and the previous Qt message handler. A
 * stop asked from code sets a plain flag and queues an exit of the message loop. A stop from a
 * signal handler only stores into lock-free atomics. arretDemande reads both, so long work that
 * polls verifierArret stops either way. The exit code keeps the first non-zero value set, and
 * otherwise derives from the stopping signal.
 */
#include "core/Application.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cstdio>

namespace {
// Function-local statics are built on first use, so these values exist before any other static
// initializer can need them.
QStringList& args() {
    static QStringList a;
    return a;
}
bool& arret() {
    static bool a = false;
    return a;
}
// Written from a signal handler, so it is touched only through atomic stores and loads, never a
// plain bool.
std::atomic<bool> gSignale{false};
// The signal that asked for the stop, for the exit code of work that ends before the message
// loop turns again.
std::atomic<int> gNumeroSignal{0};
// The signal-side stores depend on this: the build fails on a platform where the atomic would need
// a lock, which a signal handler cannot take.
static_assert(std::atomic<bool>::is_always_lock_free);
int& code() {
    static int c = 0;
    return c;
}
bool gVerbeux = false;
// Messages that pass the filter go on to this handler, or straight to stderr when none was
// installed before.
QtMessageHandler gGestionnairePrecedent = nullptr;

void filtrer(QtMsgType type, const QMessageLogContext& contexte, const QString& texte) {
    if (!MessagesQt::affiche(type, gVerbeux))
        return;
    if (gGestionnairePrecedent)
        gGestionnairePrecedent(type, contexte, texte);
    else
        std::fputs((texte + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
}
} // namespace

QStringList LigneCommande::arguments() {
    return args();
}
void LigneCommande::definir(const QStringList& arguments) {
    args() = arguments;
}
QString LigneCommande::texteMinuscule() {
    return args().join(QLatin1Char(' ')).toLower();
}

void Application::demanderArret() {
    arret() = true;
    // The exit is queued rather than called, so it happens when the loop turns again. Without an
    // application object, only the flag is set.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
void Application::signalerArret(int signal) noexcept {
    // Zero (the default) or a negative number keeps any signal already recorded, so a later call
    // without a number does not erase the exit code it gives.
    if (signal > 0)
        gNumeroSignal.store(signal, std::memory_order_relaxed);
    gSignale.store(true, std::memory_order_relaxed);
}
bool Application::arretDemande() {
    return arret() || gSignale.load(std::memory_order_relaxed);
}
void Application::verifierArret() {
    if (arretDemande())
        throw EOperationAnnulee();
}
void Application::reinitialiserArret() {
    arret() = false;
    gSignale.store(false, std::memory_order_relaxed);
    gNumeroSignal.store(0, std::memory_order_relaxed);
    code() = 0;
}
void Application::definirCodeSortie(int c) {
    // Only the first non-zero code sticks: after definirCodeSortie(2) then (3), codeSortie returns
    // 2.
    if (code() == 0)
        code() = c;
}
int Application::codeSortie() {
    const int signal = gNumeroSignal.load(std::memory_order_relaxed);
    // Example: a stop by signal number 2 with no code set gives 130. A code set through
    // definirCodeSortie wins over any signal.
    if (code() == 0 && signal > 0)
        return 128 + signal;
    return code();
}

bool MessagesQt::affiche(QtMsgType type, bool verbeux) {
    return verbeux || type == QtCriticalMsg || type == QtFatalMsg;
}

void MessagesQt::installerFiltre(bool verbeux) {
    gVerbeux = verbeux;
    QtMessageHandler precedent = qInstallMessageHandler(filtrer);
    // A second install would get filtrer itself back. Keeping the earlier handler then stops
    // filtrer from calling itself for every message.
    if (precedent != filtrer)
        gGestionnairePrecedent = precedent;
}
