/*
 * Drives a card reading through the reader object. A command is started, Attente(true) is raised,
 * and the reader's Rapport signal brings back the result. That result becomes Lue, a PIN prompt
 * followed by a control command, or a shown error with Echec. Each report lowers the waiting state
 * first, so the PIN path lowers it and then raises it again for the control command.
 */
#include "users/LectureCPS.h"

#include "core/Messages.h"
#include "ui/CodePorteur.h"
#include "users/api_lec.h"

#include <QWidget>

TLectureCPS::TLectureCPS(TApiLec& lecteur, QWidget* proprietaire)
    : QObject(proprietaire), m_lecteur(lecteur), m_proprietaire(proprietaire) {
    // Each Rapport of the reader comes to SurRapport, whichever command it answers.
    connect(&m_lecteur, &TApiLec::Rapport, this, &TLectureCPS::SurRapport);
}

bool TLectureCPS::Lire() {
    // The reading opens the session itself: a library that hangs there leaves the page free.
    return Commander(TApiLec::CmdLecture);
}

bool TLectureCPS::Commander(const QString& commande) {
    if (!m_lecteur.Lancer(commande)) {
        Signaler(m_lecteur.Erreur());
        return false;
    }
    Q_EMIT Attente(true);
    return true;
}

void TLectureCPS::SurRapport() {
    Q_EMIT Attente(false);
    if (m_lecteur.Reussi()) {
        Q_EMIT Lue(m_lecteur.Porteur() + QLatin1Char('-') + m_lecteur.NumeroCarte());
        return;
    }
    // A reading refused because the PIN is not yet entered asks for it, then runs the control
    // command; a cancelled prompt ends quietly, without Echec.
    if (m_lecteur.DerniereCommande() == TApiLec::CmdLecture &&
        m_lecteur.Statut() == TApiLec::StatutPinInactif) {
        if (DemanderCodePorteur(m_lecteur, m_proprietaire))
            Commander(TApiLec::CmdControle);
        return;
    }
    // A report with no last command shows nothing and emits nothing.
    if (!m_lecteur.DerniereCommande().isEmpty())
        Signaler(m_lecteur.Erreur());
}

void TLectureCPS::Signaler(const QString& erreur) {
    MessageApp(m_proprietaire, erreur, QStringLiteral("erreur"), MsgFlag::Ok | MsgFlag::Erreur);
    Q_EMIT Echec(erreur);
}
