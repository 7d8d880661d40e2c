#pragma once

#include "ui/PetitDialogue.h"

class QListWidget;
class TContexte;

// "Sélection du Type de Téléphone": picks one cached telephone type.
class TfSelTypeTelephone : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfSelTypeTelephone(TContexte& contexte, QWidget* parent = nullptr);

    // The code of the type chosen; 0 before a choice.
    int Code() const { return m_code; }

    QListWidget* lstTel;

protected:
    bool Accepter() override;
    void showEvent(QShowEvent* evenement) override;

private:
    TContexte& m_contexte;
    int m_code = 0;
};
