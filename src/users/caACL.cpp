/*
 * Builds a two-list editor for one access list held in memory. The left tree holds the list's live
 * entries and the right tree holds the users who could still be added. Each row keeps a raw
 * pointer to its object in Qt::UserRole: a TCAclItem on the left, a TCMedecin on the right.
 * objetDe reads that pointer back. Initialiser must bind a list before the arrow buttons or
 * double-clicks can move anything. Each move updates the list object at once and then calls
 * OnChange.
 */
#include "users/caACL.h"

#include "core/Messages.h"
#include "core/StrMan.h"
#include "users/CAcl.h"
#include "users/CMedecin.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace {
// The row's entry (left list) or user (right list).
template <class T> T* objetDe(const QTreeWidgetItem* ligne) {
    // The pointer is not owned by the row. T must match the list the row came from: TCAclItem for
    // lvAutorises and TCMedecin for lvUtilisateurs. The pointed-to object must outlive the row.
    return reinterpret_cast<T*>(ligne->data(0, Qt::UserRole).value<quintptr>());
}
} // namespace

TccACL::TccACL(TCMedecins& medecins, QWidget* parent) : QWidget(parent), m_medecins(medecins) {
    setObjectName(QStringLiteral("ccACL"));
    lvAutorises = creerListe(this, "lvAutorises");
    lvUtilisateurs = creerListe(this, "lvUtilisateurs");
    bAccept = new QPushButton(this);
    bAccept->setObjectName(QStringLiteral("bAccept"));
    bAccept->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    bAccept->setToolTip(QStringLiteral("Autoriser l'utilisateur choisi"));
    bRefuse = new QPushButton(this);
    bRefuse->setObjectName(QStringLiteral("bRefuse"));
    bRefuse->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    bRefuse->setToolTip(QStringLiteral("Retirer l'autorisation choisie"));

    // Column 0 holds the authorised list, column 1 the two arrows centred between stretches, and
    // column 2 all users. Only columns 0 and 2 stretch, so the lists share any extra width and the
    // buttons keep their natural size.
    auto* grille = new QGridLayout(this);
    grille->addWidget(
        new QLabel(QStringLiteral("Personne autorisée à agir sur mes consultations"), this), 0, 0);
    grille->addWidget(new QLabel(QStringLiteral("Utilisateurs (liste complète) : "), this), 0, 2);
    grille->addWidget(lvAutorises, 1, 0);
    auto* boutons = new QVBoxLayout;
    boutons->addStretch();
    boutons->addWidget(bAccept);
    boutons->addWidget(bRefuse);
    boutons->addStretch();
    grille->addLayout(boutons, 1, 1);
    grille->addWidget(lvUtilisateurs, 1, 2);
    grille->addWidget(
        new QLabel(QStringLiteral("Pour autoriser tout le monde, laissez la liste vide."), this), 2,
        0, 1, 3);
    grille->addWidget(new QLabel(QStringLiteral("Pour interdire tout le monde, ajoutez votre  "
                                                "propre nom à liste"),
                                 this),
                      3, 0, 1, 3);
    grille->setColumnStretch(0, 1);
    grille->setColumnStretch(2, 1);

    // A double-click runs the same handler as the arrow beside that list. The handler then works
    // on the list's current row.
    connect(bAccept, &QPushButton::clicked, this, &TccACL::bAcceptClick);
    connect(bRefuse, &QPushButton::clicked, this, &TccACL::bRefuseClick);
    connect(lvUtilisateurs, &QTreeWidget::itemDoubleClicked, this, &TccACL::bAcceptClick);
    connect(lvAutorises, &QTreeWidget::itemDoubleClicked, this, &TccACL::bRefuseClick);
}

