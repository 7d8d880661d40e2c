/*
 * Runs a helper program through QProcess and exchanges one text line per call with it. demarrer
 * and envoyer set m_enCours and start the m_delai timer; output arrives in lireSortie, which cuts
 * lines and hands them to traiterLigne, and each call ends in finir on success or echouer on
 * failure, each emitting Termine for a running call. echouer also kills the helper and keeps the
 * first reason in m_panne, which blocks every later call until demarrer runs again. attendre turns
 * the event loop until m_enCours falls.
 */
#include "platform/RelaisHote.h"

#include "platform/ErreursSysteme.h"
#include "platform/Exception.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

namespace {

IAttenteHote* gAttente = nullptr;

// Rounds up: 1500 ms gives "2", 1 ms gives "1".
QString secondes(int ms) {
    return QString::number((ms + 999) / 1000);
}

} // namespace

void TRelaisHote::DefinirAttente(IAttenteHote* attente) {
    gAttente = attente;
}

// Base64 turns each 3 bytes, rounded up, into 4 characters: tailleMaxReponse 1048576 gives 4 *
// 349526 + 1024 = 1399128 bytes per line.
TRelaisHote::TRelaisHote(Textes textes, qsizetype tailleMaxReponse, QObject* parent)
    : QObject(parent), m_textes(std::move(textes)),
      // The answer in Base64 plus the call's word and blanks.
      m_tailleMaxLigne(4 * ((tailleMaxReponse + 2) / 3) + 1024),
      m_tailleMaxReponse(tailleMaxReponse) {
    m_delai.setSingleShot(true);
    // Error output is discarded, so only standard output carries the protocol and nothing else is
    // buffered.
    m_processus.setStandardErrorFile(QProcess::nullDevice());
    connect(&m_delai, &QTimer::timeout, this,
            [this] { echouer(m_textes.delai.arg(secondes(m_delai.interval()))); });
    connect(&m_processus, &QProcess::readyReadStandardOutput, this, &TRelaisHote::lireSortie);
    connect(&m_processus, &QProcess::finished, this, &TRelaisHote::surFin);
}

TRelaisHote::~TRelaisHote() {
    // Disconnected first so that output and finished signals during the shutdown below run no
    // handlers on an object being destroyed.
    disconnect(&m_processus, nullptr, this, nullptr);
    if (m_processus.state() == QProcess::NotRunning)
        return;
    // A helper inside a call does not read its input: it is not waited for.
    if (!m_enCours) {
        // Closing the helper's input is what lets it end; it gets three seconds before being
        // killed.
        m_processus.closeWriteChannel();
        if (m_processus.waitForFinished(3000))
            return;
    }
    arreter();
}

void TRelaisHote::arreter() {
    if (m_processus.state() == QProcess::NotRunning)
        return;
    m_processus.kill();
    // Waits up to five seconds after kill so the process has ended before returning.
    m_processus.waitForFinished(5000);
}

bool TRelaisHote::actif() const {
    return m_panne.isEmpty() && m_processus.state() == QProcess::Running;
}

bool TRelaisHote::demarrer(const QString& programme, const QStringList& arguments, int delaiMs) {
    // A restart kills any earlier helper and clears the previous failure; this is the only place
    // m_panne is cleared.
    arreter();
    m_panne.clear();
    m_erreur.clear();
    m_reponse.clear();
    m_tampon.clear();
    m_examine = 0;
    // A missing program sets both panne and erreur without starting anything; no Termine is
    // emitted, as no call was running.
    if (!QFileInfo(programme).isExecutable()) {
        m_panne = m_erreur = m_textes.introuvable + programme;
        return false;
    }
    m_enCours = true;
    // m_demarrage makes traiterLigne accept "pret" and treat "erreur" as fatal while the start-up
    // answer is awaited.
    m_demarrage = true;
    m_processus.start(programme, arguments);
    // The process start and the wait for "pret" each get delaiMs, so start-up may take up to twice
    // that.
    if (!m_processus.waitForStarted(delaiMs)) {
        echouer(m_textes.lancement.arg(programme, TexteErreurProcessus(m_processus)));
    } else {
        m_delai.start(delaiMs);
        attendre();
    }
    m_demarrage = false;
    return m_panne.isEmpty();
}

bool TRelaisHote::envoyer(const QByteArray& nom, const QList<QByteArray>& arguments, int delaiMs) {
    // The process state is checked as well, since the helper may have ended before its finished
    // signal was handled.
    if (m_panne.isEmpty() && m_processus.state() != QProcess::Running)
        m_panne = m_textes.arret;
    if (!m_panne.isEmpty()) {
        m_erreur = m_panne;
        return false;
    }
    if (m_enCours) {
        m_erreur = QStringLiteral("Un appel est déjà en cours.");
        return false;
    }
    m_reponse.clear();
    m_erreur.clear();
    QByteArray demande = nom;
    for (const QByteArray& a : arguments) {
        QByteArray texte = a.toBase64();
        demande += ' ';
        demande += texte;
        // Each Base64 copy is wiped once appended to the request.
        texte.fill('\0');
    }
    demande += '\n';
    m_enCours = true;
    m_delai.start(delaiMs);
    m_processus.write(demande);
    // The request may carry a secret: no copy of it outlives the call.
    demande.fill('\0');
    return true;
}

