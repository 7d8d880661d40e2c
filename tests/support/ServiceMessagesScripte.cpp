#include "support/ServiceMessagesScripte.h"

#include "core/Application.h"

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
    messages.clear();
    erreurs.clear();
    invites.clear();
    demandesChoix.clear();
}

int TServiceMessagesScripte::message(const DemandeMessage& demande) {
    messages.append(demande);
    return reponses.isEmpty() ? demande.resultatDefaut() : reponses.dequeue();
}

void TServiceMessagesScripte::erreur(const DemandeErreur& demande) {
    erreurs.append(demande);
    // As the error window's "&Fermer" does.
    if (demande.critique)
        Application::demanderArret();
}

int TServiceMessagesScripte::saisirTexte(const DemandeSaisie& demande, QString& texte) {
    invites.append(demande);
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
