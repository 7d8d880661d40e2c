#pragma once

#include "ui/PetitDialogue.h"

class QPlainTextEdit;

// Tells the user that the station pages need the program relaunched with administrator rights.
// "&Continuer" accepts, "&Annuler" rejects.
class TfUACWarning : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfUACWarning(QWidget* proprietaire = nullptr);

    static QString Texte();
    // Shows the dialog modally, centred on its owner; true on "&Continuer".
    static bool Demander(QWidget* proprietaire);

    QPlainTextEdit* mmInfo;
    QPushButton* bContinuer;
    QPushButton* bAnnuler;
};
