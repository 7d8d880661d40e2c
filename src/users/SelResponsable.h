#pragma once

#include "ui/PetitDialogue.h"

class QLabel;
class QListWidget;
class TContexte;

// The doctors a user works for: every doctor who is not a replacement doctor, the ones of the
// logged-in user's "LISTE_RESPONSABLES" selected. "&Ok" saves the selection into that option.
class TfSelResponsable : public TfPetitDialogue {
    Q_OBJECT
public:
    TfSelResponsable(TContexte& contexte, QWidget* parent = nullptr);

    // Hides "&Annuler": the dialog then closes only once doctors are selected.
    void SansAnnuler() { SetAvecAnnuler(false); }

    QLabel* lInvite;
    QListWidget* lbMedecins;

protected:
    bool Accepter() override;

private:
    void construire();
    void remplir();
    QString codesSelectionnes() const;
    void enregistrer(const QString& codes);

    TContexte& m_contexte;
};
