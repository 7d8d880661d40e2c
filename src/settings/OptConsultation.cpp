/*
 * Builds the consultation-steps options page on a TCDeroulementConsultation: a list of step types
 * with add, remove and move buttons, and three sliders for the number of open titles. Afficher
 * fills the list from the data's types, and Recueillir writes the list's order back. The sliders
 * are tied to their fields through Lier. Each row carries its step type under kRoleType, which is
 * all that Recueillir and contient read; the shown text comes from TCEtape::LibelleType.
 */
#include "settings/OptConsultation.h"

#include "core/Messages.h"
#include "settings/COption.h"
#include "users/CMedecin.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data role under which each row stores its step type number.
constexpr int kRoleType = Qt::UserRole;
}

TfOptConsultation::TfOptConsultation(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCDeroulementConsultation>(contexte, proprietaire) {
    auto* page = new QVBoxLayout(Contenu());

    // The group's caption is the one the stations have always shown.
    auto* groupeEtapes =
        new QGroupBox(QStringLiteral(" Liste des Types de Téléphones "), Contenu());
    auto* ligneEtapes = new QHBoxLayout(groupeEtapes);
    lvEtapes = new QTreeWidget(groupeEtapes);
    lvEtapes->setObjectName(QStringLiteral("lvEtapes"));
    lvEtapes->setHeaderLabels({QStringLiteral("Libellé")});
    lvEtapes->setRootIsDecorated(false);
    ligneEtapes->addWidget(lvEtapes, 1);
    auto* boutons = new QVBoxLayout;
    const auto bouton = [&](const char* nom, const QString& texte) {
        auto* b = new QPushButton(texte, groupeEtapes);
        b->setObjectName(QString::fromLatin1(nom));
        boutons->addWidget(b);
        return b;
    };
    bAjouter = bouton("bAjouter", QStringLiteral("&Ajouter"));
    bSupprimer = bouton("bSupprimer", QStringLiteral("&Supprimer"));
    bMonter = bouton("bMonter", QStringLiteral("Monter"));
    bDescendre = bouton("bDescendre", QStringLiteral("Descendre"));
    boutons->addStretch(1);
    ligneEtapes->addLayout(boutons);
    page->addWidget(groupeEtapes, 1);

    auto* groupeTitres = new QGroupBox(QStringLiteral(" Nombre de titres ouverts "), Contenu());
    auto* grille = new QGridLayout(groupeTitres);
    // Object names and captions of the three sliders, in the order of the grid's rows and of
    // tbConsultation, tbSynthese and tbOrdonnance below.
    const std::pair<const char*, QString> curseurs[] = {
        {"tbConsultation", QStringLiteral("Consultation : ")},
        {"tbSynthese", QStringLiteral("Synthèses : ")},
        {"tbOrdonnance", QStringLiteral("Ordonnance : ")}};
    QSlider* crees[3];
    for (int i = 0; i < 3; ++i) {
        QLabel* valeur = nullptr;
        crees[i] = curseur(QString::fromLatin1(curseurs[i].first), valeur);
        // curseur creates the value label under Contenu; here it is moved into the group beside
        // its slider.
        valeur->setParent(groupeTitres);
        grille->addWidget(new QLabel(curseurs[i].second, groupeTitres), i, 0);
        grille->addWidget(crees[i], i, 1);
        grille->addWidget(valeur, i, 2);
    }
    // The empty fourth column takes the spare width, keeping the fixed-width sliders on the left.
    grille->setColumnStretch(3, 1);
    tbConsultation = crees[0];
    tbSynthese = crees[1];
    tbOrdonnance = crees[2];
    page->addWidget(groupeTitres);

    Lier(tbConsultation, &TCDeroulementConsultation::ntoConsultation);
    Lier(tbSynthese, &TCDeroulementConsultation::ntoSynthese);
    Lier(tbOrdonnance, &TCDeroulementConsultation::ntoOrdonnance);

    connect(bAjouter, &QPushButton::clicked, this, [this] { bAjouterClick(); });
    connect(bSupprimer, &QPushButton::clicked, this, [this] { bSupprimerClick(); });
    connect(bMonter, &QPushButton::clicked, this, [this] { deplacer(-1); });
    connect(bDescendre, &QPushButton::clicked, this, [this] { deplacer(1); });
}

QSlider* TfOptConsultation::curseur(const QString& nom, QLabel*& valeur) {
    auto* s = new QSlider(Qt::Horizontal, Contenu());
    s->setObjectName(nom);
    // Whole steps from 0 to NtoMaximum; a page step of 1 makes a click beside the handle move the
    // value by one.
    s->setRange(0, TCDeroulementConsultation::NtoMaximum);
    s->setPageStep(1);
    s->setTickPosition(QSlider::TicksBelow);
    s->setFixedWidth(260);
    valeur = new QLabel(QStringLiteral("0"), Contenu());
    valeur->setObjectName(nom + QStringLiteral("Valeur"));
    // Wide enough for two digits plus 4 pixels, so values up to 99 fit without widening the label.
    valeur->setMinimumWidth(valeur->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 4);
    // The label follows every value change, including setValue calls made from code, so it also
    // shows values set when the page is filled.
    connect(s, &QSlider::valueChanged, valeur,
            [valeur](int v) { valeur->setText(QString::number(v)); });
    return s;
}

std::unique_ptr<TCDeroulementConsultation> TfOptConsultation::CreerDonnees() {
    return std::make_unique<TCDeroulementConsultation>(Contexte().Connexion(),
                                                       Contexte().UtilisateurCourant()->Options());
}

void TfOptConsultation::ajouterLigne(int type) {
    auto* ligne = new QTreeWidgetItem(lvEtapes, {TCEtape::LibelleType(type)});
    ligne->setData(0, kRoleType, type);
}

bool TfOptConsultation::contient(int type) const {
    for (int i = 0; i < lvEtapes->topLevelItemCount(); ++i)
        if (lvEtapes->topLevelItem(i)->data(0, kRoleType).toInt() == type)
            return true;
    return false;
}

void TfOptConsultation::Afficher() {
    lvEtapes->clear();
    // The list is rebuilt from the data, in the data's order.
    for (int type : std::as_const(Donnees().types))
        ajouterLigne(type);
}

void TfOptConsultation::Recueillir() {
    // The data's types are replaced by the rows' types from top to bottom, so the order set with
    // Monter and Descendre is the order kept.
    Donnees().types.clear();
    for (int i = 0; i < lvEtapes->topLevelItemCount(); ++i)
        Donnees().types.append(lvEtapes->topLevelItem(i)->data(0, kRoleType).toInt());
}

void TfOptConsultation::bAjouterClick() {
    QStringList libelles;
    // Choice i (counted from 0) stands for step type i + 1: choosing the third entry adds type 3.
    for (int type = 1; type <= TCEtapes::NombreEtapes; ++type)
        libelles.append(TCEtape::LibelleAjout(type));
    int index = -1;
    if (ChoisirElement(QStringLiteral("Etapes"), QStringLiteral("Sélectionnez l'étape à ajouter"),
                       libelles, index) == 1 &&
        index >= 0 && index < libelles.size()) {
        const int type = index + 1;
        // A step type may appear only once; a duplicate is refused with a message.
        if (contient(type))
            MessageApp(this, QStringLiteral("Cette étape est déjà présente."), TitreApp,
                       MsgFlag::Ok | MsgFlag::Information);
        else
            ajouterLigne(type);
    }
    SetModifie(true);
}

void TfOptConsultation::bSupprimerClick() {
    QTreeWidgetItem* ligne = lvEtapes->currentItem();
    if (!ligne) {
        MessageApp(this, QStringLiteral("Vous devez sélectionner une étape !"), TitreApp,
                   MsgFlag::Ok | MsgFlag::Avertissement);
        return;
    }
    // Deleting the item also takes it out of the tree.
    delete ligne;
    SetModifie(true);
}

void TfOptConsultation::deplacer(int sens) {
    QTreeWidgetItem* ligne = lvEtapes->currentItem();
    if (!ligne)
        return;
    const int de = lvEtapes->indexOfTopLevelItem(ligne);
    const int vers = de + sens;
    // Moving the first row up or the last row down does nothing.
    if (vers < 0 || vers >= lvEtapes->topLevelItemCount())
        return;
    // The row is taken out and put back at the new index, then made current again so that repeated
    // clicks keep moving the same row.
    lvEtapes->takeTopLevelItem(de);
    lvEtapes->insertTopLevelItem(vers, ligne);
    lvEtapes->setCurrentItem(ligne);
    SetModifie(true);
}
