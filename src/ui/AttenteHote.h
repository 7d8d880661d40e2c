#pragma once

#include "platform/RelaisHote.h"

#include <QTimer>

#include <memory>

class QProgressDialog;

// The waiting window of calls to a helper program: a progress dialog whose "Annuler" stops the
// helper. It shows once the wait outlasts `delaiAffichageMs`, so that quick calls do not flash.
class TAttenteHoteFenetre : public IAttenteHote {
public:
    explicit TAttenteHoteFenetre(int delaiAffichageMs = 500);
    ~TAttenteHoteFenetre() override;

    void commencer(const QString& libelle, std::function<void()> annuler) override;
    bool saisieOuverte() const override;
    void terminer() override;

private:
    int m_delaiAffichageMs;
    QTimer m_affichage;
    std::unique_ptr<QProgressDialog> m_dialogue;
};
