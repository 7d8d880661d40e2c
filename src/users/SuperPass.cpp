/*
 * Builds and shows the supervisor and doctor password prompts. DemandeSuperPass turns an account
 * choice and a mode into a DemandeMotDePasse that holds a caption, a question, an account and, in
 * checking modes, a check. TfSuperPass applies the request through Preparer; on OK it closes at
 * once in a mode without a check, and otherwise closes only once the check passes.
 * DemanderMotPasseSuperviseur and DemanderMotPasseDoctor send the request through ServiceMessages.
 */
#include "users/SuperPass.h"

#include "app/Boutons.h"

#include "core/Globales.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kQuestionSuperviseur = QStringLiteral("Entrez le mot de passe du Superviseur :");
} // namespace

TfSuperPass::TfSuperPass(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fSuperPass"));
    setWindowTitle(QStringLiteral("Mot de Passe : Superviseur"));
    // The global Medecins list is created here if no list exists yet.
    if (!Medecins)
        Medecins = new TCMedecins;
    lQuestion = new QLabel(kQuestionSuperviseur, this);
    lQuestion->setObjectName(QStringLiteral("lQuestion"));
    lActuel = new QLabel(QStringLiteral("actuel"), this);
    lActuel->setObjectName(QStringLiteral("lActuel"));
    // The "actuel" label appears only when the request asks for it, which DemandeSuperPass does
    // for ReSaisir.
    lActuel->hide();
    ePassword = new QLineEdit(this);
    ePassword->setObjectName(QStringLiteral("ePassword"));
    ePassword->setEchoMode(QLineEdit::Password);
    auto* boutons = RangeeBoutons(this, bOk, QStringLiteral("&Ok"), QStringLiteral("bOk"), bCancel,
                                  QStringLiteral("&Annuler"), QStringLiteral("bCancel"));
    connect(bOk, &QPushButton::clicked, this, &TfSuperPass::bOkClick);
    connect(bCancel, &QPushButton::clicked, this, &TfSuperPass::bCancelClick);

    auto* question = new QHBoxLayout;
    question->addWidget(lQuestion);
    question->addWidget(lActuel);
    question->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addLayout(question);
    l->addWidget(ePassword);
    l->addLayout(boutons);
}

void TfSuperPass::Preparer(const DemandeMotDePasse& demande) {
    // Unlike the other password dialogs, the caption is taken as it comes, even when it is empty.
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

void TfSuperPass::bOkClick() {
    // In a mode without a check, OK closes the dialog with Accepte false and the typed text left
    // in the field.
    if (!ModeSuperPass::Controle(Mode)) {
        Accepte = false;
        accept();
        return;
    }
    const QString saisie = ePassword->text();
    // A check carried by the request takes precedence; without one, the entry is checked against
    // the account named by Compte.
    Accepte = m_controle ? m_controle(saisie, QString()) : ControlerMotPasseCompte(Compte, saisie);
    if (Accepte) {
        accept();
        return;
    }
    // A refused entry is cleared and the dialog stays open for another try.
    ePassword->clear();
    ePassword->setFocus();
}

void TfSuperPass::bCancelClick() {
    ePassword->clear();
    reject();
}

DemandeMotDePasse DemandeSuperPass(bool doctor, int mode) {
    DemandeMotDePasse d;
    d.genre = GenreMotDePasse::Superviseur;
    d.mode = mode;
    d.titre = doctor ? QStringLiteral("Mot de Passe DOCTOR")
                     : QStringLiteral("Mot de Passe : Superviseur");
    d.compte = doctor ? QStringLiteral("doctor") : QStringLiteral("superviseur");
    switch (mode) {
    case ModeSuperPass::ReSaisir:
        d.question = QStringLiteral("Vous devez d'abord ré-entrer le mot de passe");
        break;
    case ModeSuperPass::Nouveau:
        d.question = QStringLiteral("Entrer le nouveau mot de passe");
        break;
    case ModeSuperPass::Confirmer:
        d.question = QStringLiteral("Confirmer le nouveau mot de passe");
        break;
    default:
        d.question =
            doctor ? QStringLiteral("Entrez le mot de passe Doctor : ") : kQuestionSuperviseur;
    }
    d.libelleActuel = mode == ModeSuperPass::ReSaisir;
    // Only checking modes get a check; in the others d.controle stays empty.
    if (ModeSuperPass::Controle(mode)) {
        const QString compte = d.compte;
        // The account is captured by value, so the check does not depend on d once it is returned.
        d.controle = [compte](const QString& texte, const QString&) {
            return ControlerMotPasseCompte(compte, texte);
        };
    }
    return d;
}

namespace {
bool demander(bool doctor, int mode, QString& texte) {
    const int resultat = ServiceMessages().motDePasse(DemandeSuperPass(doctor, mode), texte);
    // A mode without a check returns false even when the user pressed OK.
    return resultat == 1 && ModeSuperPass::Controle(mode);
}
} // namespace

bool DemanderMotPasseSuperviseur(int mode, QString& texte) {
    return demander(false, mode, texte);
}

bool DemanderMotPasseDoctor(int mode, QString& texte) {
    return demander(true, mode, texte);
}
