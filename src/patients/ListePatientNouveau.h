#pragma once

#include "ui/PetitDialogue.h"

class QLineEdit;
class QRadioButton;

// "Nouveau modèle de liste": the name (at most 49 characters) and the type of a new model.
class TfListePatientNouveau : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfListePatientNouveau(QWidget* parent = nullptr);

    // The name typed, trimmed.
    QString Nom() const;
    // 0 column list, 1 multi-patient form list, -1 none chosen.
    int Type() const;

    QLineEdit* eNom;
    QRadioButton* rbNormal;
    QRadioButton* rbFormulaire;

protected:
    bool Accepter() override;
};
