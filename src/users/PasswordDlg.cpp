/*
 * A password prompt: a masked entry with OK and Annuler buttons that accept or reject. Preparer
 * can give it a caption, and the entry gets the focus at each show. F1 goes to the login help
 * through ToucheAideLogin, which the new-password dialog uses as well.
 */
#include "users/PasswordDlg.h"

#include "app/Boutons.h"

#include "platform/Plateforme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool ToucheAideLogin(QKeyEvent* evenement) {
    // Only a bare F1 opens the help; Shift+F1 and other keys go on to the dialog's normal
    // handling.
    if (evenement->key() != Qt::Key_F1 || evenement->modifiers() != Qt::NoModifier)
        return false;
    Plateforme::aide().ouvrir(kContexteAideLogin);
    // The event is marked as accepted, so it does not travel on to a parent widget.
    evenement->accept();
    return true;
}

TfPasswordDlg::TfPasswordDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fPasswordDlg"));
    setWindowTitle(QStringLiteral("Mot de passe"));
    lInvite = new QLabel(QStringLiteral("Veuillez saisir le mot de passe :"), this);
    lInvite->setObjectName(QStringLiteral("lInvite"));
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    auto* boutons = RangeeBoutons(this, bOk, QStringLiteral("OK"), QStringLiteral("bOk"), bCancel,
                                  QStringLiteral("Annuler"), QStringLiteral("bCancel"));
    connect(bOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* l = new QVBoxLayout(this);
    l->addWidget(lInvite);
    l->addWidget(ePassword);
    l->addLayout(boutons);
    // Starting out as Rejected makes Resultat() return 2 until OK accepts the dialog.
    setResult(QDialog::Rejected);
}

void TfPasswordDlg::Preparer(const DemandeMotDePasse& demande) {
    // An empty caption in the request keeps the default "Mot de passe".
    if (!demande.titre.isEmpty())
        setWindowTitle(demande.titre);
}

QString TfPasswordDlg::Texte() const {
    return ePassword->text();
}

void TfPasswordDlg::showEvent(QShowEvent* evenement) {
    QDialog::showEvent(evenement);
    ePassword->setFocus();
}

void TfPasswordDlg::keyPressEvent(QKeyEvent* evenement) {
    if (!ToucheAideLogin(evenement))
        QDialog::keyPressEvent(evenement);
}
