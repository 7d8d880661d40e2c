/*
 * Lists the telephone types held by the context's references and returns the code of the one
 * chosen. Each show clears the list, refills it and resets the code to 0; each row keeps its
 * type's code in Qt::UserRole. Double-clicking a row clicks "&Ok", so a choice always passes
 * through Accepter, which is the only place the code is set.
 */
#include "ui/SelTypeTelephone.h"

#include "contexte/Contexte.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CReferences.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfSelTypeTelephone::TfSelTypeTelephone(TContexte& contexte, QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fSelTypeTelephone"),
                      QStringLiteral("Sélection du Type de Téléphone")),
      m_contexte(contexte) {
    auto* invite = new QLabel(QStringLiteral("Sélectionnez le type de téléphone voulu :"), this);
    lstTel = new QListWidget(this);
    lstTel->setObjectName(QStringLiteral("lstTel"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(invite);
    l->addWidget(lstTel, 1);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
    // Double-clicking goes through the Ok button, so it gets the same check and the same result as
    // pressing Ok.
    connect(lstTel, &QListWidget::itemDoubleClicked, bOk, &QPushButton::click);
    resize(320, 300);
}

void TfSelTypeTelephone::showEvent(QShowEvent* evenement) {
    m_code = 0;
    // Refilled on every show, so the list matches the current references and rows are not added
    // twice.
    lstTel->clear();
    TCReferences& references = m_contexte.References();
    try {
        const int n = references.NbTypesTelephone();
        for (int i = 0; i < n; ++i) {
            const TCReferenceItem* type = references.TypeTelephone(i);
            auto* ligne = new QListWidgetItem(type->libelle, lstTel);
            ligne->setData(Qt::UserRole, type->code);
        }
    } catch (const EErreur& e) {
        // After an EErreur the error is reported and the rows added before the failure stay; the
        // dialog is still shown.
        ErreurApp(this, e.message(), QStringLiteral("TfSelTypeTelephone.FormShow"));
    }
    TfPetitDialogue::showEvent(evenement);
}

bool TfSelTypeTelephone::Accepter() {
    const QListWidgetItem* ligne = lstTel->currentItem();
    // A row can be current without being selected, for example after a Ctrl-click deselects it;
    // that case is refused like no row at all.
    if (!ligne || !ligne->isSelected()) {
        MessageApp(this, QStringLiteral("Vous devez sélectionner un élément (ou annuler)"),
                   TitreApp, MsgFlag::Ok);
        return false;
    }
    m_code = ligne->data(Qt::UserRole).toInt();
    return true;
}
