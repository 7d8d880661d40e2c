/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call made from the message loop: the handler raises the
 * stop flag and writes the signal's number as one byte to a non-blocking pipe, a socket notifier
 * wakes lire on the read end, and lire passes the number to the callback at most once.
 */
#include "app/ArretSignaux.h"

#include "core/Application.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The write end of the pipe, for the handler (one guard at a time).
volatile sig_atomic_t gEcriture = -1;

void gestionnaire(int signal) {
    // errno is saved and restored because the write inside the handler may change it under the
    // interrupted code.
    const int sauve = errno;
    // Long work running on the message loop's thread sees this before its next step.
    Application::signalerArret(signal);
    const unsigned char octet = static_cast<unsigned char>(signal);
    if (gEcriture >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(gEcriture, &octet, 1);
    }
    errno = sauve;
}

bool estLeNotre(int signal) {
    struct sigaction actuel {};
    if (::sigaction(signal, nullptr, &actuel) != 0)
        return false;
    return !(actuel.sa_flags & SA_SIGINFO) && actuel.sa_handler == gestionnaire;
}

void installer(int signal) {
    struct sigaction action {};
    action.sa_handler = gestionnaire;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}
} // namespace

QList<int> TArretSignaux::Signaux() {
    return {SIGTERM, SIGINT, SIGHUP};
}

TArretSignaux::TArretSignaux(std::function<void(int)> arreter, QObject* parent)
    : QObject(parent), m_arreter(std::move(arreter)) {
    // If the pipe cannot be made, no handler is installed, and Reaffirmer does nothing because
    // m_tube[1] stays -1.
    if (::pipe2(m_tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    gEcriture = m_tube[1];
    m_notificateur = new QSocketNotifier(m_tube[0], QSocketNotifier::Read, this);
    connect(m_notificateur, &QSocketNotifier::activated, this, [this] { lire(); });
    Reaffirmer();
    m_verification.setInterval(500);
    connect(&m_verification, &QTimer::timeout, this, [this] { Reaffirmer(); });
    m_verification.start();
}

TArretSignaux::~TArretSignaux() {
    m_verification.stop();
    // Only handlers still ours are reset to the default, so one installed by someone else since is
    // left in place.
    for (int s : Signaux())
        if (estLeNotre(s))
            ::signal(s, SIG_DFL);
    gEcriture = -1;
    delete m_notificateur;
    for (int fd : m_tube)
        if (fd >= 0)
            ::close(fd);
}

void TArretSignaux::Reaffirmer() {
    if (m_tube[1] < 0)
        return;
    for (int s : Signaux())
        if (!estLeNotre(s))
            installer(s);
}

void TArretSignaux::lire() {
    unsigned char octet = 0;
    int signal = 0;
    // Drains every pending byte, so several signals give one call with the last number read; the
    // non-blocking read ends the loop once the pipe is empty.
    while (::read(m_tube[0], &octet, 1) == 1)
        signal = octet;
    // m_recu makes every signal after the first one ignored.
    if (signal == 0 || m_recu)
        return;
    m_recu = true;
    if (m_arreter)
        m_arreter(signal);
}
