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
    // One press of a password dialog's button: 1 OK with the entries, 2 Cancel.
    struct MotDePasse {
        int resultat;
        QString texte;
        QString confirmation; // second entry of the new-password dialog
    };

    TServiceMessagesScripte();
    ~TServiceMessagesScripte() override;

    // Queued answers, taken in order.
    QQueue<int> reponses;
    QQueue<Saisie> saisies;
    QQueue<Choix> choix;
    // Presses of the password dialogs, in order. While the request's check refuses an entry the
    // dialog stays open and takes the next press; with none left it is cancelled.
    QQueue<MotDePasse> motsDePasse;

    // What was shown.
    QList<DemandeMessage> messages;
    QList<DemandeErreur> erreurs;
    QList<DemandeSaisie> invites;
    QList<DemandeChoix> demandesChoix;
    // The password dialogs shown (never what was typed) and the OK presses each one took.
    QList<DemandeMotDePasse> demandesMotDePasse;
    QList<int> essaisMotDePasse;

    // Texts of the messages, in order.
    QStringList textes() const;
    void vider();

    int message(const DemandeMessage& demande) override;
    void erreur(const DemandeErreur& demande) override;
    int saisirTexte(const DemandeSaisie& demande, QString& texte) override;
    int choisir(const DemandeChoix& demande, int& index) override;
    int motDePasse(const DemandeMotDePasse& demande, QString& texte) override;

private:
    static constexpr int kReponsesParDefautMax = 200;
    IServiceMessages* m_precedent;
    int m_reponsesParDefaut = 0;
};
