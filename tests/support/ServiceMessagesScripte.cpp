/*
 * Stands in for the message service during tests: it installs itself as the current service on
 * construction and puts the previous one back on destruction. Each request is first appended to
 * its record list, then answered from the matching queue. vider clears the records and the
 * default-answer count but leaves queued answers in place.
 */
#include "support/ServiceMessagesScripte.h"

#include "core/Application.h"

#include <QtGlobal>

TServiceMessagesScripte::TServiceMessagesScripte() : m_precedent(&ServiceMessages()) {
    DefinirServiceMessages(this);
}

TServiceMessagesScripte::~TServiceMessagesScripte() {
    // The unattended service is the default one: going back to it means installing nothing.
    if (dynamic_cast<TServiceMessagesSansSurveillance*>(m_precedent))
        DefinirServiceMessages(nullptr);
    else
        DefinirServiceMessages(m_precedent);
}

QStringList TServiceMessagesScripte::textes() const {
    QStringList t;
    for (const DemandeMessage& m : messages)
        t.append(m.texte);
    return t;
}

void TServiceMessagesScripte::vider() {
    m_reponsesParDefaut = 0;
    messages.clear();
    erreurs.clear();
    invites.clear();
    demandesChoix.clear();
    demandesMotDePasse.clear();
    essaisMotDePasse.clear();
}

// m_reponsesParDefaut counts every default answer since construction or the last vider, not only
// consecutive ones; once it passes 200, the test program is stopped.
int TServiceMessagesScripte::message(const DemandeMessage& demande) {
    messages.append(demande);
    if (!reponses.isEmpty())
        return reponses.dequeue();
    // A question answered by default again and again is a retry loop the test did not script:
    // end the test program instead of hanging until the suite's time-out.
    if (++m_reponsesParDefaut > kReponsesParDefautMax)
        qFatal("Plus de %d messages sans réponse préparée ; dernier : %s", kReponsesParDefautMax,
               qPrintable(demande.texte));
    return demande.resultatDefaut();
}

void TServiceMessagesScripte::erreur(const DemandeErreur& demande) {
    erreurs.append(demande);
    // As the error window's "&Fermer" does.
    if (demande.critique)
        Application::demanderArret();
}

int TServiceMessagesScripte::saisirTexte(const DemandeSaisie& demande, QString& texte) {
    invites.append(demande);
    // With nothing queued, the prompt reads as cancelled (result 2) with empty text.
    if (saisies.isEmpty()) {
        texte.clear();
        return 2;
    }
    const Saisie s = saisies.dequeue();
    texte = s.texte;
    return s.resultat;
}

int TServiceMessagesScripte::choisir(const DemandeChoix& demande, int& index) {
    demandesChoix.append(demande);
    if (choix.isEmpty()) {
        index = -1;
        return 2;
    }
    const Choix c = choix.dequeue();
    index = c.index;
    return c.resultat;
}

int TServiceMessagesScripte::motDePasse(const DemandeMotDePasse& demande, QString& texte) {
    demandesMotDePasse.append(demande);
    // There is one counter per dialog, raised for each OK press whether or not the check accepts
    // the entry.
    essaisMotDePasse.append(0);
    texte.clear();
    while (!motsDePasse.isEmpty()) {
        const MotDePasse m = motsDePasse.dequeue();
        // Any press other than OK ends the dialog at once with that result, and the text stays
        // empty.
        if (m.resultat != 1)
            return m.resultat;
        ++essaisMotDePasse.last();
        if (!demande.controle || demande.controle(m.texte, m.confirmation)) {
            texte = m.texte;
            return 1;
        }
    }
    return 2;
}
