/*
 * Builds the station's options page for document-management files, in three group boxes: the list
 * of extension-to-application associations, three extension lists that choose how a file is
 * printed or whether it is ignored, and the automatic multiple-integration settings. Afficher
 * copies the data object into the widgets and Recueillir copies them back. Every user action in
 * between marks the page modified through SetModifie. The wait time, the auto checkbox and the
 * folder are also bound to data fields with Lier. The association dialog and the folder dialog are
 * reached only through the executerDialogue and choisirDossier function members, so either can be
 * swapped out. An extension is accepted into one of the three lists only if none of the three
 * already holds it.
 */
#include "gateways/OptAssociationGed.h"

#include "core/Messages.h"
#include "gateways/AssociationGed.h"
#include "settings/COptionEx.h"
#include "ui/OutilsEcran.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

// Message shown by extensionAcceptee when the typed extension is already in any of the three print
// lists.
const QString TfOptAssociationGed::TexteExtensionDefinie =
    QStringLiteral("Insertion/Modification impossible : cette extension est déjà définie dans une "
                   "des listes pour la GED.");
const QString TfOptAssociationGed::TitreControleExtensions =
    QStringLiteral("Contrôle de définition des extensions :");

namespace {
// Flat, single-selection list without root decoration; its object name is taken from nom.
QTreeWidget* creerListe(QWidget* parent, const QStringList& colonnes, const char* nom) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(nom));
    l->setHeaderLabels(colonnes);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

bool confirmer(const QObject* proprietaire, const QString& question) {
    // True only when the answer is Oui; any other result, including closing the box, counts as a
    // refusal.
    return MessageApp(proprietaire, question, TitreApp,
                      MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question) == MsgResultat::Oui;
}
} // namespace

