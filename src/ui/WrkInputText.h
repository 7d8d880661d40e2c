#pragma once

#include "core/Messages.h"
#include "ui/PetitDialogue.h"

class QPlainTextEdit;

// The text input dialog: a prompt, a memo, "&Ok" and, unless the caller forbids it, "&Annuler".
class TfWrkInputText : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfWrkInputText(QWidget* parent = nullptr);

    void Preparer(const DemandeSaisie& demande);
    // The memo's text as typed.
    QString Texte() const;

    QPlainTextEdit* mmInfo;
    QPlainTextEdit* mmTexte;

protected:
    bool Accepter() override;
    void showEvent(QShowEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void construire();

    bool m_videAutorise = false;
    bool m_multiLigne = true;
};
