/*
 * Builds the supervisor password dialog. Preparer copies the request's caption, question, mode,
 * account, "actuel" label and check. On Ok, Accepter either closes the dialog without checking or
 * runs the check, clearing the field and keeping the dialog open on a refusal. Cancelling also
 * clears the field.
 */
#include "ui/SuperPass.h"

#include "ui/PasswordDlg.h"
#include "users/CMotDePasse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfSuperPass::TfSuperPass(QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fSuperPass"),
                      QStringLiteral("Mot de Passe : Superviseur")) {
    lQuestion = new QLabel(QStringLiteral("Entrez le mot de passe du Superviseur :"), this);
    lQuestion->setObjectName(QStringLiteral("lQuestion"));
    lActuel = new QLabel(QStringLiteral("actuel"), this);
    lActuel->setObjectName(QStringLiteral("lActuel"));
    // Hidden until Preparer asks for it through the request's libelleActuel.
    lActuel->hide();
    ePassword = ChampMotDePasse(this, QStringLiteral("ePassword"));
    lLongueurMax = AvisLongueurMax(this, {ePassword});

    auto* question = new QHBoxLayout;
    question->addWidget(lQuestion);
    question->addWidget(lActuel);
    question->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addLayout(question);
    l->addWidget(ePassword);
    l->addWidget(lLongueurMax);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
}

void TfSuperPass::Preparer(const DemandeMotDePasse& demande) {
    setWindowTitle(demande.titre);
    lQuestion->setText(demande.question);
    Mode = demande.mode;
    Compte = demande.compte;
    lActuel->setVisible(demande.libelleActuel);
    m_controle = demande.controle;
}

QString TfSuperPass::Texte() const {
    return ePassword->text();
}

bool TfSuperPass::Accepter() {
    // A mode that needs no check closes the dialog with result 1 while leaving Accepte false.
    if (!ModeSuperPass::Controle(Mode)) {
        Accepte = false;
        return true;
    }
    // A request without a check refuses every entry; the second argument is always an empty string
    // here.
    Accepte = m_controle && m_controle(ePassword->text(), QString());
    if (Accepte)
        return true;
    ePassword->clear();
    ePassword->setFocus();
    return false;
}

void TfSuperPass::reject() {
    // The field is cleared even when the base class refuses to close because cancel is off.
    ePassword->clear();
    TfPetitDialogue::reject();
}
