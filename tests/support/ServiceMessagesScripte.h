#pragma once

#include "core/Messages.h"

#include <QList>
#include <QQueue>
#include <QString>

// The message service of tests: records every message, error, prompt and choice with its exact
// text, and answers from queues. A message with no queued answer gets its default button; a
// prompt or a choice with no queued answer is cancelled. Installs itself on construction and
// restores the previous service on destruction.
class TServiceMessagesScripte : public IServiceMessages {
public:
    struct Saisie {
        int resultat;
        QString texte;
    };
    struct Choix {
        int resultat;
        int index;
    };

    TServiceMessagesScripte();
    ~TServiceMessagesScripte() override;

    // Queued answers, taken in order.
    QQueue<int> reponses;
    QQueue<Saisie> saisies;
    QQueue<Choix> choix;

    // What was shown.
    QList<DemandeMessage> messages;
    QList<DemandeErreur> erreurs;
    QList<DemandeSaisie> invites;
    QList<DemandeChoix> demandesChoix;

    // Texts of the messages, in order.
    QStringList textes() const;
    void vider();

    int message(const DemandeMessage& demande) override;
    void erreur(const DemandeErreur& demande) override;
    int saisirTexte(const DemandeSaisie& demande, QString& texte) override;
    int choisir(const DemandeChoix& demande, int& index) override;

private:
    IServiceMessages* m_precedent;
};
