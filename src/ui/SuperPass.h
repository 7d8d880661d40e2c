#pragma once

#include "core/Messages.h"
#include "ui/PetitDialogue.h"

#include <functional>

class QLabel;
class QLineEdit;

// The password of a service account: the supervisor, or "doctor" in the doctor variant.
// Mode 0 checks the password, 1 asks it again before a change (the "actuel" label shows),
// 2 asks a new password and 3 its confirmation; in modes 2 and 3 nothing is checked.
class TfSuperPass : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfSuperPass(QWidget* parent = nullptr);

    int Mode = 0;
    QString Compte = QStringLiteral("superviseur");
    bool Accepte = false;

    // Caption, question, mode, account, "actuel" label and the check of the entry.
    void Preparer(const DemandeMotDePasse& demande);
    QString Texte() const;

    QLabel* lQuestion;
    QLabel* lActuel;
    QLineEdit* ePassword;
    QLabel* lLongueurMax;

public Q_SLOTS:
    void reject() override;

protected:
    // Modes 0 and 1 accept only an entry that the request's check takes (none: refused).
    bool Accepter() override;

private:
    std::function<bool(const QString&, const QString&)> m_controle;
};
