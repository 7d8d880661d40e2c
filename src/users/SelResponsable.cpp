/*
 * Lists the practice's doctors for multiple selection, preselecting the codes stored in the
 * logged-in user's LISTE_RESPONSABLES option. On acceptance the selected codes are joined with ';'
 * and written back into that option, which is created if it is missing.
 */
#include "users/SelResponsable.h"

#include "contexte/Contexte.h"
#include "core/Erreur.h"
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

TfSelResponsable::TfSelResponsable(TContexte& contexte, QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fSelResponsable"),
                      QStringLiteral("Sélection de Médecins")),
      m_contexte(contexte) {
    construire();
    // remplir needs the list widget, so construire must run first.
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
    auto* l = new QVBoxLayout(this);
    l->addWidget(lInvite);
    l->addWidget(lbMedecins, 1);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
    // A double-click on a doctor acts like pressing "&Ok", which accepts the current selection.
    connect(lbMedecins, &QListWidget::itemDoubleClicked, bOk, &QPushButton::click);
    resize(360, 380);
}

void TfSelResponsable::remplir() {
    QList<int> choisis;
    TCOptionItem* liste = nullptr;
    TCUtilisateur* utilisateur = m_contexte.UtilisateurCourant();
    // With no logged-in user or no stored option, no doctor is preselected.
    if (utilisateur && utilisateur->Options().Find(kListeResponsables, liste))
        choisis = TCUtilisateur::CodesResponsables(liste->valeur_chaine);
    TCMedecins& medecins = m_contexte.Medecins();
    const int n = medecins.Count();
    for (int i = 0; i < n; ++i) {
        const TCMedecin* m = medecins.MedecinByIndex(i);
        // Entries that are not doctors, replacement doctors and service accounts are left out of
        // the list.
        if (!m->EstMedecin || m->est_remplacant || m->EstCompteService())
            continue;
        auto* ligne = new QListWidgetItem(m->nom + QLatin1Char(' ') + m->prenom, lbMedecins);
        // The code kept on the row is what codesSelectionnes reads back when building the saved
        // value.
        ligne->setData(Qt::UserRole, m->code_medecin);
        ligne->setSelected(choisis.contains(m->code_medecin));
    }
}

QString TfSelResponsable::codesSelectionnes() const {
    QStringList codes;
    for (int i = 0; i < lbMedecins->count(); ++i)
        if (lbMedecins->item(i)->isSelected())
            codes.append(QString::number(lbMedecins->item(i)->data(Qt::UserRole).toInt()));
    // The codes follow the list order: with doctors 3 and 17 selected, the value is "3;17".
    return codes.join(QLatin1Char(';'));
}

bool TfSelResponsable::Accepter() {
    const QString codes = codesSelectionnes();
    // With nothing selected, the message is shown and false keeps the dialog open.
    if (codes.isEmpty()) {
        MessageApp(this,
                   QStringLiteral("Vous devez sélectionner au moins un médecin responsable !"),
                   TitreApp, MsgFlag::Ok);
        return false;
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
    return true;
}

void TfSelResponsable::enregistrer(const QString& codes) {
    TCUtilisateur* utilisateur = m_contexte.UtilisateurCourant();
    // This case is reported through RaiseErreur; Accepter catches whatever it throws.
    if (!utilisateur)
        RaiseErreur(QStringLiteral("Aucun utilisateur connecté"),
                    QStringLiteral("TfSelResponsable.bOkClick"));
    TCUserOption& options = utilisateur->Options();
    TCOptionItem* item = nullptr;
    if (!options.Find(kListeResponsables, item)) {
        // Created with its value: the row is written once.
        options.Ajouter(options.code_medecin, kListeResponsables, true, 0, codes);
        return;
    }
    // An existing option is updated and saved in place.
    item->valeur_chaine = codes;
    item->Sauver(true);
}
