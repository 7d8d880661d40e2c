/*
 * Builds the personal accounting options page: a checkbox for the user's own receipts, two lists
 * to allow or refuse other users, and the key editor. The page works on a TCRecettePersonnelle
 * made over the current user and the shared personal key list. Afficher fills the widgets from
 * that data, Recueillir copies the allowed codes and the editor's change flag back, Enregistre
 * clears both flags, and FormClose empties the key list. Moving a user between the lists and any
 * change in the editor mark the page modified.
 */
#include "accounting/OptCompta.h"

#include "accounting/cCleActe.h"
#include "core/Messages.h"
#include "users/CMedecin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QListWidget* listeUtilisateurs(QWidget* parent, const char* nom, const QString& titre) {
    auto* liste = new QListWidget(parent);
    liste->setObjectName(QString::fromLatin1(nom));
    liste->setAccessibleName(titre);
    // Both lists sort by text, so a moved user lands in name order rather than at the end.
    liste->setSortingEnabled(true);
    return liste;
}
} // namespace

TfOptCompta::TfOptCompta(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCRecettePersonnelle>(contexte, proprietaire) {
    setObjectName(QStringLiteral("fOptCompta"));
    auto* colonne = new QVBoxLayout(Contenu());

    chkRecette = new QCheckBox(QStringLiteral("J'ai un système de recette à mon nom"), Contenu());
    chkRecette->setObjectName(QStringLiteral("chkRecette"));
    colonne->addWidget(chkRecette);

    gbAutorisation = new QGroupBox(
        QStringLiteral(" et j'autorise les utilisateurs suivant à y accéder "), Contenu());
    gbAutorisation->setObjectName(QStringLiteral("gbAutorisation"));
    auto* grille = new QGridLayout(gbAutorisation);
    lbAutorises =
        listeUtilisateurs(gbAutorisation, "lbAutorises", QStringLiteral("Utilisateurs autorisés"));
    lbRefuses =
        listeUtilisateurs(gbAutorisation, "lbRefuses", QStringLiteral("Utilisateurs refusés"));
    bAccept = new QPushButton(QStringLiteral("<< Autoriser"), gbAutorisation);
    bAccept->setObjectName(QStringLiteral("bAccept"));
    bRefuse = new QPushButton(QStringLiteral("Refuser >>"), gbAutorisation);
    bRefuse->setObjectName(QStringLiteral("bRefuse"));
    grille->addWidget(new QLabel(QStringLiteral("Utilisateurs autorisés"), gbAutorisation), 0, 0);
    grille->addWidget(new QLabel(QStringLiteral("Utilisateurs refusés"), gbAutorisation), 0, 2);
    grille->addWidget(lbAutorises, 1, 0);
    auto* boutons = new QVBoxLayout();
    boutons->addStretch(1);
    boutons->addWidget(bAccept);
    boutons->addWidget(bRefuse);
    boutons->addStretch(1);
    grille->addLayout(boutons, 1, 1);
    grille->addWidget(lbRefuses, 1, 2);
    colonne->addWidget(gbAutorisation, 1);

    auto* gbCles = new QGroupBox(QStringLiteral(" Mes clés d'actes "), Contenu());
    gbCles->setObjectName(QStringLiteral("gbCles"));
    auto* cadre = new QVBoxLayout(gbCles);
    ccCleActe = new TccCleActe(gbCles);
    cadre->addWidget(ccCleActe);
    colonne->addWidget(gbCles, 2);

    Lier(static_cast<QAbstractButton*>(chkRecette), &TCRecettePersonnelle::active);
    connect(chkRecette, &QCheckBox::toggled, this, &TfOptCompta::chkRecetteClick);
    connect(bAccept, &QPushButton::clicked, this, &TfOptCompta::bAcceptClick);
    connect(bRefuse, &QPushButton::clicked, this, &TfOptCompta::bRefuseClick);
    connect(ccCleActe, &TccCleActe::changement, this, [this] { SetModifie(true); });
}

std::unique_ptr<TCRecettePersonnelle> TfOptCompta::CreerDonnees() {
    return std::make_unique<TCRecettePersonnelle>(Contexte().UtilisateurCourant(),
                                                  Contexte().ClesActesPersonnelles());
}

void TfOptCompta::Afficher() {
    afficherUtilisateurs();
    // The group is shown only while the checkbox is checked; chkRecetteClick keeps it that way
    // afterwards.
    gbAutorisation->setVisible(chkRecette->isChecked());
    ccCleActe->Remplir(&Donnees().Cles());
}

void TfOptCompta::afficherUtilisateurs() {
    lbAutorises->clear();
    lbRefuses->clear();
    const QStringList& autorises = Donnees().autorises;
    TCMedecins& medecins = Contexte().Medecins();
    for (int i = 0; i < medecins.Count(); ++i) {
        const TCMedecin& medecin = *medecins.MedecinByIndex(i);
        // Doctors and the supervisor appear in neither list; since Recueillir rebuilds the codes
        // from lbAutorises alone, a stored code of such a user is dropped at the next save.
        if (medecin.EstDoctor() || medecin.EstSuperviseur())
            continue;
        auto* entree = new QListWidgetItem(medecin.nom + QLatin1Char(' ') + medecin.prenom);
        // The code is kept in UserRole for Recueillir. The membership test compares text, so code
        // 8 matches "8" but not "08".
        entree->setData(Qt::UserRole, medecin.code_medecin);
        (autorises.contains(QString::number(medecin.code_medecin)) ? lbAutorises : lbRefuses)
            ->addItem(entree);
    }
}

void TfOptCompta::chkRecetteClick() {
    gbAutorisation->setVisible(chkRecette->isChecked());
}

bool TfOptCompta::deplacer(QListWidget* de, QListWidget* vers) {
    QListWidgetItem* entree = de->currentItem();
    // A current item that is not selected counts as no selection, and the caller then shows its
    // message.
    if (!entree || !entree->isSelected())
        return false;
    // takeItem removes the item without deleting it; vers takes ownership.
    vers->addItem(de->takeItem(de->row(entree)));
    vers->setCurrentItem(entree);
    SetModifie(true);
    return true;
}

void TfOptCompta::bAcceptClick() {
    if (!deplacer(lbRefuses, lbAutorises))
        MessageApp(
            this,
            QStringLiteral("Vous devez sélectionner un utilisateur dans la liste de droite !"),
            TitreApp, MsgFlag::Ok);
}

void TfOptCompta::bRefuseClick() {
    if (!deplacer(lbAutorises, lbRefuses))
        MessageApp(
            this,
            QStringLiteral("Vous devez sélectionner un utilisateur dans la liste de gauche !"),
            TitreApp, MsgFlag::Ok);
}

void TfOptCompta::Valider() {
    // The edit still open in the key editor is checked first; when it is refused, EchecValider
    // runs and the base Valider does not.
    if (ccCleActe->ValiderEdition())
        TfOptPage<TCRecettePersonnelle>::Valider();
    else
        EchecValider();
}

void TfOptCompta::Recueillir() {
    QStringList codes;
    for (int i = 0; i < lbAutorises->count(); ++i)
        codes << QString::number(lbAutorises->item(i)->data(Qt::UserRole).toInt());
    Donnees().autorises = codes;
    Donnees().ClesModifiees = ccCleActe->Change;
}

void TfOptCompta::Enregistre() {
    ccCleActe->Change = false;
    Donnees().ClesModifiees = false;
}

void TfOptCompta::FormClose() {
    TfOptPage<TCRecettePersonnelle>::FormClose();
    // The editor is given null before the shared list is emptied, since Vider destroys the key
    // objects it was showing.
    ccCleActe->Remplir(nullptr);
    Contexte().ClesActesPersonnelles().Vider();
}
