/*
 * Asks for a new password typed twice. Preparer may replace the caption and the check. On "&Ok",
 * bOkClick passes both entries to m_controle and closes only when the check returns true, setting
 * Resultat to 1; Annuler sets it to 2. Resultat goes back to 2 at each show, so an earlier
 * acceptance does not carry over.
 */
#include "users/PasswordNew.h"

#include "app/Boutons.h"

#include "users/CMotDePasse.h"
#include "users/PasswordDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfPasswordNew::TfPasswordNew(QWidget* parent)
    : QDialog(parent), m_controle(ControlerNouveauMotDePasse) {
    setObjectName(QStringLiteral("fPasswordNew"));
    setWindowTitle(QStringLiteral("Nouveau Mot de passe "));
    construire();
}

QLineEdit* TfPasswordNew::saisie(const QString& nom) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nom);
    e->setEchoMode(QLineEdit::Password);
    // Each entry is capped at 50 characters.
    e->setMaxLength(50);
    return e;
}

void TfPasswordNew::construire() {
    lExplication =
        new QLabel(QStringLiteral("Votre mot de passe n'est pas (ou plus) défini !"), this);
    lExplication->setObjectName(QStringLiteral("lExplication"));
    mmExplication = new QPlainTextEdit(this);
    mmExplication->setObjectName(QStringLiteral("mmExplication"));
    mmExplication->setPlainText(
        QStringLiteral("Vous devez donc définir un nouveau mot de passe.\n"
                       "Afin d'éviter toute erreur, vous devez le saisie deux fois.\n"
                       "Faites attention à l'état du verrour des majuscules."));
    mmExplication->setReadOnly(true);
    // The explanation cannot take the focus, so Tab moves between the two entries and the buttons.
    mmExplication->setFocusPolicy(Qt::NoFocus);
    mmExplication->setMaximumHeight(70);
    lSaisie1 = new QLabel(QStringLiteral("Entrez le nouveau mot de passe : "), this);
    ePassword1 = saisie(QStringLiteral("ePassword1"));
    lSaisie2 =
        new QLabel(QStringLiteral("Confirmer votre saisie en l'entrant une seconde fois : "), this);
    ePassword2 = saisie(QStringLiteral("ePassword2"));
    auto* boutons = RangeeBoutons(this, bOk, QStringLiteral("&Ok"), QStringLiteral("bOk"), bCancel,
                                  QStringLiteral("&Annuler"), QStringLiteral("bCancel"));
    connect(bOk, &QPushButton::clicked, this, &TfPasswordNew::bOkClick);
    connect(bCancel, &QPushButton::clicked, this, &TfPasswordNew::bCancelClick);

    auto* grille = new QGridLayout;
    grille->addWidget(lSaisie1, 0, 0);
    grille->addWidget(ePassword1, 0, 1);
    grille->addWidget(lSaisie2, 1, 0);
    grille->addWidget(ePassword2, 1, 1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lExplication);
    l->addWidget(mmExplication);
    l->addLayout(grille);
    l->addLayout(boutons);
}

void TfPasswordNew::Preparer(const DemandeMotDePasse& demande) {
    if (!demande.titre.isEmpty())
        setWindowTitle(demande.titre);
    if (demande.controle)
        m_controle = demande.controle;
}

QString TfPasswordNew::Texte() const {
    return ePassword1->text();
}

void TfPasswordNew::showEvent(QShowEvent* evenement) {
    // The result is reset before each display, so a dialog that is reused starts out refused.
    Resultat = 2;
    QDialog::showEvent(evenement);
    ePassword1->setFocus();
}

void TfPasswordNew::bOkClick() {
    // When the check fails the dialog stays open with both entries as typed.
    if (!m_controle(ePassword1->text(), ePassword2->text()))
        return;
    Resultat = 1;
    accept();
}

void TfPasswordNew::bCancelClick() {
    Resultat = 2;
    reject();
}

void TfPasswordNew::keyPressEvent(QKeyEvent* evenement) {
    // F1 opens the login help; any other key gets the dialog's normal handling.
    if (!ToucheAideLogin(evenement))
        QDialog::keyPressEvent(evenement);
}
