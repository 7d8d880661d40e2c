#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TRelaisHote;

// The health-professional card (CPS) reader. The vendor library (program folder or installed
// folder, see OutilsTiers, by its absolute path) runs in the program's host
// (tavdmp-hote --lecteur), which keeps the reader session: a library that crashes or outlasts the
// time allowed is stopped with a French message, and the next command starts it again. The
// outcome of a command is reported on this object's thread.
class TApiLec : public QObject {
    Q_OBJECT
public:
#ifdef Q_OS_WIN
    static inline const QString NomLibrairie = QStringLiteral("api_lec.dll");
#else
    static inline const QString NomLibrairie = QStringLiteral("libapi_lec.so");
#endif
    static inline const QString CmdLecture = QStringLiteral("readCPS");
    static inline const QString CmdControle = QStringLiteral("pinCPS");
    static constexpr int StatutSessionOuverte = 21;
    static constexpr int StatutPinInactif = 41;
    static constexpr int StatutSansReponse = 13;

    explicit TApiLec(QObject* parent = nullptr);
    ~TApiLec() override;

    static inline const QString ProduitSalvio = QStringLiteral("Salvio");

    bool Initialiser(const QString& produit, const QString& dossier);
    // What the user page does when it opens: the library of the program's own folder, or of
    // the installed one.
    bool InitialiserProgramme();
    bool EstChargee() const {
        return !m_chemin.isEmpty();
    }
    bool EstPrete() const {
        return m_sessionOuverte;
    }
    // The reader can be offered to the user (the card button is shown).
    bool Present() const {
        return EstChargee();
    }
    // Opens the reader session and waits for it (serving events); "readCPS" opens it too.
    bool OuvrirSessionCPS();

    // Runs on this object's thread after each command; without it the `Rapport` signal alone
    // tells that the command is over.
    void DefinirRapport(std::function<void()> rapport) {
        m_surRapport = std::move(rapport);
    }
    // The PIN for the next card control. Overwritten in memory once the command used it.
    void DefinirCodePorteur(QByteArray code);
    // Starts "readCPS" or "pinCPS". False (with `Erreur`) while a command is still running.
    bool Lancer(const QString& commande);
    bool EnCours() const {
        return m_enCours;
    }
    // How long a command may take before the reader's library is stopped.
    void DefinirDelaiMax(int millisecondes) {
        m_delaiMs = millisecondes;
    }
    // The host program (empty: tavdmp-hote of the program's folder).
    static void DefinirProgrammeHote(const QString& programme);

    static QString TexteStatut(int statut, int detail);

    const QString& Dossier() const {
        return m_dossier;
    }
    const QString& Produit() const {
        return m_produit;
    }
    quint16 SessionCPS() const {
        return m_sessionCPS;
    }
    const QString& DerniereCommande() const {
        return m_derniere;
    }
    int Statut() const {
        return m_res.statut;
    }
    quint16 Detail() const {
        return m_res.detail;
    }
    const QString& Erreur() const {
        return m_res.erreur;
    }
    bool Reussi() const {
        return m_res.reussi;
    }
    const QString& Porteur() const {
        return m_res.porteur;
    }
    const QString& LibelleDictionnaire() const {
        return m_res.libelle;
    }
    const QString& NumeroCarte() const {
        return m_res.numero;
    }
    const QString& ValeurControle() const {
        return m_res.controle;
    }
    const QString& Essais() const {
        return m_res.essais;
    }
    bool CodePorteurVide() const {
        return m_codePorteur.isEmpty();
    }

Q_SIGNALS:
    void Rapport();

private:
    struct Resultat {
        int statut = 0;
        quint16 detail = 0;
        QString erreur;
        bool reussi = false;
        QString porteur, libelle, numero, controle, essais;
    };
    bool Demarrer();
    void Terminer();
    void Rapporter();

    std::unique_ptr<TRelaisHote> m_relais;
    QString m_chemin; // the library the host accepted
    QString m_dossier, m_produit;
    quint16 m_sessionCPS = 0;
    bool m_sessionOuverte = false;
    QString m_derniere;
    Resultat m_res;
    QByteArray m_codePorteur;
    std::function<void()> m_surRapport;
    int m_delaiMs = 120000;
    bool m_enCours = false;
};
