/*
 * Stands in for the program's message service during measures, recording every message, error,
 * prompt and choice instead of showing it and answering without user input. Constructing it
 * installs it and records it for ExigerAucun; destroying it uninstalls both. ExigerAucun drains
 * the recorded texts and turns any into a failure.
 */
#include "MessagesMesure.h"

#include "core/Erreur.h"

namespace {
TServiceMessagesMesure* g_service = nullptr;
} // namespace

TServiceMessagesMesure::TServiceMessagesMesure() {
    g_service = this;
    DefinirServiceMessages(this);
}

TServiceMessagesMesure::~TServiceMessagesMesure() {
    DefinirServiceMessages(nullptr);
    g_service = nullptr;
}

int TServiceMessagesMesure::message(const DemandeMessage& demande) {
    m_textes << demande.texte;
    // A question offering a retry is answered no; others get their default answer.
    return demande.reprise ? MsgResultat::Non : demande.resultatDefaut();
}

void TServiceMessagesMesure::erreur(const DemandeErreur& demande) {
    m_textes << demande.texte;
}

int TServiceMessagesMesure::saisirTexte(const DemandeSaisie& demande, QString& texte) {
    m_textes << demande.invite;
    // The prompts return an empty text, and choisir below an index of -1.
    texte.clear();
    return 2;
}

int TServiceMessagesMesure::choisir(const DemandeChoix& demande, int& index) {
    m_textes << demande.invite;
    index = -1;
    return 2;
}

int TServiceMessagesMesure::motDePasse(const DemandeMotDePasse& demande, QString& texte) {
    m_textes << demande.titre;
    texte.clear();
    return 2;
}

QStringList TServiceMessagesMesure::Relever() {
    QStringList textes;
    // Swapping leaves the service's list empty for the next measure.
    textes.swap(m_textes);
    return textes;
}

namespace MessagesMesure {

void ExigerAucun() {
    // With no service installed nothing is checked.
    if (!g_service)
        return;
    const QStringList textes = g_service->Relever();
    if (!textes.isEmpty())
        throw EErreur(QStringLiteral("Message pendant la mesure : « ") +
                      textes.first().simplified() + QStringLiteral(" »"));
}

} // namespace MessagesMesure
