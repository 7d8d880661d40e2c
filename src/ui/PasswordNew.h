#pragma once

#include "core/Messages.h"
#include "ui/PetitDialogue.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Definition of a new password, typed twice. "&Ok" runs the rules of a new password
// (ControlerNouveauMotDePasse); the dialog stays open until they are met or "&Annuler" is pressed.
class TfPasswordNew : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfPasswordNew(QWidget* parent = nullptr);

    // The caption, and the check when the request carries one.
    void Preparer(const DemandeMotDePasse& demande);
    QString Texte() const;

    QLabel* lExplication;
    QPlainTextEdit* mmExplication;
    QLabel* lSaisie1;
    QLineEdit* ePassword1;
    QLabel* lSaisie2;
    QLineEdit* ePassword2;
    QLabel* lLongueurMax;

protected:
    bool Accepter() override;
    void showEvent(QShowEvent* evenement) override;

private:
    void construire();

    std::function<bool(const QString&, const QString&)> m_controle;
};
