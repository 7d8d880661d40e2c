#include "users/SelResponsable.h"

#include "app/Boutons.h"

#include "core/Erreur.h"
#include "core/Globales.h"
#include "core/Messages.h"
#include "settings/COption.h"
#include "users/CMedecin.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kListeResponsables = QStringLiteral("LISTE_RESPONSABLES");
} // namespace

TfSelResponsable::TfSelResponsable(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fSelResponsable"));
    setWindowTitle(QStringLiteral("Sélection de Médecins"));
    construire();
    remplir();
}

void TfSelResponsable::construire() {
    lInvite = new QLabel(QStringLiteral("Sélectionner les médecins pour lesquels \n"
                                        "vous êtes succeptible de travailler :"),
                         this);
    lInvite->setObjectName(QStringLiteral("lInvite"));
    lbMedecins = new QListWidget(this);
    lbMedecins->setObjectName(QStringLiteral("lbMedecins"));
    lbMedecins->setSelectionMode(QAbstractItemView::MultiSelection);
    connect(lbMedecins, &QListWidget::itemDoubleClicked, this, [this] { bOkClick(); });
    auto* boutons = RangeeBoutons(this, bOk, QStringLiteral("&Ok"), QStringLiteral("bOk"), bCancel,
                                  QStringLiteral("&Annuler"), QStringLiteral("bCancel"));
    connect(bOk, &QPushButton::clicked, this, &TfSelResponsable::bOkClick);
    connect(bCancel, &QPushButton::clicked, this, &TfSelResponsable::bCancelClick);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lInvite);
    l->addWidget(lbMedecins, 1);
    l->addLayout(boutons);
    resize(360, 380);
}

void TfSelResponsable::remplir() {
    if (!Medecins)
        return;
    QList<int> choisis;
    TCOptionItem* liste = nullptr;
    if (UtilisateurCourant && UtilisateurCourant->Options().Find(kListeResponsables, liste))
        choisis = TCUtilisateur::CodesResponsables(liste->valeur_chaine);
    const int n = Medecins->Count();
    for (int i = 0; i < n; ++i) {
        const TCMedecin* m = Medecins->MedecinByIndex(i);
        if (!m->EstMedecin || m->est_remplacant || m->EstCompteService())
            continue;
        auto* ligne = new QListWidgetItem(m->nom + QLatin1Char(' ') + m->prenom, lbMedecins);
        ligne->setData(Qt::UserRole, m->code_medecin);
        ligne->setSelected(choisis.contains(m->code_medecin));
    }
}

void TfSelResponsable::SansAnnuler() {
    m_avecAnnuler = false;
    bCancel->hide();
}

QString TfSelResponsable::codesSelectionnes() const {
    QStringList codes;
    for (int i = 0; i < lbMedecins->count(); ++i)
        if (lbMedecins->item(i)->isSelected())
            codes.append(QString::number(lbMedecins->item(i)->data(Qt::UserRole).toInt()));
    return codes.join(QLatin1Char(';'));
}

void TfSelResponsable::bOkClick() {
    const QString codes = codesSelectionnes();
    if (codes.isEmpty()) {
        MessageApp(this,
                   QStringLiteral("Vous devez sélectionner au moins un médecin responsable !"),
                   QStringLiteral("*APP*"), MsgFlag::Ok);
        return;
    }
    try {
        enregistrer(codes);
    } catch (...) {
        ErreurApp(this,
                  QStringLiteral("Erreur lors de la validation des médecins responsables en "
                                 "cours\r\nMessage : ") +
                      MessageErreurCourante(),
                  QStringLiteral("TfSelResponsable.bOkClick"));
    }
    accept();
}

void TfSelResponsable::enregistrer(const QString& codes) {
    if (!UtilisateurCourant)
        RaiseErreur(QStringLiteral("Aucun utilisateur connecté"),
                    QStringLiteral("TfSelResponsable.bOkClick"));
    TCUserOption& options = UtilisateurCourant->Options();
    TCOptionItem* item = nullptr;
    if (!options.Find(kListeResponsables, item)) {
        // Created with its value: the row is written once.
        options.Ajouter(options.code_medecin, kListeResponsables, true, 0, codes);
        return;
    }
    item->valeur_chaine = codes;
    item->Sauver(true);
}

void TfSelResponsable::bCancelClick() {
    reject();
}

// Without "&Annuler", Escape and the close cross do not close the dialog either.
void TfSelResponsable::reject() {
    if (m_avecAnnuler)
        QDialog::reject();
}
