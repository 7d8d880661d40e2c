/*
 * Holds the run's long-lived objects. The constructor installs the message service, creates or
 * borrows the connection, and builds the options, reference cache, history library and acts-key
 * lists on it. Users and groups are made on first use, and sessions are opened and closed over
 * them. The destructor frees objects built from others first and finally puts back the message
 * service found at construction.
 */
#include "contexte/Contexte.h"

#include "accounting/CRecette.h"
#include "clinical/CAntecedent.h"
#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "settings/COptionEx.h"
#include "users/CMedecin.h"
#include "users/CSession.h"

namespace {
const QString kListeResponsables = QStringLiteral("LISTE_RESPONSABLES");

// A replacement doctor works on behalf of doctors, like the staff.
bool travaillePourDesMedecins(const TCMedecin& medecin) {
    return !medecin.EstMedecin || medecin.est_remplacant;
}
} // namespace

TContexte::TContexte(std::unique_ptr<IServiceMessages> messages, TCConnexion* connexion)
    : m_messages(std::move(messages)) {
    // The service in place is remembered so the destructor can reinstall it.
    if (m_messages) {
        m_messagesPrecedent = &ServiceMessages();
        DefinirServiceMessages(m_messages.get());
    }
    AppNames() = TCAppNames();
    StrMan();
    // A borrowed connection is used as is and never freed here; only a created one is owned,
    // through m_connexionPropre.
    if (!connexion) {
        m_connexionPropre = std::make_unique<TCConnexion>();
        connexion = m_connexionPropre.get();
    }
    m_connexion = connexion;
    m_defaultOption = std::make_unique<TCDefaultOption>();
    m_localeOption = std::make_unique<TCLocaleOption>();
    m_references = std::make_unique<TCReferences>(*m_connexion);
    // The global option takes the reference cache, so the cache is built first.
    m_globaleOption = std::make_unique<TCGlobaleOption>(*m_connexion, *m_references);
    m_antecedents = std::make_unique<TCAntecedents>(*m_connexion);
    m_clesActesPersonnelles = std::make_unique<TCClesActes>(*m_connexion);
    m_clesActesCabinet = std::make_unique<TCClesActes>(*m_connexion);
}

TContexte::~TContexte() {
    m_clesActesCabinet.reset();
    m_clesActesPersonnelles.reset();
    m_antecedents.reset();
    // The session is closed before the user list is freed, since the current user is built from a
    // doctor of Medecins().
    FermerSession();
    m_medecins.reset();
    m_groupes.reset();
    m_references.reset();
    m_localeOption.reset();
    m_globaleOption.reset();
    m_defaultOption.reset();
    m_connexionPropre.reset();
    if (m_messages) {
        // If the service found at construction was this context's own, none is installed, so no
        // freed service stays in place.
        DefinirServiceMessages(m_messagesPrecedent == m_messages.get() ? nullptr
                                                                       : m_messagesPrecedent);
        m_messages.reset();
    }
}

TCMedecins& TContexte::Medecins() {
    if (!m_medecins)
        m_medecins = std::make_unique<TCMedecins>(*m_connexion, m_references.get());
    return *m_medecins;
}

TCGroupes& TContexte::Groupes() {
    if (!m_groupes)
        m_groupes = std::make_unique<TCGroupes>(*m_connexion);
    return *m_groupes;
}

void TContexte::OublierMedecins() {
    // The open session refers to the list about to be freed, so it is closed first.
    FermerSession();
    m_medecins.reset();
}

int TContexte::CodeUtilisateurCourant() const {
    return m_utilisateur && m_utilisateur->Medecin ? m_utilisateur->Medecin->code_medecin : 0;
}

void TContexte::FermerSession() {
    m_utilisateur.reset();
    m_messagerie.reset();
}

void TContexte::OuvrirSession(TCMedecin& medecin,
                              const std::function<void()>& choisirResponsables) {
    // Any previous user and messaging are freed before the new session is built.
    FermerSession();
    m_utilisateur = std::make_unique<TCUtilisateur>(
        &medecin, Medecins(), m_globaleOption->GroupeDefaut, m_antecedents.get());
    Session::EnregistrerConnexion(*m_localeOption, medecin);
    Session::CopierFichiersDmp(*m_connexion, *m_localeOption);
    m_utilisateur->ChargerContexte();

    m_messagerie = std::make_unique<TCMessagerie>(*m_connexion, medecin.code_medecin,
                                                  medecin.prenom + QLatin1Char(' ') + medecin.nom);
    m_messagerie->SupprimerUnlogged();

    if (!travaillePourDesMedecins(medecin))
        return;
    TCOptionItem* liste = nullptr;
    // The callback runs only when the user's options hold no responsible list and a callback was
    // given; the responsibles are loaded either way.
    if (!m_utilisateur->Options().Find(kListeResponsables, liste) && choisirResponsables)
        choisirResponsables();
    m_utilisateur->ChargerResponsables();
    m_utilisateur->ChoisirDernierResponsable();
}