// Sorting is on by column 0 ascending, so rows show in label order whatever order they were added
// in.
QTreeWidget* TccACL::creerListe(QWidget* parent, const char* nom) {
    auto* liste = new QTreeWidget(parent);
    liste->setObjectName(QString::fromLatin1(nom));
    liste->setHeaderLabels({QStringLiteral("utilisateur")});
    liste->setRootIsDecorated(false);
    liste->setSortingEnabled(true);
    liste->sortByColumn(0, Qt::AscendingOrder);
    liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    return liste;
}

QString TccACL::libelle(const TCMedecin& medecin) {
    return StrMan().Compact(medecin.nom + QLatin1Char(' ') + medecin.prenom);
}

// The left row stores the access entry, not the user. bRefuseClick reads it back to flag or remove
// that entry.
void TccACL::ajouterAutorise(TCAclItem* item, const TCMedecin& medecin) {
    auto* ligne = new QTreeWidgetItem(lvAutorises, {libelle(medecin)});
    ligne->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item)));
}

void TccACL::ajouterUtilisateur(TCMedecin* medecin) {
    auto* ligne = new QTreeWidgetItem(lvUtilisateurs, {libelle(*medecin)});
    ligne->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(medecin)));
}

// Clearing OnChange here means a caller must set it again after each Initialiser. Deleted entries,
// and entries whose user ParCode cannot find, get no row but stay in the list. Service accounts
// never appear on either side.
void TccACL::Initialiser(TCAclMedecin* acl) {
    m_acl = acl;
    OnChange = nullptr;
    lvAutorises->clear();
    lvUtilisateurs->clear();
    for (int i = 0; i < acl->Count(); ++i) {
        TCAclItem* item = acl->Item(i);
        TCMedecin* medecin = nullptr;
        if (!item->Supprime && m_medecins.ParCode(item->code_medauth, medecin))
            ajouterAutorise(item, *medecin);
    }
    for (int i = 0; i < m_medecins.Count(); ++i) {
        TCMedecin* medecin = m_medecins.MedecinByIndex(i);
        if (!medecin->EstCompteService() && !acl->EstAutorise(medecin->code_medecin))
            ajouterUtilisateur(medecin);
    }
}

void TccACL::changer() {
    if (OnChange)
        OnChange();
}

// A current row that is not selected is refused, for example after clearSelection. The new entry
// links the list's owner (code_medecin) to the chosen user (code_medauth). Ajouter receives the
// entry and returns the pointer that the new left row keeps.
void TccACL::bAcceptClick() {
    QTreeWidgetItem* ligne = lvUtilisateurs->currentItem();
    if (!m_acl || !ligne || !ligne->isSelected()) {
        MessageApp(
            this,
            QStringLiteral("Vous devez d'abord sélectionner un élément dans la liste de droite."),
            TitreApp, MsgFlag::Ok);
        return;
    }
    TCMedecin* medecin = objetDe<TCMedecin>(ligne);
    auto item = std::make_unique<TCAclItem>();
    item->code_medecin = m_acl->code_medecin;
    item->code_medauth = medecin->code_medecin;
    ajouterAutorise(m_acl->Ajouter(std::move(item)), *medecin);
    delete ligne;
    changer();
}

// The user goes back to the right list before the row is deleted. An entry already stored
// (code_acl > 0) is only flagged Supprime, so the list still holds it. An unstored entry is handed
// to Retirer and is not used again afterwards.
void TccACL::bRefuseClick() {
    QTreeWidgetItem* ligne = lvAutorises->currentItem();
    if (!m_acl || !ligne || !ligne->isSelected()) {
        MessageApp(
            this,
            QStringLiteral("Vous devez d'abord sélectionner un élément dans la liste de gauche."),
            TitreApp, MsgFlag::Ok);
        return;
    }
    TCAclItem* item = objetDe<TCAclItem>(ligne);
    TCMedecin* medecin = nullptr;
    if (m_medecins.ParCode(item->code_medauth, medecin))
        ajouterUtilisateur(medecin);
    delete ligne;
    if (item->code_acl > 0)
        item->Supprime = true;
    else
        m_acl->Retirer(item);
    changer();
}
