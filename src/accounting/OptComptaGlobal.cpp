/*
 * Builds the practice-wide accounting options page with three tabs: acts keys, payment modes and
 * banks. Each list row stands for the item at the same index in the page data (`Donnees().Modes`,
 * `Donnees().Banques`), so every add, delete and move changes the data and the row together, in
 * that order. The keys tab is filled by `Afficher`, while the other two tabs are loaded the first
 * time they are shown. `Valider` first pushes the edits still pending in the keys editor and in
 * the bank fields, and stops if either is refused. After saving, `Enregistre` redraws the rows
 * from the data.
 */
#include "accounting/OptComptaGlobal.h"

#include "accounting/cCleActe.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "ui/OutilsEcran.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The image number of a row's state goes in this role, next to its icon, as `TccCleActe` does for
// its keys.
constexpr int RoleImage = Qt::UserRole + 1;
// A mode label of 50 characters is kept; one of 51 is refused with a message and the row shows the
// stored label again.
constexpr int LongueurLibelleMode = 50;

// Builds a flat single-selection list whose first column takes the spare width and whose other
// columns fit their content. The last section must not stretch, or it would take the width meant
// for column 0.
QTreeWidget* liste(QWidget* parent, const char* nom, const QStringList& colonnes) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(nom));
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setHeaderLabels(colonnes);
    l->header()->setStretchLastSection(false);
    l->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < colonnes.size(); ++c)
        l->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    return l;
}

// Stores the image number for the state and sets the matching icon on column 0.
void afficherEtat(QTreeWidgetItem* ligne, bool actif) {
    ligne->setData(0, RoleImage,
                   actif ? TfOptComptaGlobal::ImageActif : TfOptComptaGlobal::ImageInactif);
    ligne->setIcon(0, IconeEtat(actif));
}

// Up and down buttons beside a list.
QVBoxLayout* colonneBoutons(const QList<QPushButton*>& boutons) {
    auto* c = new QVBoxLayout();
    for (QPushButton* b : boutons)
        c->addWidget(b);
    c->addStretch(1);
    return c;
}

// Shown by `Afficher` when the data has no supervisor; the keys editor is then disabled.
const QString kSuperviseurInconnu =
    QStringLiteral("ERREUR Interne : Impossible de déterminer le superviseur\r\n"
                   "Les options ne seront pas accessible.");
} // namespace

