#pragma once

#include "core/Messages.h"
#include "ui/PetitDialogue.h"

#include <QList>

class QLabel;
class QLineEdit;

// The login's password entry: "OK" accepts (result 1), "Annuler" cancels (result 2).
class TfPasswordDlg : public TfPetitDialogue {
    Q_OBJECT
public:
    explicit TfPasswordDlg(QWidget* parent = nullptr);

    void Preparer(const DemandeMotDePasse& demande);
    QString Texte() const;

    QLabel* lInvite;
    QLineEdit* ePassword;
    QLabel* lLongueurMax;

protected:
    void showEvent(QShowEvent* evenement) override;
};

// F1 on the login and password dialogs opens the help at this context.
constexpr int kContexteAideLogin = 2;
// Handles F1 for the login dialogs; true when the key was F1.
bool ToucheAideLogin(QKeyEvent* evenement);
// A password entry field: hidden characters, at most the length the user table holds.
QLineEdit* ChampMotDePasse(QWidget* parent, const QString& nom);
// The hint "50 caractères au plus" (object name "lLongueurMax"), hidden until one of the fields
// is full: a field drops what is typed beyond its length without a sound.
QLabel* AvisLongueurMax(QWidget* parent, const QList<QLineEdit*>& champs);
