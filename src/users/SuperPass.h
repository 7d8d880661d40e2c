#pragma once

#include "core/Messages.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The password of a service account: the supervisor, or "doctor" in the doctor variant.
// Mode 0 checks the password, 1 asks it again before a change (the "actuel" label shows),
// 2 asks a new password and 3 its confirmation; in modes 2 and 3 nothing is checked.
class TfSuperPass : public QDialog {
    Q_OBJECT
public:
    explicit TfSuperPass(QWidget* parent = nullptr);

    int Mode = 0;
    QString Compte = QStringLiteral("superviseur");
    bool Accepte = false;

    // Caption, question, mode, account, "actuel" label and, when the request carries one, the
    // check of the entry.
    void Preparer(const DemandeMotDePasse& demande);
    QString Texte() const;

    QLabel* lQuestion;
    QLabel* lActuel;
    QLineEdit* ePassword;
    QPushButton* bOk;
    QPushButton* bCancel;

    void bOkClick();
    void bCancelClick();

private:
    std::function<bool(const QString&, const QString&)> m_controle;
};

// The request of a service-account prompt, prepared for its mode.
DemandeMotDePasse DemandeSuperPass(bool doctor, int mode);

// Show the supervisor (or doctor) dialog in the given mode through the message service. texte
// receives what was typed (empty when cancelled); the result is true when the password was
// accepted, always false in modes 2 and 3.
bool DemanderMotPasseSuperviseur(int mode, QString& texte);
bool DemanderMotPasseDoctor(int mode, QString& texte);
