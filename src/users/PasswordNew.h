#pragma once

#include "core/Messages.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Definition of a new password, typed twice. "&Ok" runs the rules of a new password
// (ControlerNouveauMotDePasse); the dialog stays open until they are met or "&Annuler" is pressed.
class TfPasswordNew : public QDialog {
    Q_OBJECT
public:
    explicit TfPasswordNew(QWidget* parent = nullptr);

    // The caption, and the check when the request carries one.
    void Preparer(const DemandeMotDePasse& demande);

    // 1 when the new password was accepted, 2 otherwise.
    int Resultat = 2;
    QString Texte() const;

    QLabel* lExplication;
    QPlainTextEdit* mmExplication;
    QLabel* lSaisie1;
    QLineEdit* ePassword1;
    QLabel* lSaisie2;
    QLineEdit* ePassword2;
    QPushButton* bOk;
    QPushButton* bCancel;

    void bOkClick();
    void bCancelClick();

protected:
    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    void construire();
    QLineEdit* saisie(const QString& nom);

    std::function<bool(const QString&, const QString&)> m_controle;
};
