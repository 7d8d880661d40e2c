/*
 * Shows a label, a locked combo box of groups and an unlock button in one row. Initialiser fills
 * the combo from the context's reference data, selects the current user's group and locks the list
 * again. GetGroupe reads the chosen code back. The unlock button asks for the supervisor password
 * through DeverrouillerSuperviseur; only when that succeeds does it enable the list and emit
 * OnDeverrouiller.
 */
#include "ui/caGroupeSelect.h"

#include "contexte/Contexte.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "references/CReferences.h"
#include "users/CMedecin.h"
#include "users/CMotDePasse.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

TccGroupeSelect::TccGroupeSelect(TContexte& contexte, QWidget* parent)
    : QWidget(parent), m_contexte(contexte) {
    setObjectName(QStringLiteral("ccGroupeSelect"));
    lGroupe = new QLabel(QStringLiteral("Groupe : "), this);
    lGroupe->setObjectName(QStringLiteral("lGroupe"));
    cbGroupe = new QComboBox(this);
    cbGroupe->setObjectName(QStringLiteral("cbGroupe"));
    // Locked from the start; only bUnLockClick enables it.
    cbGroupe->setEnabled(false);
    bUnLock = new QToolButton(this);
    bUnLock->setObjectName(QStringLiteral("bUnLock"));
    bUnLock->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    bUnLock->setToolTip(QStringLiteral("Paramétrer un autre groupe"));
    connect(bUnLock, &QToolButton::clicked, this, &TccGroupeSelect::bUnLockClick);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(lGroupe);
    l->addWidget(cbGroupe, 1);
    l->addWidget(bUnLock);
}

void TccGroupeSelect::Initialiser(bool avecSysteme) {
    try {
        remplir(avecSysteme);
        selectionnerGroupeUtilisateur();
    } catch (...) {
        ErreurApp(this, MessageErreurCourante(), QStringLiteral("caGroupeSelect.Initialiser"));
    }
    // Runs after the catch as well, so the list is locked again even when filling or selecting
    // failed.
    cbGroupe->setEnabled(false);
}

void TccGroupeSelect::remplir(bool avecSysteme) {
    cbGroupe->clear();
    TCReferences& references = m_contexte.References();
    const int n = references.NbGroupes();
    for (int i = 0; i < n; ++i) {
        TCRefGroupeItem* groupe = references.Groupe(i);
        // The comparison is done in lowercase and against both spellings, so "Système", "SYSTEME"
        // and "systeme" are all left out when avecSysteme is false.
        const QString libelle = StrMan().LowerStr(groupe->libelle);
        if (!avecSysteme &&
            (libelle == QStringLiteral("système") || libelle == QStringLiteral("systeme")))
            continue;
        // The shown text is the label as stored, not the lowercased copy; the item's data carries
        // the group itself as a TCReferenceItem pointer.
        cbGroupe->addItem(groupe->libelle,
                          QVariant::fromValue(static_cast<TCReferenceItem*>(groupe)));
    }
}

void TccGroupeSelect::selectionnerGroupeUtilisateur() {
    const TCUtilisateur* utilisateur = m_contexte.UtilisateurCourant();
    // Without a current user, or without its doctor record, the code searched for is 0.
    const int code = utilisateur && utilisateur->Medecin ? utilisateur->Medecin->code_groupe : 0;
    TCReferences::SelectionnerCode(*cbGroupe, code);
    // For instance, a user of the système group whose list was filled without it ends here with
    // the message below.
    if (cbGroupe->currentIndex() < 0)
        ErreurApp(this,
                  QStringLiteral("Impossible de retrouver le groupe de l'utilisateur en cours !"),
                  QStringLiteral("caGroupeSelect.Initialiser"));
}

int TccGroupeSelect::GetGroupe() {
    // The code is read before the index check, but it is returned only when a row is selected;
    // otherwise the error is shown and 0 is returned.
    const int code = TCReferences::CodeSelectionne(*cbGroupe);
    if (cbGroupe->currentIndex() >= 0)
        return code;
    ErreurApp(this,
              QStringLiteral("Il y a eu un problème dans la gestion de la sélection du groupe."),
              QStringLiteral("TccGroupeSelect.GetGroupe"));
    return 0;
}

void TccGroupeSelect::bUnLockClick() {
    // On a refused password the list stays disabled and no signal is sent.
    if (!DeverrouillerSuperviseur(m_contexte)) {
        MessageApp(this,
                   QStringLiteral("Il faut le mode de passe Superviseur pour accéder au "
                                  "paramétrage des autres groupes."),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    cbGroupe->setEnabled(true);
    // Emitted after enabling, so a page reacting to it finds the combo already editable.
    Q_EMIT OnDeverrouiller();
}
