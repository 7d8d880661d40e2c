/*
 * Builds the new-password dialog: an explanation, two masked fields and the full-field hint.
 * Acceptance depends on a check over both entries. That check defaults to
 * ControlerNouveauMotDePasse and can be replaced by the request passed to Preparer. Texte()
 * returns only the first field, because Accepter has already compared it with the second.
 */
#include "ui/PasswordNew.h"

#include "ui/PasswordDlg.h"
#include "users/CMotDePasse.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfPasswordNew::TfPasswordNew(QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fPasswordNew"),
                      QStringLiteral("Nouveau Mot de passe ")),
      m_controle(ControlerNouveauMotDePasse) {
    SetContexteAide(kContexteAideLogin);
    construire();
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
    // The read-only memo cannot take focus, so Tab goes straight from one password field to the
    // next.
    mmExplication->setFocusPolicy(Qt::NoFocus);
    mmExplication->setMaximumHeight(70);
    lSaisie1 = new QLabel(QStringLiteral("Entrez le nouveau mot de passe : "), this);
    lSaisie1->setObjectName(QStringLiteral("lSaisie1"));
    ePassword1 = ChampMotDePasse(this, QStringLiteral("ePassword1"));
    lSaisie2 =
        new QLabel(QStringLiteral("Confirmer votre saisie en l'entrant une seconde fois : "), this);
    lSaisie2->setObjectName(QStringLiteral("lSaisie2"));
    ePassword2 = ChampMotDePasse(this, QStringLiteral("ePassword2"));
    // One hint serves both fields; it shows as soon as either of them is full.
    lLongueurMax = AvisLongueurMax(this, {ePassword1, ePassword2});

    auto* grille = new QGridLayout;
    grille->addWidget(lSaisie1, 0, 0);
    grille->addWidget(ePassword1, 0, 1);
    grille->addWidget(lSaisie2, 1, 0);
    grille->addWidget(ePassword2, 1, 1);
    // Placed under the fields, in the column that stretches, so it lines up with them.
    grille->addWidget(lLongueurMax, 2, 1);
    grille->setColumnStretch(1, 1);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lExplication);
    l->addWidget(mmExplication);
    l->addLayout(grille);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
}

void TfPasswordNew::Preparer(const DemandeMotDePasse& demande) {
    if (!demande.titre.isEmpty())
        setWindowTitle(demande.titre);
    // An empty check in the request keeps the previous one, which at first is
    // ControlerNouveauMotDePasse.
    if (demande.controle)
        m_controle = demande.controle;
}

QString TfPasswordNew::Texte() const {
    return ePassword1->text();
}

void TfPasswordNew::showEvent(QShowEvent* evenement) {
    TfPetitDialogue::showEvent(evenement);
    // Puts the cursor in the first field on each show, so the user can type right away.
    ePassword1->setFocus();
}

bool TfPasswordNew::Accepter() {
    // Both entries go to the check as typed. The check alone decides whether the dialog may
    // accept.
    return m_controle(ePassword1->text(), ePassword2->text());
}
