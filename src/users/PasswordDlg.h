#pragma once

#include "core/Messages.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The login's password entry: "OK" accepts (result 1), "Annuler" cancels (result 2).
class TfPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfPasswordDlg(QWidget* parent = nullptr);

    void Preparer(const DemandeMotDePasse& demande);
    QString Texte() const;
    int Resultat() const { return result() == QDialog::Accepted ? 1 : 2; }

    QLabel* lInvite;
    QLineEdit* ePassword;
    QPushButton* bOk;
    QPushButton* bCancel;

protected:
    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
};

// F1 on the login and password dialogs opens the help at this context.
constexpr int kContexteAideLogin = 2;
// Handles F1 for the login dialogs; true when the key was F1.
bool ToucheAideLogin(QKeyEvent* evenement);