TfOptAssociationGed::TfOptAssociationGed(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCAssociationsGed>(contexte, proprietaire) {
    // The default runs the dialog modally and returns QDialog's result code, which
    // editerAssociation compares with QDialog::Accepted.
    executerDialogue = [](TfAssociationGed& d) { return d.exec(); };
    choisirDossier = [](QWidget* parent, const QString& depart) {
        // The dialog lets the user create the folder.
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Sélection du dossier"),
                                                 depart);
    };
    // Stretch 3 and 2 share the extra height between the association list and the print lists; the
    // integration box gets none.
    auto* page = new QVBoxLayout(Contenu());
    page->addWidget(creerOuverture(), 3);
    page->addWidget(creerImprimer(), 2);
    page->addWidget(creerIntegration());

    // Recueillir also writes integrationAuto and dossierAuto explicitly, so these two reach the
    // data even when the bound fields report no change.
    Lier(zTpsAttenteGED, &TCAssociationsGed::tpsAttente);
    // The cast binds the checkbox through its QAbstractButton base.
    Lier(static_cast<QAbstractButton*>(chkGedAuto), &TCAssociationsGed::integrationAuto);
    Lier(zGedAutoPath, &TCAssociationsGed::dossierAuto);

    connect(bAjouter, &QPushButton::clicked, this, [this] { bAjouterClick(); });
    connect(bModifier, &QPushButton::clicked, this, [this] { bModifierClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    // Each entry ties one extension list to its add, change and delete buttons. Each lambda
    // captures its own list, so one set of handlers serves all three lists. The pairing must match
    // the members filled in creerImprimer.
    const struct {
        QTreeWidget* liste;
        QPushButton *ajouter, *modifier, *supprimer;
    } listes[] = {{lvSalvioDraw, bAjouterExtSalvioDraw, BitBtn3, BitBtn4},
                  {lvWindows, bAjouterExtWindows, BitBtn6, BitBtn7},
                  {lvIgnore, BitBtn2, BitBtn5, BitBtn8}};
    for (const auto& l : listes) {
        QTreeWidget* lst = l.liste;
        connect(l.ajouter, &QPushButton::clicked, this, [this, lst] { ajouterExtension(lst); });
        connect(l.modifier, &QPushButton::clicked, this, [this, lst] { modifierExtension(lst); });
        connect(l.supprimer, &QPushButton::clicked, this, [this, lst] { supprimerExtension(lst); });
    }
    // A double-click on the association list edits the association; on any of the three extension
    // lists it edits the extension.
    for (QTreeWidget* lst : {lv, lvSalvioDraw, lvWindows, lvIgnore})
        connect(lst, &QTreeWidget::itemDoubleClicked, this, [this, lst] { lvDblClick(lst); });
    connect(chkGedAuto, &QCheckBox::clicked, this, [this] { chkGedAutoClick(); });
    // The multiple-selection box runs the same handler, which refreshes the enabled states and
    // marks the page modified.
    connect(chkGedMultiSelect, &QCheckBox::clicked, this, [this] { chkGedAutoClick(); });
    connect(bGedAutoSelect, &QPushButton::clicked, this, [this] { bGedAutoSelectClick(); });
}

QWidget* TfOptAssociationGed::creerOuverture() {
    auto* groupe = new QGroupBox(QStringLiteral("Ouverture"), Contenu());
    auto* g = new QGridLayout(groupe);
    auto* texte = new QLabel(
        QStringLiteral("Salvío est capable de lancer les applications associées, par Windows, aux "
                       "différents types de fichiers.\n\nCe module permet d'établir des "
                       "associations autres que les associations par défaut."),
        groupe);
    texte->setWordWrap(true);
    // Column 0 holds the extension and column 1 the application; Recueillir reads them back in
    // that order.
    lv = creerListe(groupe, {QStringLiteral("extension"), QStringLiteral("Application")}, "lv");
    lv->header()->resizeSection(0, 90);
    bAjouter = BoutonNomme(groupe, QStringLiteral("bAjouter"), QStringLiteral("&Ajouter"));
    bModifier = BoutonNomme(groupe, QStringLiteral("bModifier"), QStringLiteral("&Modifier"));
    BitBtn1 = BoutonNomme(groupe, QStringLiteral("BitBtn1"), QStringLiteral("&Supprimer"));
    auto* boutons = new QVBoxLayout;
    boutons->addWidget(bAjouter);
    boutons->addWidget(bModifier);
    boutons->addWidget(BitBtn1);
    boutons->addStretch(1);
    g->addWidget(texte, 0, 0, 1, 2);
    g->addWidget(lv, 1, 0);
    g->addLayout(boutons, 1, 1);
    // Row 1 takes the extra height, so the list grows and the explanation text keeps its size.
    g->setRowStretch(1, 1);
    return groupe;
}

QWidget* TfOptAssociationGed::creerListeExtensions(const QString& titre, QTreeWidget*& lst,
                                                   const char* nomListe, QPushButton*& ajouter,
                                                   const char* nomAjouter, QPushButton*& modifier,
                                                   const char* nomModifier, QPushButton*& supprimer,
                                                   const char* nomSupprimer) {
    // The list and button pointers are passed by reference so the members exist before the
    // constructor connects them. The frame has no parent until it is added to the layout in
    // creerImprimer.
    auto* cadre = new QWidget;
    auto* g = new QGridLayout(cadre);
    // No margins, since the frame sits inside the "Imprimer" group box, which has its own.
    g->setContentsMargins(0, 0, 0, 0);
    auto* libelle = new QLabel(titre, cadre);
    libelle->setWordWrap(true);
    lst = creerListe(cadre, {QStringLiteral("extension")}, nomListe);
    ajouter = BoutonNomme(cadre, nomAjouter, QStringLiteral("&Ajouter"));
    modifier = BoutonNomme(cadre, nomModifier, QStringLiteral("&Modifier"));
    supprimer = BoutonNomme(cadre, nomSupprimer, QStringLiteral("&Supprimer"));
    auto* boutons = new QVBoxLayout;
    boutons->addWidget(ajouter);
    boutons->addWidget(modifier);
    boutons->addWidget(supprimer);
    boutons->addStretch(1);
    g->addWidget(libelle, 0, 0, 1, 2);
    g->addWidget(lst, 1, 0);
    g->addLayout(boutons, 1, 1);
    return cadre;
}

QWidget* TfOptAssociationGed::creerImprimer() {
    auto* groupe = new QGroupBox(QStringLiteral("Imprimer"), Contenu());
    auto* v = new QVBoxLayout(groupe);
    auto* h = new QHBoxLayout;
    h->addWidget(
        creerListeExtensions(QStringLiteral("Imprimer les extensions suivantes avec SalvíoDraw :"),
                             lvSalvioDraw, "lvSalvioDraw", bAjouterExtSalvioDraw,
                             "bAjouterExtSalvioDraw", BitBtn3, "BitBtn3", BitBtn4, "BitBtn4"));
    h->addWidget(creerListeExtensions(
        QStringLiteral("Imprimer les extensions suivantes avec Windows :"), lvWindows, "lvWindows",
        bAjouterExtWindows, "bAjouterExtWindows", BitBtn6, "BitBtn6", BitBtn7, "BitBtn7"));
    // The "ignore" list uses BitBtn2, BitBtn5 and BitBtn8 for add, change and delete, the same
    // triple as in the constructor's table.
    h->addWidget(creerListeExtensions(QStringLiteral("Ignorer les fichiers :"), lvIgnore,
                                      "lvIgnore", BitBtn2, "BitBtn2", BitBtn5, "BitBtn5", BitBtn8,
                                      "BitBtn8"));
    v->addLayout(h, 1);
    auto* attente = new QHBoxLayout;
    zTpsAttenteGED = new QSpinBox(groupe);
    zTpsAttenteGED->setObjectName(QStringLiteral("zTpsAttenteGED"));
    // The wait is given in seconds, from 1 second up to 3600 (one hour).
    zTpsAttenteGED->setRange(1, 3600);
    attente->addWidget(new QLabel(QStringLiteral("Temps d'attente fichier (sec) :"), groupe));
    attente->addWidget(zTpsAttenteGED);
    attente->addStretch(1);
    v->addLayout(attente);
    return groupe;
}

QWidget* TfOptAssociationGed::creerIntegration() {
    auto* groupe = new QGroupBox(
        QStringLiteral(" Intégration multiple automatique (appareil échographie) "), Contenu());
    auto* g = new QGridLayout(groupe);
    chkGedAuto = new QCheckBox(QStringLiteral("Activer l'option sur cette station"), groupe);
    chkGedAuto->setObjectName(QStringLiteral("chkGedAuto"));
    zGedAutoPath = new QLineEdit(groupe);
    zGedAutoPath->setObjectName(QStringLiteral("zGedAutoPath"));
    // The path can change only through the "..." button, which passes through choisirDossier.
    zGedAutoPath->setReadOnly(true);
    bGedAutoSelect = BoutonNomme(groupe, QStringLiteral("bGedAutoSelect"), QStringLiteral("..."));
    chkGedMultiSelect = new QCheckBox(QStringLiteral("Activer la sélection multiple"), groupe);
    chkGedMultiSelect->setObjectName(QStringLiteral("chkGedMultiSelect"));
    auto* avertissement = new QLabel(
        QStringLiteral("(attention, le dossier ne doit pas être partagé par plusieurs stations. "
                       "Taravél en efface régulièrement le contenu)"),
        groupe);
    avertissement->setWordWrap(true);
    g->addWidget(chkGedAuto, 0, 0, 1, 3);
    g->addWidget(
        new QLabel(QStringLiteral("Chemin utilisé pour l'intégration automatique "), groupe), 1, 0);
    g->addWidget(zGedAutoPath, 1, 1);
    g->addWidget(bGedAutoSelect, 1, 2);
    g->addWidget(chkGedMultiSelect, 2, 0, 1, 3);
    g->addWidget(avertissement, 3, 0, 1, 3);
    g->setColumnStretch(1, 1);
    return groupe;
}

std::unique_ptr<TCAssociationsGed> TfOptAssociationGed::CreerDonnees() {
    // The data object is built on the context's LocaleOption().
    return std::make_unique<TCAssociationsGed>(Contexte().LocaleOption());
}

QStringList TfOptAssociationGed::lignes(const QTreeWidget* lst) {
    // Returns the column-0 texts in row order; an empty list gives an empty QStringList.
    QStringList textes;
    for (int i = 0; i < lst->topLevelItemCount(); ++i)
        textes << lst->topLevelItem(i)->text(0);
    return textes;
}

void TfOptAssociationGed::remplir(QTreeWidget* lst, const QStringList& extensions) {
    // Clears the list first, then adds one row per string in the given order; duplicates are not
    // filtered out here.
    lst->clear();
    for (const QString& e : extensions)
        lst->addTopLevelItem(new QTreeWidgetItem(QStringList{e}));
}

void TfOptAssociationGed::Afficher() {
    // The list is cleared before it is filled, so calling Afficher again does not double the rows.
    lv->clear();
    for (const TAssociationGed& a : Donnees().associations)
        lv->addTopLevelItem(new QTreeWidgetItem(QStringList{a.extension, a.application}));
    // Associations that could not be read are not offered for change: they would be lost.
    for (QWidget* w : {static_cast<QWidget*>(lv), static_cast<QWidget*>(bAjouter),
                       static_cast<QWidget*>(bModifier), static_cast<QWidget*>(BitBtn1)})
        w->setEnabled(Donnees().associationsLues);
    remplir(lvSalvioDraw, Donnees().extSalvioDraw);
    remplir(lvWindows, Donnees().extWindows);
    remplir(lvIgnore, Donnees().extIgnorees);
    // Called last so the path, its button and the multiple-selection box follow the checkbox just
    // loaded.
    majIntegration();
}

void TfOptAssociationGed::Recueillir() {
    // The association list in the data is rebuilt entirely from the rows, in their order. A
    // deleted row therefore simply vanishes from the data.
    TCAssociationsGed& d = Donnees();
    d.associations.clear();
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        d.associations.append({lv->topLevelItem(i)->text(0), lv->topLevelItem(i)->text(1)});
    d.extSalvioDraw = lignes(lvSalvioDraw);
    d.extWindows = lignes(lvWindows);
    d.extIgnorees = lignes(lvIgnore);
    // The bound fields hold only what changed: these two are the ones shown.
    d.integrationAuto = chkGedAuto->isChecked();
    d.dossierAuto = zGedAutoPath->text();
}

void TfOptAssociationGed::majIntegration() {
    // When the box is unchecked, the dependent controls keep their values and are only disabled.
    const bool actif = chkGedAuto->isChecked();
    zGedAutoPath->setEnabled(actif);
    bGedAutoSelect->setEnabled(actif);
    chkGedMultiSelect->setEnabled(actif);
}

// --- Associations ------------------------------------------------------------------------

bool TfOptAssociationGed::editerAssociation(QString& extension, QString& application) {
    // The dialog opens filled with the current values. On acceptance both texts come back trimmed
    // and the call returns true. On cancel the arguments stay untouched and it returns false. An
    // empty extension is not refused here.
    TfAssociationGed d(this);
    d.zExtension->setText(extension);
    d.zApplication->setText(application);
    if (executerDialogue(d) != QDialog::Accepted)
        return false;
    extension = d.zExtension->text().trimmed();
    application = d.zApplication->text().trimmed();
    return true;
}

// Compares case-insensitively with every row except index sauf, and warns on the first match.
// Example: row 0 holds "PDF". Adding "pdf" with sauf -1 returns true. Changing row 0 to "Pdf" with
// sauf 0 returns false.
bool TfOptAssociationGed::associationExiste(const QString& extension, int sauf) const {
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (i != sauf &&
            lv->topLevelItem(i)->text(0).compare(extension, Qt::CaseInsensitive) == 0) {
            MessageApp(this,
                       QStringLiteral("Une association est déjà définie pour les fichiers de "
                                      "type ") +
                           extension + QStringLiteral("."),
                       TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
            return true;
        }
    return false;
}

void TfOptAssociationGed::bAjouterClick() {
    QString extension, application;
    // The duplicate check runs only after the dialog was accepted, thanks to short-circuit
    // evaluation.
    if (!editerAssociation(extension, application) || associationExiste(extension, -1))
        return;
    SetModifie(true);
    // The new row goes at the end; the page is marked before the row is added.
    lv->addTopLevelItem(new QTreeWidgetItem(QStringList{extension, application}));
}

void TfOptAssociationGed::bModifierClick() {
    // Nothing happens without a current row.
    QTreeWidgetItem* ligne = lv->currentItem();
    if (!ligne)
        return;
    QString extension = ligne->text(0), application = ligne->text(1);
    // The row's own index is passed as sauf, so it may keep its extension or change only its case.
    if (!editerAssociation(extension, application) ||
        associationExiste(extension, lv->indexOfTopLevelItem(ligne)))
        return;
    SetModifie(true);
    ligne->setText(0, extension);
    ligne->setText(1, application);
}

void TfOptAssociationGed::BitBtn1Click() {
    QTreeWidgetItem* ligne = lv->currentItem();
    if (!ligne ||
        !confirmer(this, QStringLiteral("Voulez-vous réellement supprimer l'association des "
                                        "fichiers de type ") +
                             ligne->text(0) + QStringLiteral(" ?")))
        return;
    // Deleting the item also takes it out of the tree, and Recueillir will then leave it out of
    // the data.
    delete ligne;
    SetModifie(true);
}

void TfOptAssociationGed::lvDblClick(QTreeWidget* lst) {
    // Only the association list has two columns, so it takes the association dialog instead of the
    // one-line input box.
    if (lst == lv)
        bModifierClick();
    else
        modifierExtension(lst);
}

// --- Extension lists ---------------------------------------------------------------------

QString TfOptAssociationGed::extensionAcceptee(const QString& reponse, const QString& actuelle) {
    // Checks in order: an empty or unchanged answer gives an empty result with no message; a "|"
    // is refused; an extension already in any of the three lists is refused. Example: "jpg" in the
    // list printed with the system, typed into the ignore list, shows TexteExtensionDefinie and
    // returns empty.
    const QString extension = reponse.trimmed();
    // The unchanged test is exact. Changing "PDF" to "pdf" therefore goes on to the list check,
    // which is case-sensitive and still finds its own "PDF" only if the case matches.
    if (extension.isEmpty() || extension == actuelle)
        return QString();
    if (extension.contains(QLatin1Char('|'))) {
        MessageApp(this,
                   QStringLiteral("Insertion/Modification impossible : une extension ne peut pas "
                                  "contenir le caractère « | »."),
                   TitreControleExtensions, MsgFlag::Ok);
        return QString();
    }
    // The search covers all three lists, not only the target, so an extension sits in one list at
    // most.
    for (const QTreeWidget* lst : {lvSalvioDraw, lvWindows, lvIgnore})
        if (lignes(lst).contains(extension, Qt::CaseSensitive)) {
            MessageApp(this, TexteExtensionDefinie, TitreControleExtensions, MsgFlag::Ok);
            return QString();
        }
    return extension;
}

void TfOptAssociationGed::ajouterExtension(QTreeWidget* lst) {
    int resultat = 0;
    QString reponse;
    SaisirTexte(QStringLiteral("Demande"),
                QStringLiteral("Veuillez saisir l'extension à insérer (sans point) :"), resultat,
                reponse, true, false, false);
    // Only a result of 1 goes on; any other result leaves the list as it was.
    if (resultat != 1)
        return;
    const QString extension = extensionAcceptee(reponse, QString());
    if (extension.isEmpty())
        return;
    SetModifie(true);
    lst->addTopLevelItem(new QTreeWidgetItem(QStringList{extension}));
}

void TfOptAssociationGed::modifierExtension(QTreeWidget* lst) {
    QTreeWidgetItem* ligne = lst->currentItem();
    if (!ligne)
        return;
    int resultat = 0;
    QString reponse;
    SaisirTexte(QStringLiteral("Demande"),
                QStringLiteral("Veuillez saisir le nouveau nom de l'extension (sans point) :"),
                resultat, reponse, true, false, false, ligne->text(0));
    if (resultat != 1)
        return;
    // The current text is passed as actuelle, so confirming it unchanged does nothing and shows no
    // message.
    const QString extension = extensionAcceptee(reponse, ligne->text(0));
    if (extension.isEmpty())
        return;
    SetModifie(true);
    ligne->setText(0, extension);
}

void TfOptAssociationGed::supprimerExtension(QTreeWidget* lst) {
    QTreeWidgetItem* ligne = lst->currentItem();
    // Nothing happens without a current row or without confirmation.
    if (!ligne ||
        !confirmer(this, QStringLiteral("Voulez-vous réellement supprimer l'extension \"") +
                             ligne->text(0) + QStringLiteral("\" ?")))
        return;
    delete ligne;
    SetModifie(true);
}

// --- Automatic integration ---------------------------------------------------------------

void TfOptAssociationGed::chkGedAutoClick() {
    // Refreshes the dependent controls before marking the page, for both the auto box and the
    // multiple-selection box.
    majIntegration();
    SetModifie(true);
}

void TfOptAssociationGed::bGedAutoSelectClick() {
    // The dialog starts from the current path. An empty answer means cancel and leaves both the
    // path and the modified state untouched.
    const QString dossier = choisirDossier(this, zGedAutoPath->text());
    if (dossier.isEmpty())
        return;
    zGedAutoPath->setText(dossier);
    SetModifie(true);
}
