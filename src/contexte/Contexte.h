#pragma once

#include <QString>

#include <functional>
#include <memory>

class IServiceMessages;
class TCAntecedents;
class TCClesActes;
class TCConnexion;
class TCDefaultOption;
class TCGlobaleOption;
class TCGroupes;
class TCLocaleOption;
class TCMedecin;
class TCMedecins;
class TCMessagerie;
class TCReferences;
class TCUtilisateur;

// The objects that live for the whole run, owned in one place. Created once when the program
// loads (names record, string toolkit, connection, option objects, reference cache, history
// library and the two acts-key lists, empty), filled by the start-up sequence and the login, and
// torn down in order when the program ends: acts keys, history list, current user, user and group
// lists, reference cache, station options, practice options, messaging, default options,
// connection, then the message service.
//
// Pages and windows receive the context; data classes receive the connection and whatever else
// they use from it.
class TContexte {
public:
    // The message service is owned and installed for the life of the context (none: the one
    // installed stays). A connection given is borrowed instead of created (the tests' databases).
    explicit TContexte(std::unique_ptr<IServiceMessages> messages = nullptr,
                       TCConnexion* connexion = nullptr);
    ~TContexte();
    TContexte(const TContexte&) = delete;
    TContexte& operator=(const TContexte&) = delete;

    TCConnexion& Connexion() const { return *m_connexion; }
    TCDefaultOption& DefaultOption() const { return *m_defaultOption; }
    TCLocaleOption& LocaleOption() const { return *m_localeOption; }
    TCGlobaleOption& GlobaleOption() const { return *m_globaleOption; }
    // Telephone types and user groups, loaded on first use once connected.
    TCReferences& References() const { return *m_references; }
    // The shared library of history items, loaded by its page.
    TCAntecedents& Antecedents() const { return *m_antecedents; }
    // The acts keys of the logged-in user and those of the practice (the supervisor's), empty
    // until an accounting page loads them.
    TCClesActes& ClesActesPersonnelles() const { return *m_clesActesPersonnelles; }
    TCClesActes& ClesActesCabinet() const { return *m_clesActesCabinet; }
    // Every user and every group, made on first use.
    TCMedecins& Medecins();
    TCGroupes& Groupes();
    // The next use reads the users again (a new login).
    void OublierMedecins();

    // The logged-in user and its messaging; null until a session is open.
    TCUtilisateur* UtilisateurCourant() const { return m_utilisateur.get(); }
    TCMessagerie* Messagerie() const { return m_messagerie.get(); }
    int CodeUtilisateurCourant() const;

    // Opens the session of a user of Medecins(): frees the previous session, builds the current
    // user, records the login for the next start, copies the shared-record support files, loads
    // the user's options, styles and antecedent classes, cleans the messaging, and, for a user
    // who works for doctors (staff or replacement doctor), makes sure they are known:
    // choisirResponsables is called when the user never chose them, then the responsible doctor
    // of the session is chosen.
    void OuvrirSession(TCMedecin& medecin, const std::function<void()>& choisirResponsables);
    void FermerSession();

    // True once the supervisor password has been given in this run.
    bool SuperviseurDeverrouille = false;
    // The folder of the last practice's settings file chosen in this run (empty: none yet),
    // where the next file dialog opens.
    QString DossierParametres;

private:
    std::unique_ptr<IServiceMessages> m_messages;
    IServiceMessages* m_messagesPrecedent = nullptr;
    std::unique_ptr<TCConnexion> m_connexionPropre;
    TCConnexion* m_connexion;
    std::unique_ptr<TCDefaultOption> m_defaultOption;
    std::unique_ptr<TCReferences> m_references;
    std::unique_ptr<TCGlobaleOption> m_globaleOption;
    std::unique_ptr<TCLocaleOption> m_localeOption;
    std::unique_ptr<TCAntecedents> m_antecedents;
    std::unique_ptr<TCClesActes> m_clesActesPersonnelles;
    std::unique_ptr<TCClesActes> m_clesActesCabinet;
    std::unique_ptr<TCMessagerie> m_messagerie;
    std::unique_ptr<TCGroupes> m_groupes;
    std::unique_ptr<TCMedecins> m_medecins;
    std::unique_ptr<TCUtilisateur> m_utilisateur;
};
