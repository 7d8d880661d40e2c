#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

// Shows that the program waits for a helper program and lets the user stop it. The widgets
// floor gives one (a progress dialog); without one a wait only refuses the user's input.
class IAttenteHote {
public:
    virtual ~IAttenteHote() = default;
    // A wait starts; `annuler` stops the helper and ends the wait.
    virtual void commencer(const QString& libelle, std::function<void()> annuler) = 0;
    // The user may act now (the waiting window is up and keeps other windows from input).
    virtual bool saisieOuverte() const = 0;
    virtual void terminer() = 0;
};

// The program's side of a helper program that runs a vendor library (tavdmp-hote): the library
// may hang or crash there without taking the program with it.
//
// Protocol on the helper's standard input and output, one line each way per call: the name of
// the call, then its arguments in Base64, separated by single blanks. Answers: "ok" followed by
// the results in Base64, or "erreur <Base64 French message>". At start-up the helper answers
// "pret" once the library is loaded, or "erreur ..." and ends. Secrets (the card PIN, the proxy
// password) travel in requests only, never on the command line.
//
// A call that outlasts its time, an answer beyond the size allowed, a helper that dies or an
// answer not understood stop the helper: every later call fails with the reason (`panne`).
class TRelaisHote : public QObject {
    Q_OBJECT
public:
    // The French texts of one kind of helper.
    struct Textes {
        QString introuvable;      // followed by the program's path
        QString lancement;        // %1 program, %2 system reason
        QString arret;            // the helper died
        QString delai;            // %1 seconds
        QString incomprehensible; // an answer not understood
        QString tropLongue;       // %1 size in Mo
        QString annulee;          // the user stopped the wait
        QString attente;          // what the waiting window says
    };

    TRelaisHote(Textes textes, qsizetype tailleMaxReponse, QObject* parent = nullptr);
    // Closes the helper's input and lets it end; kills it when it does not, or when a call runs.
    ~TRelaisHote() override;

    // Starts the helper and waits (see `appeler`) for its "pret"; false with `panne`.
    bool demarrer(const QString& programme, const QStringList& arguments, int delaiMs);
    // Sends one call; `Termine` tells when its answer came (`reponse`) or it failed (`erreur`).
    // False (with `erreur`) when the helper is stopped or a call is still running.
    bool envoyer(const QByteArray& nom, const QList<QByteArray>& arguments, int delaiMs);
    // Sends one call and waits for it without freezing the windows: events are served, user
    // input only once the waiting window (IAttenteHote) is up. Raises EPlateforme with a French
    // message when the call fails.
    QList<QByteArray> appeler(const QByteArray& nom, const QList<QByteArray>& arguments,
                              int delaiMs);
    // Stops the helper and the running call.
    void annuler();

    bool actif() const;
    bool enCours() const { return m_enCours; }
    const QString& panne() const { return m_panne; }
    // The outcome of the last call: its results, or why it failed.
    const QList<QByteArray>& reponse() const { return m_reponse; }
    const QString& erreur() const { return m_erreur; }

    // The waiting window of synchronous calls (nullptr: none). Not owned.
    static void DefinirAttente(IAttenteHote* attente);

Q_SIGNALS:
    void Termine();

private:
    void lireSortie();
    void surFin();
    void traiterLigne(const QByteArray& ligne);
    void echouer(const QString& raison);
    void finir();
    void attendre();
    void arreter();

    Textes m_textes;
    qsizetype m_tailleMaxLigne;
    qsizetype m_tailleMaxReponse;
    QProcess m_processus;
    QTimer m_delai;
    QByteArray m_tampon;
    qsizetype m_examine = 0; // bytes of m_tampon already searched for the end of line
    bool m_enCours = false;
    bool m_demarrage = false;
    QList<QByteArray> m_reponse;
    QString m_erreur;
    QString m_panne;
};
