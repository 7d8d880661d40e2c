/*
 * Builds the small dialog that asks for a new list model's name and type, and refuses to accept it
 * until both are given. The two radio buttons share a QButtonGroup, so at most one can be checked.
 * Neither is checked at the start, so Type stays -1 until the user picks one. Accepter shows a
 * message and returns false when the trimmed name is blank or no type is chosen.
 */
#include "patients/ListePatientNouveau.h"

#include "core/Messages.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TfListePatientNouveau::TfListePatientNouveau(QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fListePatientNouveau"),
                      QStringLiteral("Nouveau modèle de liste")) {
    auto* nom = new QLabel(QStringLiteral("Nom du modèle :"), this);
    eNom = new QLineEdit(this);
    eNom->setObjectName(QStringLiteral("eNom"));
    // The limit caps what can be typed. Nom trims it, so the name returned may be shorter.
    eNom->setMaxLength(49);
    nom->setBuddy(eNom);
    auto* type = new QGroupBox(QStringLiteral("Type de modèle :"), this);
    rbNormal = new QRadioButton(QStringLiteral("normal (colonnes)"), type);
    rbNormal->setObjectName(QStringLiteral("rbNormal"));
    rbFormulaire = new QRadioButton(QStringLiteral("formulaire multi-patients"), type);
    rbFormulaire->setObjectName(QStringLiteral("rbFormulaire"));
    auto* groupe = new QButtonGroup(this);
    groupe->addButton(rbNormal);
    groupe->addButton(rbFormulaire);
    auto* lt = new QVBoxLayout(type);
    lt->addWidget(rbNormal);
    lt->addWidget(rbFormulaire);
    auto* l = new QVBoxLayout(this);
    l->addWidget(nom);
    l->addWidget(eNom);
    l->addWidget(type);
    l->addStretch(1);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
    resize(340, 220);
}

QString TfListePatientNouveau::Nom() const {
    return eNom->text().trimmed();
}

int TfListePatientNouveau::Type() const {
    // Normal checked gives 0, form checked gives 1, and neither gives -1.
    return rbNormal->isChecked() ? 0 : (rbFormulaire->isChecked() ? 1 : -1);
}

bool TfListePatientNouveau::Accepter() {
    // A name made only of spaces counts as empty, because Nom trims it.
    if (Nom().isEmpty() || Type() < 0) {
        MessageApp(this, QStringLiteral("Vous devez spécifier un nom et un type de liste."),
                   TitreApp, MsgFlag::Ok);
        return false;
    }
    return true;
}