// Builds the tabs: the keys tab holds only the embedded `TccCleActe`, and the modes and banks tabs
// come from their own builders.
TfOptComptaGlobal::TfOptComptaGlobal(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCRecetteCabinet>(contexte, proprietaire) {
    setObjectName(QStringLiteral("fOptComptaGlobal"));
    auto* colonne = new QVBoxLayout(Contenu());
    PageControl1 = new QTabWidget(Contenu());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    colonne->addWidget(PageControl1);

    auto* tsCles = new QWidget(PageControl1);
    tsCles->setObjectName(QStringLiteral("tsCles"));
    auto* cadre = new QVBoxLayout(tsCles);
    ccCleActe = new TccCleActe(tsCles);
    cadre->addWidget(ccCleActe);
    PageControl1->addTab(tsCles, QStringLiteral("Clés d'actes"));
    PageControl1->addTab(creerOngletModes(), QStringLiteral("Mode Réglement"));
    PageControl1->addTab(creerOngletBanques(), QStringLiteral("Banques"));

    // Switching tabs loads a modes or banks tab that has not been read yet.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            &TfOptComptaGlobal::PageControl1Change);
    // Any change signalled by the keys editor marks the whole page modified.
    connect(ccCleActe, &TccCleActe::changement, this, [this] { SetModifie(true); });
}

QWidget* TfOptComptaGlobal::creerOngletModes() {
    auto* onglet = new QWidget(PageControl1);
    onglet->setObjectName(QStringLiteral("tsModeReglement"));
    auto* ligne = new QHBoxLayout(onglet);
    lvModeReglement =
        liste(onglet, "lvModeReglement", {QStringLiteral("Libellé"), QStringLiteral("Code")});
    // Editing starts with the edit key or a click on the already-selected row. A double-click is
    // not an edit trigger, so it stays free to switch a mode on or off.
    lvModeReglement->setEditTriggers(QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::SelectedClicked);
    bStdAjouter = BoutonNomme(onglet, QStringLiteral("bStdAjouter"), QStringLiteral("Ajou&ter"));
    bStdSupprimer =
        BoutonNomme(onglet, QStringLiteral("bStdSupprimer"), QStringLiteral("&Supprimer"));
    bUp = BoutonNomme(onglet, QStringLiteral("bUp"), QStringLiteral("Monter"));
    bDown = BoutonNomme(onglet, QStringLiteral("bDown"), QStringLiteral("Descendre"));
    ligne->addWidget(lvModeReglement, 1);
    ligne->addLayout(colonneBoutons({bStdAjouter, bStdSupprimer, bUp, bDown}));

    connect(bStdAjouter, &QPushButton::clicked, this, &TfOptComptaGlobal::bStdAjouterClick);
    connect(bStdSupprimer, &QPushButton::clicked, this, &TfOptComptaGlobal::bStdSupprimerClick);
    connect(bUp, &QPushButton::clicked, this, &TfOptComptaGlobal::bUpClick);
    connect(bDown, &QPushButton::clicked, this, &TfOptComptaGlobal::bDownClick);
    // An in-place edit of a row reaches the mode through this signal. Every programmatic write to
    // the list blocks it, so only user edits arrive here.
    connect(lvModeReglement, &QTreeWidget::itemChanged, this,
            &TfOptComptaGlobal::lvModeReglementChange);
    connect(lvModeReglement, &QTreeWidget::itemDoubleClicked, this,
            &TfOptComptaGlobal::lvModeReglementDblClick);
    return onglet;
}

QWidget* TfOptComptaGlobal::creerOngletBanques() {
    auto* onglet = new QWidget(PageControl1);
    onglet->setObjectName(QStringLiteral("tsBanques"));
    auto* colonne = new QVBoxLayout(onglet);
    auto* ligne = new QHBoxLayout();
    lvBanque =
        liste(onglet, "lvBanque",
              {QStringLiteral("Raison Sociale"), QStringLiteral("Ville"), QStringLiteral("Code")});
    bAjouter = BoutonNomme(onglet, QStringLiteral("bAjouter"), QStringLiteral("A&jouter"));
    bBanqueSupprimer =
        BoutonNomme(onglet, QStringLiteral("bBanqueSupprimer"), QStringLiteral("&Supprimer"));
    bBanqueUp = BoutonNomme(onglet, QStringLiteral("bBanqueUp"), QStringLiteral("Monter"));
    bBanqueDown = BoutonNomme(onglet, QStringLiteral("bBanqueDown"), QStringLiteral("Descendre"));
    ligne->addWidget(lvBanque, 1);
    ligne->addLayout(colonneBoutons({bAjouter, bBanqueSupprimer, bBanqueUp, bBanqueDown}));
    colonne->addLayout(ligne, 1);

    // The edit group stays hidden until a bank row is selected.
    gbBanque = new QGroupBox(QStringLiteral(" Edition "), onglet);
    gbBanque->setObjectName(QStringLiteral("gbBanque"));
    auto* forme = new QFormLayout(gbBanque);
    eRaisonSociale = new QLineEdit(gbBanque);
    eRaisonSociale->setObjectName(QStringLiteral("eRaisonSociale"));
    // Bank name and town are limited to 49 characters by the fields themselves.
    eRaisonSociale->setMaxLength(49);
    eVille = new QLineEdit(gbBanque);
    eVille->setObjectName(QStringLiteral("eVille"));
    eVille->setMaxLength(49);
    forme->addRow(QStringLiteral("Raison Sociale :"), eRaisonSociale);
    forme->addRow(QStringLiteral("Ville :"), eVille);
    auto* boutons = new QHBoxLayout();
    bApplyChange =
        BoutonNomme(gbBanque, QStringLiteral("bApplyChange"), QStringLiteral("App&liquer"));
    bCancelChange =
        BoutonNomme(gbBanque, QStringLiteral("bCancelChange"), QStringLiteral("Annule&r"));
    boutons->addStretch(1);
    boutons->addWidget(bApplyChange);
    boutons->addWidget(bCancelChange);
    forme->addRow(boutons);
    gbBanque->hide();
    colonne->addWidget(gbBanque);

    // A bank is never deleted, and the edit group's "Annule&r" has nothing to undo: both
    // buttons are there and do nothing.
    connect(bAjouter, &QPushButton::clicked, this, &TfOptComptaGlobal::bAjouterClick);
    connect(lvBanque, &QTreeWidget::itemSelectionChanged, this,
            &TfOptComptaGlobal::lvBanqueSelectItem);
    connect(lvBanque, &QTreeWidget::itemDoubleClicked, this, &TfOptComptaGlobal::lvBanqueDblClick);
    connect(bApplyChange, &QPushButton::clicked, this, &TfOptComptaGlobal::bApplyChangeClick);
    // `textEdited` fires only on typing, so filling the fields from a bank in `lvBanqueSelectItem`
    // does not mark the page modified.
    for (QLineEdit* e : {eRaisonSociale, eVille})
        connect(e, &QLineEdit::textEdited, this, [this] { SetModifie(true); });
    connect(bBanqueUp, &QPushButton::clicked, this, &TfOptComptaGlobal::bBanqueUpClick);
    connect(bBanqueDown, &QPushButton::clicked, this, &TfOptComptaGlobal::bBanqueDownClick);
    return onglet;
}

// The page data is built from the context's connection, its physicians and the practice's keys.
std::unique_ptr<TCRecetteCabinet> TfOptComptaGlobal::CreerDonnees() {
    return std::make_unique<TCRecetteCabinet>(Contexte().Connexion(), Contexte().Medecins(),
                                              Contexte().ClesActesCabinet());
}

// Gives the editor a pointer to the keys held in the page data. The editor does not own them, and
// refilling it clears its changed flag.
void TfOptComptaGlobal::Afficher() {
    ccCleActe->Remplir(&Donnees().Cles());
    // Without a supervisor the keys can be seen but not edited.
    ccCleActe->setEnabled(Donnees().Superviseur() != nullptr);
    if (!Donnees().Superviseur()) {
        ErreurApp(this, kSuperviseurInconnu, QStringLiteral("TfOptComptaGlobal.FormShow"));
    }
    // Loads whichever of the modes or banks tabs is current when the page is shown.
    PageControl1Change();
}

// Identifies a tab by the widget that holds its list. Modes are reloaded whenever their list in
// the data is empty, and banks only while they are not marked loaded.
void TfOptComptaGlobal::PageControl1Change() {
    QWidget* onglet = PageControl1->currentWidget();
    // If loading fails or finds no mode, the next visit to the tab tries again.
    if (onglet == lvModeReglement->parentWidget() && Donnees().Modes.empty())
        chargerModes();
    else if (onglet == lvBanque->parentWidget() && !Donnees().Banques.Charge)
        chargerBanques();
}

// ---- Payment modes

void TfOptComptaGlobal::chargerModes() {
    // Clearing and refilling would otherwise send `itemChanged` into `lvModeReglementChange` for
    // rows that have no mode yet.
    const QSignalBlocker bloque(lvModeReglement);
    lvModeReglement->clear();
    try {
        // On failure the list stays empty and the message gives the current error's details.
        Donnees().ChargerModes();
    } catch (...) {
        ErreurApp(this,
                  QStringLiteral("Erreur lors du chargement des modes de réglement.\r\n"
                                 "Détails : ") +
                      MessageErreurCourante(),
                  QStringLiteral("TfOptComptaGlobal.PageControl1Change"));
        return;
    }
    // Rows are added in data order, which keeps row i matched to `Modes.at(i)`.
    for (const auto& mode : Donnees().Modes)
        afficherMode(new QTreeWidgetItem(lvModeReglement), *mode);
}

// Redraws one row from its mode. The row is made editable so its label can be typed in place.
void TfOptComptaGlobal::afficherMode(QTreeWidgetItem* ligne, const TCReferenceItem& mode) {
    // Blocked here because this method is also called from `lvModeReglementChange`, where
    // rewriting the text would raise `itemChanged` again. The blocker restores the previous state,
    // so nesting it inside `chargerModes` is harmless.
    const QSignalBlocker bloque(lvModeReglement);
    ligne->setFlags(ligne->flags() | Qt::ItemIsEditable);
    ligne->setText(0, mode.libelle);
    ligne->setText(1, QString::number(mode.code));
    afficherEtat(ligne, !mode.EstInactif());
}

// Only edits in column 0 are carried into the mode.
void TfOptComptaGlobal::lvModeReglementChange(QTreeWidgetItem* ligne, int colonne) {
    if (colonne != 0)
        return;
    // The row's index gives the mode; `at` throws if the row has no matching mode.
    TCReferenceItem& mode = *Donnees().Modes.at(lvModeReglement->indexOfTopLevelItem(ligne));
    const QString texte = ligne->text(0);
    // A commit that leaves the text as stored changes nothing and does not mark the page modified.
    if (texte == mode.libelle)
        return;
    // The length is counted on the text as typed, without trimming.
    if (texte.size() <= LongueurLibelleMode) {
        mode.libelle = texte;
        SetModifie(true);
        return;
    }
    MessageApp(this, QStringLiteral("Ce nouveau libellé est trop long !!"), TitreApp, MsgFlag::Ok);
    // Rewrites the row from the mode, which puts the previous label back in place of the refused
    // one.
    afficherMode(ligne, mode);
}

// The data adds the mode first, and the new row is appended at the end to keep the indexes
// matched.
void TfOptComptaGlobal::bStdAjouterClick() {
    afficherMode(new QTreeWidgetItem(lvModeReglement), *Donnees().AjouterMode());
    SetModifie(true);
}

void TfOptComptaGlobal::bStdSupprimerClick() {
    QTreeWidgetItem* ligne = lvModeReglement->currentItem();
    // A current item that is not selected does not count as a choice.
    if (!ligne || !ligne->isSelected()) {
        MessageApp(this,
                   QStringLiteral("Vous devez préalablement sélectionner l'élément à supprimer !"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    // The data refuses to remove a mode that is already stored. In that case the row stays and the
    // user is told to make it inactive instead.
    if (!Donnees().RetirerMode(lvModeReglement->indexOfTopLevelItem(ligne))) {
        MessageApp(this,
                   QStringLiteral("Il est impossible de supprimer un élément prédédement "
                                  "sauvegardé.\r\nEn effet ce dernier est succeptible d'être "
                                  "utilisé dans une des recettes.\r\nDouble-cliquez sur "
                                  "l'élément pour lui mettre le statut inactif."),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    // Deleting the row removes it from the list, after the data has already dropped the mode at
    // the same index.
    delete ligne;
}

// A double-click switches the mode between active and inactive by setting `inactif` to 0 or -1,
// then redraws its icon.
void TfOptComptaGlobal::lvModeReglementDblClick(QTreeWidgetItem* ligne) {
    if (!ligne)
        return;
    TCReferenceItem& mode = *Donnees().Modes.at(lvModeReglement->indexOfTopLevelItem(ligne));
    mode.inactif = mode.EstInactif() ? 0 : -1;
    afficherMode(ligne, mode);
    SetModifie(true);
}

void TfOptComptaGlobal::deplacer(QTreeWidget* liste, int pas,
                                 const std::function<void(int, int)>& donnees) {
    SetModifie(true);
    QTreeWidgetItem* ligne = liste->currentItem();
    // Without a selected row the source index is -1, so the bounds test below refuses the move.
    const int de = ligne && ligne->isSelected() ? liste->indexOfTopLevelItem(ligne) : -1;
    const int vers = de + pas;
    // For example, with 3 rows, moving row 0 up gives a target of -1 and moving row 2 down gives
    // 3; both beep and nothing moves.
    if (liste->topLevelItemCount() < 2 || de < 0 || vers < 0 ||
        vers >= liste->topLevelItemCount()) {
        QApplication::beep();
        return;
    }
    // The data moves first, so the row index still names the item being moved.
    donnees(de, vers);
    // Taking and reinserting the row would otherwise fire selection changes. For banks, those
    // changes would copy the fields and hide the edit group.
    const QSignalBlocker bloque(liste);
    // The row is taken out and then inserted at the target index in the shortened list. For
    // example, rows [A,B,C] with B moving down become [A,C] and then [A,C,B].
    liste->insertTopLevelItem(vers, liste->takeTopLevelItem(de));
    // The same item object stays selected, so a stored pointer such as `m_ligneBanque` still names
    // the same bank.
    liste->setCurrentItem(ligne);
    ligne->setSelected(true);
}

void TfOptComptaGlobal::bUpClick() {
    deplacer(lvModeReglement, -1, [this](int de, int vers) { Donnees().DeplacerMode(de, vers); });
}

void TfOptComptaGlobal::bDownClick() {
    deplacer(lvModeReglement, 1, [this](int de, int vers) { Donnees().DeplacerMode(de, vers); });
}

// ---- Banks

void TfOptComptaGlobal::chargerBanques() {
    // Clearing the list deletes its rows, so the edited-row pointer is dropped first and its group
    // hidden.
    m_ligneBanque = nullptr;
    gbBanque->hide();
    const QSignalBlocker bloque(lvBanque);
    lvBanque->clear();
    // The banks are read again and the list is rebuilt in their order, row i matching `Item(i)`.
    Donnees().Banques.Charger(true);
    for (int i = 0; i < Donnees().Banques.Count(); ++i)
        afficherBanque(new QTreeWidgetItem(lvBanque), *Donnees().Banques.Item(i));
}

// Column 2 shows the stored code. A bank is shown inactive only when `inactif` is -1.
void TfOptComptaGlobal::afficherBanque(QTreeWidgetItem* ligne, const TCBanque& banque) {
    ligne->setText(0, banque.raison_sociale);
    ligne->setText(1, banque.ville);
    ligne->setText(2, QString::number(banque.code));
    afficherEtat(ligne, banque.inactif != -1);
}

void TfOptComptaGlobal::bAjouterClick() {
    // Before the tab has been shown there is no loaded list to add to.
    if (!Donnees().Banques.Charge)
        return;
    afficherBanque(new QTreeWidgetItem(lvBanque), *Donnees().Banques.Ajouter());
    // Not said by the selection as for the other changes: a new bank is something to apply.
    SetModifie(true);
}

// Only a name the user has just emptied is refused: a bank stored without a name keeps it, and
// its town can still be changed.
bool TfOptComptaGlobal::copierBanque(QTreeWidgetItem* ligne) {
    // The bank is found by the row's current index, which stays right after moves because data and
    // rows move together.
    TCBanque& banque = *Donnees().Banques.Item(lvBanque->indexOfTopLevelItem(ligne));
    // A field holding only blanks counts as empty. It is refused only if the stored name is not
    // blank, so a bank with no name can still be saved with its town.
    if (eRaisonSociale->text().trimmed().isEmpty() && !banque.raison_sociale.trimmed().isEmpty()) {
        MessageApp(this,
                   QStringLiteral("La raison sociale de la banque ne peut pas être vide.\r\n"
                                  "La banque garde son nom « ") +
                       banque.raison_sociale + QStringLiteral(" »."),
                   TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        return false;
    }
    // Both values are stored trimmed, and the row is redrawn from the bank.
    banque.raison_sociale = eRaisonSociale->text().trimmed();
    banque.ville = eVille->text().trimmed();
    afficherBanque(ligne, banque);
    return true;
}

// Any selection change marks the page modified, even when nothing was edited.
void TfOptComptaGlobal::lvBanqueSelectItem() {
    SetModifie(true);
    const QList<QTreeWidgetItem*> choisies = lvBanque->selectedItems();
    QTreeWidgetItem* choisie = choisies.isEmpty() ? nullptr : choisies.first();
    // When the edited row loses the selection, its fields go into its bank. If the name is
    // refused, the bank keeps its old values and the group still closes.
    if (m_ligneBanque && m_ligneBanque != choisie) {
        copierBanque(m_ligneBanque);
        m_ligneBanque = nullptr;
        gbBanque->hide();
    }
    // Selecting the row already being edited leaves the fields as typed. An empty selection leaves
    // the group hidden.
    if (choisie && choisie != m_ligneBanque) {
        const TCBanque& banque = *Donnees().Banques.Item(lvBanque->indexOfTopLevelItem(choisie));
        eRaisonSociale->setText(banque.raison_sociale);
        eVille->setText(banque.ville);
        m_ligneBanque = choisie;
        gbBanque->show();
    }
}

// Applies the fields to the edited bank; with no bank open nothing happens.
void TfOptComptaGlobal::bApplyChangeClick() {
    if (m_ligneBanque)
        copierBanque(m_ligneBanque);
}

void TfOptComptaGlobal::lvBanqueDblClick(QTreeWidgetItem* ligne) {
    if (!ligne)
        return;
    TCBanque& banque = *Donnees().Banques.Item(lvBanque->indexOfTopLevelItem(ligne));
    // A double-click switches the bank between -1 (inactive) and 0, then redraws it.
    banque.inactif = banque.inactif == -1 ? 0 : -1;
    afficherBanque(ligne, banque);
    SetModifie(true);
}

void TfOptComptaGlobal::bBanqueUpClick() {
    deplacer(lvBanque, -1, [this](int de, int vers) { Donnees().Banques.Deplacer(de, vers); });
}

void TfOptComptaGlobal::bBanqueDownClick() {
    deplacer(lvBanque, 1, [this](int de, int vers) { Donnees().Banques.Deplacer(de, vers); });
}

// ---- Apply

void TfOptComptaGlobal::Valider() {
    // The keys editor is checked first. The bank fields are copied only if it passes, and the save
    // stops at the first refusal.
    if (!ccCleActe->ValiderEdition() || (m_ligneBanque && !copierBanque(m_ligneBanque))) {
        EchecValider();
        return;
    }
    // The base apply runs only once both pending edits are in the data.
    TfOptPage<TCRecetteCabinet>::Valider();
}

void TfOptComptaGlobal::Recueillir() {
    // The keys are written only when the editor reports a change.
    Donnees().ClesModifiees = ccCleActe->Change;
    // Modes use the page's single modified flag. That flag is also raised by bank and key changes,
    // so any of them marks the modes as changed.
    Donnees().ModesModifies = Modifie();
}

void TfOptComptaGlobal::Enregistre() {
    // The keys count as saved, so the next apply resends them only after a new change.
    ccCleActe->Change = false;
    Donnees().ClesModifiees = false;
    // New modes and banks show the keys they were given.
    for (int i = 0; i < lvModeReglement->topLevelItemCount(); ++i)
        afficherMode(lvModeReglement->topLevelItem(i), *Donnees().Modes.at(i));
    // Only rows already loaded are redrawn; a tab never shown has no rows and is skipped.
    for (int i = 0; i < lvBanque->topLevelItemCount(); ++i)
        afficherBanque(lvBanque->topLevelItem(i), *Donnees().Banques.Item(i));
}
