#pragma once

#include "core/Messages.h"

#include <QStringList>

// Every message or question the program asks while the measures run goes through this service:
// a measure during which one appears is not a measure of the work it names (an error path, a
// question answered by default), so it fails with the message instead of giving a figure.
class TServiceMessagesMesure : public IServiceMessages {
public:
    TServiceMessagesMesure();
    ~TServiceMessagesMesure() override;
    TServiceMessagesMesure(const TServiceMessagesMesure&) = delete;
    TServiceMessagesMesure& operator=(const TServiceMessagesMesure&) = delete;

    int message(const DemandeMessage& demande) override;
    void erreur(const DemandeErreur& demande) override;
    int saisirTexte(const DemandeSaisie& demande, QString& texte) override;
    int choisir(const DemandeChoix& demande, int& index) override;
    int motDePasse(const DemandeMotDePasse& demande, QString& texte) override;

    // The texts asked since the last call, which forgets them.
    QStringList Relever();

private:
    QStringList m_textes;
};

namespace MessagesMesure {
// Raises EErreur « Message pendant la mesure : … » when something was asked since the last call.
void ExigerAucun();
} // namespace MessagesMesure