QList<QByteArray> TRelaisHote::appeler(const QByteArray& nom, const QList<QByteArray>& arguments,
                                       int delaiMs) {
    if (!envoyer(nom, arguments, delaiMs))
        throw EPlateforme(m_erreur);
    attendre();
    if (!m_erreur.isEmpty())
        throw EPlateforme(m_erreur);
    return m_reponse;
}

void TRelaisHote::annuler() {
    // Also acts when no call runs but the helper is alive: the helper is killed and the reason
    // stays in panne.
    if (m_enCours || m_processus.state() != QProcess::NotRunning)
        echouer(m_textes.annulee);
}

void TRelaisHote::attendre() {
    IAttenteHote* const attente = gAttente;
    if (attente && m_enCours)
        attente->commencer(m_textes.attente, [this] { annuler(); });
    while (m_enCours) {
        QEventLoop::ProcessEventsFlags drapeaux = QEventLoop::WaitForMoreEvents;
        // Until a modal window covers the wait, a click must not start something else.
        if (!attente || !attente->saisieOuverte())
            drapeaux |= QEventLoop::ExcludeUserInputEvents;
        // WaitForMoreEvents blocks until something happens, so the loop does not spin; the timer,
        // the process signals and annuler end it by clearing m_enCours.
        QCoreApplication::processEvents(drapeaux);
    }
    if (attente)
        attente->terminer();
}

void TRelaisHote::lireSortie() {
    m_tampon += m_processus.readAllStandardOutput();
    while (m_enCours) {
        // m_examine lets each new chunk be searched from where the last search stopped rather than
        // from the start of the buffer.
        const qsizetype fin = m_tampon.indexOf('\n', m_examine);
        if (fin < 0) {
            m_examine = m_tampon.size();
            // A partial line longer than m_tailleMaxLigne fails the call; the message gives the
            // answer limit in Mo, e.g. 3145728 bytes as 3.
            if (m_tampon.size() > m_tailleMaxLigne)
                echouer(m_textes.tropLongue.arg(m_tailleMaxReponse / (1024 * 1024)));
            return;
        }
        const QByteArray ligne = m_tampon.left(fin);
        m_tampon.remove(0, fin + 1);
        m_examine = 0;
        traiterLigne(ligne);
    }
    // Nothing is asked: what the helper says out of turn is not kept.
    m_tampon.clear();
    m_examine = 0;
}

void TRelaisHote::traiterLigne(const QByteArray& ligne) {
    // Fields are split on single blanks; "ok" with nothing after it gives an empty result list.
    const QList<QByteArray> champs = ligne.split(' ');
    const QByteArray genre = champs.value(0);
    if (m_demarrage && genre == "pret") {
        finir();
        return;
    }
    // An "erreur" line needs exactly one field after the word; any other shape falls through to
    // incomprehensible.
    if (genre == "erreur" && champs.size() == 2) {
        const QString message = QString::fromUtf8(QByteArray::fromBase64(champs.at(1)));
        // A helper that could not load its library ends.
        if (m_demarrage) {
            echouer(message);
            return;
        }
        // After start-up an error answer ends only the call: the helper stays usable and panne is
        // left empty.
        m_erreur = message;
        finir();
        return;
    }
    if (genre == "ok" && !m_demarrage) {
        for (qsizetype i = 1; i < champs.size(); ++i) {
            m_reponse.append(QByteArray::fromBase64(champs.at(i)));
            // Each decoded result is checked alone against m_tailleMaxReponse, not their total.
            if (m_reponse.constLast().size() > m_tailleMaxReponse) {
                echouer(m_textes.tropLongue.arg(m_tailleMaxReponse / (1024 * 1024)));
                return;
            }
        }
        finir();
        return;
    }
    // Also reached by "pret" after start-up and by "ok" during it.
    echouer(m_textes.incomprehensible);
}

void TRelaisHote::surFin() {
    // Output may still be buffered when the process ends; it is read first so an answer sent just
    // before exiting still completes the call.
    if (m_enCours) {
        lireSortie();
        if (m_enCours)
            echouer(m_textes.arret);
    } else if (m_panne.isEmpty()) {
        // A helper that ends between calls makes the next call fail with the arret text.
        m_panne = m_textes.arret;
    }
}

void TRelaisHote::echouer(const QString& raison) {
    // Only the first failure is kept in panne; erreur always takes the latest reason.
    if (m_panne.isEmpty())
        m_panne = raison;
    m_erreur = raison;
    m_reponse.clear();
    const bool enCours = m_enCours;
    m_enCours = false;
    m_delai.stop();
    arreter();
    m_tampon.clear();
    m_examine = 0;
    // Termine is emitted only when a call was running, so a failure between calls emits nothing.
    if (enCours)
        Q_EMIT Termine();
}

void TRelaisHote::finir() {
    // The timer is stopped so its timeout cannot fire later and fail a call that already ended.
    m_delai.stop();
    m_enCours = false;
    Q_EMIT Termine();
}
