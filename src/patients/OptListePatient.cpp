/*
 * Edits the patient list models: a list of models on the left and, for the selected one, either
 * its columns (chosen from a field catalogue) or a multi-user form with a sort field, plus a
 * filter that is switched on automatically. Each row holds a raw pointer to its model or column,
 * which Donnees().items or the model's colonnes own through unique_ptr, so a row is deleted before
 * its object is erased. m_courant is the model on show: changing the selection first writes the
 * controls back into it (quitter), then fills them from the new one (selectionner). m_remplissage
 * is raised around every change made by code, so the handlers neither mark the page modified nor
 * switch models.
 */
#include "patients/OptListePatient.h"

#include "core/Erreur.h"
#include "core/Messages.h"
#include "patients/ListePatientNouveau.h"
#include "settings/COption.h"
#include "ui/OutilsEcran.h"
#include "ui/SelTypeTelephone.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Maximum length of a label typed in place; TDelegueLibelle applies it to the line editor.
constexpr int kLongueurLibelle = 50;
const QString kTelephoneType = QStringLiteral("telephone(type)");

// Only the first column is edited in place, at most as long as the stored column.
class TDelegueLibelle : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning nullptr for columns other than 0 leaves those cells with no editor, even though
    // the rows carry Qt::ItemIsEditable.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.column() != 0)
            return nullptr;
        QWidget* editeur = QStyledItemDelegate::createEditor(parent, option, index);
        // The cast fails when the default editor is not a line edit, and the editor is then
        // returned without the length limit.
        if (auto* ligne = qobject_cast<QLineEdit*>(editeur))
            ligne->setMaxLength(kLongueurLibelle);
        return editeur;
    }
};

// Builds an icon-only arrow button: the text passed to BoutonNomme is empty, and the tooltip
// carries the meaning.
QPushButton* fleche(QWidget* parent, bool haut, const QString& nom) {
    auto* b = BoutonNomme(parent, nom, QString());
    b->setIcon(parent->style()->standardIcon(haut ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    b->setToolTip(haut ? QStringLiteral("Monter") : QStringLiteral("Descendre"));
    return b;
}

// Builds a flat list whose first column can be renamed in place by double click, F2 or a click on
// the selected row; tvChamp is not built here, so it gets none of this.
QTreeWidget* liste(QWidget* parent, const QString& nom, const QStringList& titres) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(nom);
    l->setHeaderLabels(titres);
    l->setRootIsDecorated(false);
    l->setAllColumnsShowFocus(true);
    l->setItemDelegate(new TDelegueLibelle(l));
    l->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::SelectedClicked);
    return l;
}
} // namespace

// m_filtres is built on the context's connection and is only read later, in Charger.
TfOptListePatient::TfOptListePatient(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCParListes>(contexte, proprietaire), m_filtres(contexte.Connexion()) {
    setObjectName(QStringLiteral("fOptListePatient"));
    setWindowTitle(QStringLiteral("Paramétrage Liste Patient"));
    SetTag(3);
    construire();
}

// Builds the left part (models with arrows, Nouvelle and Supprimer), the three-page detail stack
// and the filter combo, then connects the signals.
void TfOptListePatient::construire() {
    auto* gauche = new QWidget(Contenu());
    auto* titreModeles = new QLabel(QStringLiteral("Modèles de Liste :"), gauche);
    lvModele = liste(gauche, QStringLiteral("lvModele"), {QStringLiteral("libellé")});
    titreModeles->setBuddy(lvModele);
    bModeleMonter = fleche(gauche, true, QStringLiteral("bModeleMonter"));
    bModeleDescendre = fleche(gauche, false, QStringLiteral("bModeleDescendre"));
    bNewListe = BoutonNomme(gauche, QStringLiteral("bNewListe"), QStringLiteral("&Nouvelle"));
    bModeleSupprimer =
        BoutonNomme(gauche, QStringLiteral("bModeleSupprimer"), QStringLiteral("&Supprimer"));
    auto* fleches = new QVBoxLayout;
    fleches->addStretch(1);
    fleches->addWidget(bModeleMonter);
    fleches->addWidget(bModeleDescendre);
    fleches->addStretch(1);
    auto* listeEtFleches = new QHBoxLayout;
    listeEtFleches->addWidget(lvModele, 1);
    listeEtFleches->addLayout(fleches);
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(bNewListe);
    boutons->addWidget(bModeleSupprimer);
    boutons->addStretch(1);
    auto* lg = new QVBoxLayout(gauche);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->addWidget(titreModeles);
    lg->addLayout(listeEtFleches, 1);
    lg->addLayout(boutons);

    pcDetails = new QStackedWidget(Contenu());
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    tsVide = new QWidget(pcDetails);
    tsVide->setObjectName(QStringLiteral("tsVide"));
    pcDetails->addWidget(tsVide);
    // The column and form pages must be built before the connects below, because those pages
    // create lvDetails, tvChamp, the detail buttons, cbCartouche and cbTri.
    pcDetails->addWidget(construirePageColonnes());
    pcDetails->addWidget(construirePageFormulaire());

    auto* titreFiltre =
        new QLabel(QStringLiteral("Active automatiquement le filtre : "), Contenu());
    cbFiltre = new QComboBox(Contenu());
    cbFiltre->setObjectName(QStringLiteral("cbFiltre"));
    cbFiltre->setMinimumWidth(220);
    titreFiltre->setBuddy(cbFiltre);
    auto* bas = new QHBoxLayout;
    bas->addWidget(titreFiltre);
    bas->addWidget(cbFiltre);
    bas->addStretch(1);

    auto* haut = new QHBoxLayout;
    // Stretch factors 2 and 3 give the model list two fifths of the width and the details three
    // fifths.
    haut->addWidget(gauche, 2);
    haut->addWidget(pcDetails, 3);
    auto* l = new QVBoxLayout(Contenu());
    l->addLayout(haut, 1);
    l->addLayout(bas);

    // Every change of current model, including one made by code outside m_remplissage, first saves
    // the model being left.
    connect(lvModele, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* courant) { changementModele(courant); });
    connect(lvModele, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* ligne, int colonne) { libelleEdite(ligne, colonne, true); });
    connect(lvDetails, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* ligne, int colonne) { libelleEdite(ligne, colonne, false); });
    connect(bModeleMonter, &QPushButton::clicked, this, [this] { deplacer(lvModele, true); });
    connect(bModeleDescendre, &QPushButton::clicked, this, [this] { deplacer(lvModele, false); });
    connect(bDetailMonter, &QPushButton::clicked, this, [this] { deplacer(lvDetails, true); });
    connect(bDetailDescendre, &QPushButton::clicked, this, [this] { deplacer(lvDetails, false); });
    connect(bNewListe, &QPushButton::clicked, this, &TfOptListePatient::bNewListeClick);
    connect(bModeleSupprimer, &QPushButton::clicked, this,
            &TfOptListePatient::bModeleSupprimerClick);
    connect(bAjouter, &QPushButton::clicked, this, &TfOptListePatient::bAjouterClick);
    connect(tvChamp, &QTreeWidget::itemDoubleClicked, this, &TfOptListePatient::bAjouterClick);
    connect(bTrier, &QPushButton::clicked, this, &TfOptListePatient::bTrierClick);
    connect(bEnlever, &QPushButton::clicked, this, &TfOptListePatient::bEnleverClick);
    // Any choice in these three combos marks the page modified, unless it happens while the
    // controls are being filled.
    for (QComboBox* c : {cbCartouche, cbTri, cbFiltre})
        connect(c, &QComboBox::currentIndexChanged, this, &TfOptListePatient::choixModifie);
}

QWidget* TfOptListePatient::construirePageColonnes() {
    tsColonnes = new QWidget(pcDetails);
    tsColonnes->setObjectName(QStringLiteral("tsColonnes"));
    auto* titre = new QLabel(QStringLiteral("Colonnes : "), tsColonnes);
    lvDetails = liste(tsColonnes, QStringLiteral("lvDetails"),
                      {QStringLiteral("libellé"), QStringLiteral("champs"), QStringLiteral("tri")});
    lvDetails->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvDetails->header()->setStretchLastSection(false);
    // With stretch on column 0 and not on the last section, the label column takes the spare width
    // and the "tri" column stays at 40 pixels.
    lvDetails->header()->resizeSection(2, 40);
    titre->setBuddy(lvDetails);
    bDetailMonter = fleche(tsColonnes, true, QStringLiteral("bDetailMonter"));
    bDetailDescendre = fleche(tsColonnes, false, QStringLiteral("bDetailDescendre"));
    bTrier = BoutonNomme(tsColonnes, QStringLiteral("bTrier"), QStringLiteral("&Trier sur..."));
    bEnlever = BoutonNomme(tsColonnes, QStringLiteral("bEnlever"), QStringLiteral("&Enlever"));
    tvChamp = new QTreeWidget(tsColonnes);
    tvChamp->setObjectName(QStringLiteral("tvChamp"));
    tvChamp->setHeaderHidden(true);
    tvChamp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bAjouter = BoutonNomme(tsColonnes, QStringLiteral("bAjouter"), QStringLiteral("&Ajouter"));

    auto* droite = new QVBoxLayout;
    droite->addWidget(bDetailMonter);
    droite->addWidget(bDetailDescendre);
    droite->addStretch(1);
    auto* g = new QGridLayout(tsColonnes);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(titre, 0, 0);
    g->addWidget(lvDetails, 1, 0);
    g->addLayout(droite, 1, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(bTrier);
    actions->addWidget(bEnlever);
    actions->addStretch(1);
    g->addLayout(actions, 2, 0);
    g->addWidget(tvChamp, 3, 0);
    auto* ajout = new QVBoxLayout;
    ajout->addWidget(bAjouter);
    ajout->addStretch(1);
    g->addLayout(ajout, 3, 1);
    // Rows 1 and 3 share the spare height 3 to 2, so the chosen columns get more room than the
    // field catalogue.
    g->setRowStretch(1, 3);
    g->setRowStretch(3, 2);
    return tsColonnes;
}

QWidget* TfOptListePatient::construirePageFormulaire() {
    tsFormulaire = new QWidget(pcDetails);
    tsFormulaire->setObjectName(QStringLiteral("tsFormulaire"));
    auto* titre = new QLabel(
        QStringLiteral("Sélectionnez le formulaire multi-utilisateurs à utiliser :"), tsFormulaire);
    cbCartouche = new QComboBox(tsFormulaire);
    cbCartouche->setObjectName(QStringLiteral("cbCartouche"));
    titre->setBuddy(cbCartouche);
    auto* titreTri = new QLabel(QStringLiteral("Champ  de tri :"), tsFormulaire);
    cbTri = new QComboBox(tsFormulaire);
    cbTri->setObjectName(QStringLiteral("cbTri"));
    titreTri->setBuddy(cbTri);
    auto* l = new QVBoxLayout(tsFormulaire);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(titre);
    l->addWidget(cbCartouche);
    l->addSpacing(12);
    l->addWidget(titreTri);
    l->addWidget(cbTri);
    l->addStretch(1);
    return tsFormulaire;
}

// --- Loading and showing ------------------------------------------------------------------

bool TfOptListePatient::Charger(TCParListes& donnees) {
    m_courant = nullptr;
    // All three loads are stored first, so each one always runs; the page reports success only
    // when all three succeed.
    const bool modeles = donnees.Charger(true);
    m_champs = ChampsListe::Catalogue(Contexte().GlobaleOption());
    const bool filtres = m_filtres.Charger(true);
    const bool formulaires =
        FormulairesMultiPatients::Charger(Contexte().Connexion(), m_formulaires);
    return modeles && filtres && formulaires;
}

void TfOptListePatient::Afficher() {
    // The rollback lowers m_remplissage again when Afficher returns, so clearing and refilling the
    // lists fires none of the handlers.
    QScopedValueRollback<bool> remplissage(m_remplissage, true);
    m_courant = nullptr;
    lvModele->clear();
    lvDetails->clear();
    for (const auto& l : Donnees().items)
        lvModele->addTopLevelItem(ligneModele(*l));
    remplirCatalogue();
    cbFiltre->clear();
    // Index 0 is "aucun" with data 0; selectionner and quitter rely on this to mean no filter.
    cbFiltre->addItem(QStringLiteral("aucun"), 0);
    for (const auto& f : m_filtres.items)
        cbFiltre->addItem(f->libelle, f->code_filtre);
    cbCartouche->clear();
    for (const auto& [code, nom] : std::as_const(m_formulaires))
        cbCartouche->addItem(nom, code);
    // Index -1 leaves no form shown as chosen until a form model is selected.
    cbCartouche->setCurrentIndex(-1);
    lvModele->setCurrentItem(nullptr);
    pcDetails->setCurrentWidget(tsVide);
}

// Fills the catalogue tree and the sort combo from m_champs; m_champsTri is kept parallel to
// cbTri, shifted by one.
void TfOptListePatient::remplirCatalogue() {
    tvChamp->clear();
    auto* racine = new QTreeWidgetItem(tvChamp, {QStringLiteral("Signalitique")});
    // The root carries -1, which bAjouterClick refuses; each child carries its index in m_champs.
    racine->setData(0, Qt::UserRole, -1);
    for (int i = 0; i < m_champs.size(); ++i) {
        auto* f = new QTreeWidgetItem(racine, {m_champs[i].nom});
        f->setData(0, Qt::UserRole, i);
    }
    racine->setExpanded(true);
    cbTri->clear();
    m_champsTri.clear();
    cbTri->addItem(QStringLiteral("nom, prénom"));
    // The first two fields and any field whose name contains "telephone" are left out of the sort
    // choices. Example: fields [a, b, c, telephone1, d] give cbTri "nom, prénom", c, d and
    // m_champsTri [c, d], so cbTri index 2 maps to m_champsTri[1] = d.
    for (int i = 2; i < m_champs.size(); ++i) {
        if (m_champs[i].nom.contains(QLatin1String("telephone")))
            continue;
        m_champsTri.append(m_champs[i]);
        cbTri->addItem(m_champs[i].nom);
    }
}

QTreeWidgetItem* TfOptListePatient::ligneModele(TCParListe& modele) {
    auto* ligne = new QTreeWidgetItem({modele.libelle});
    // The pointer stays valid only while the model is in Donnees().items; modeleDe reads it back.
    ligne->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(&modele)));
    ligne->setFlags(ligne->flags() | Qt::ItemIsEditable);
    return ligne;
}

QTreeWidgetItem* TfOptListePatient::ligneColonne(TCParListeColonne& colonne) {
    auto* ligne =
        new QTreeWidgetItem({colonne.libelle, ChampsListe::FormeAffichee(colonne.champ),
                             colonne.trier > 0 ? QStringLiteral("T") : QStringLiteral(" ")});
    ligne->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(&colonne)));
    ligne->setFlags(ligne->flags() | Qt::ItemIsEditable);
    return ligne;
}

TCParListe* TfOptListePatient::modeleDe(const QTreeWidgetItem* ligne) const {
    // The cast trusts that the row came from ligneModele; using it on a lvDetails row would read a
    // column as a model.
    return ligne ? static_cast<TCParListe*>(ligne->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

TCParListeColonne* TfOptListePatient::colonneDe(const QTreeWidgetItem* ligne) const {
    return ligne ? static_cast<TCParListeColonne*>(ligne->data(0, Qt::UserRole).value<void*>())
                 : nullptr;
}

// --- Selecting and leaving a model --------------------------------------------------------

void TfOptListePatient::changementModele(QTreeWidgetItem* courant) {
    // Ignored while filling, so rebuilding the list neither saves nor switches the model.
    if (m_remplissage)
        return;
    if (m_courant)
        quitter(*m_courant);
    // An item with no model, or a null item, shows the empty page.
    selectionner(modeleDe(courant));
}

void TfOptListePatient::selectionner(TCParListe* modele) {
    // The filter combo and the lists are set here without marking the page modified.
    QScopedValueRollback<bool> remplissage(m_remplissage, true);
    m_courant = modele;
    lvDetails->clear();
    if (!modele) {
        pcDetails->setCurrentWidget(tsVide);
        cbFiltre->setCurrentIndex(0);
        return;
    }
    // Columns are read lazily, once, and only for a saved model (code > 0); a new model is created
    // with colonnesChargees already true.
    if (!modele->colonnesChargees && modele->code > 0)
        modele->ChargerColonnes(true);
    if (modele->type == 1) {
        montrerFormulaire(*modele);
    } else {
        pcDetails->setCurrentWidget(tsColonnes);
        // Columns whose code is negative are marked for deletion and are kept in the model but not
        // shown.
        for (const auto& c : modele->colonnes)
            if (c->code >= 0)
                lvDetails->addTopLevelItem(ligneColonne(*c));
    }
    // A filter that is missing from the combo, or a code of 0, falls back to index 0 "aucun".
    // Example: code_filtre 7 found at index 3 selects 3; code 7 not found gives -1, hence 0.
    const int filtre = modele->code_filtre > 0 ? cbFiltre->findData(modele->code_filtre) : -1;
    cbFiltre->setCurrentIndex(filtre > 0 ? filtre : 0);
}

void TfOptListePatient::montrerFormulaire(TCParListe& modele) {
    pcDetails->setCurrentWidget(tsFormulaire);
    // findData returns -1 when the form is unknown, which shows no form as chosen.
    cbCartouche->setCurrentIndex(cbCartouche->findData(modele.formulaire));
    if (modele.colonnes.empty()) {
        cbTri->setCurrentIndex(0);
        return;
    }
    const TCParListeColonne& premiere = *modele.colonnes.front();
    // A first column marked for deletion means the default sort "nom, prénom".
    if (premiere.code < 0) {
        cbTri->setCurrentIndex(0);
        return;
    }
    // Fields are compared in their stored form; a match at m_champsTri[i] selects cbTri index i +
    // 1 because of the leading "nom, prénom".
    const QString stocke = ChampsListe::FormeStockee(premiere.champ);
    for (int i = 0; i < m_champsTri.size(); ++i)
        if (ChampsListe::FormeStockee(m_champsTri[i].nom) == stocke) {
            cbTri->setCurrentIndex(i + 1);
            return;
        }
}

// Writes the controls back into the model being left; it must run before lvDetails is cleared or
// refilled, since the order of columns is read from the rows.
void TfOptListePatient::quitter(TCParListe& modele) {
    if (modele.type == 1) {
        quitterFormulaire(modele);
    } else {
        // Order is 1-based, from the rows as shown; columns marked for deletion have no row and
        // keep their old ordre.
        for (int i = 0; i < lvDetails->topLevelItemCount(); ++i)
            if (TCParListeColonne* c = colonneDe(lvDetails->topLevelItem(i)))
                c->ordre = i + 1;
        QScopedValueRollback<bool> remplissage(m_remplissage, true);
        lvDetails->clear();
        // TrierColonnes runs after every ordre has been rewritten from the rows.
        modele.TrierColonnes();
    }
    // Index 0 ("aucun") is stored as 0, any other index as its filter code.
    modele.code_filtre = cbFiltre->currentIndex() > 0 ? cbFiltre->currentData().toInt() : 0;
}

void TfOptListePatient::quitterFormulaire(TCParListe& modele) {
    // With no form chosen the model gets ChampsListe::SansFormulaire rather than 0.
    modele.formulaire = cbCartouche->currentIndex() < 0 ? ChampsListe::SansFormulaire
                                                        : cbCartouche->currentData().toInt();
    auto& colonnes = modele.colonnes;
    // A form model keeps its sort field as its first column: index 0 ("nom, prénom") means no such
    // column, and index k > 0 means m_champsTri[k - 1].
    const int tri = cbTri->currentIndex();
    if (tri > 0 && tri <= m_champsTri.size()) {
        // The column is created only when the model has none, so a first column that already
        // exists is reused and rewritten.
        if (colonnes.empty())
            colonnes.push_back(std::make_unique<TCParListeColonne>());
        TCParListeColonne& premiere = *colonnes.front();
        // A first column marked for deletion and chosen again is kept rather than deleted.
        if (premiere.code < 0)
            premiere.code = -premiere.code;
        premiere.champ = m_champsTri[tri - 1].nom;
        premiere.libelle = m_champsTri[tri - 1].libelle;
        premiere.ordre = 1;
        premiere.trier = 1;
    } else if (!colonnes.empty()) {
        // Going back to "nom, prénom": a saved first column is marked for deletion (code 12
        // becomes -12), one never saved (code 0) is erased, and one already negative is left as it
        // is.
        TCParListeColonne& premiere = *colonnes.front();
        if (premiere.code > 0)
            premiere.code = -premiere.code;
        else if (premiere.code == 0)
            colonnes.erase(colonnes.begin());
    }
}

// --- Handlers -----------------------------------------------------------------------------

void TfOptListePatient::libelleEdite(QTreeWidgetItem* ligne, int colonne, bool deModele) {
    // Only a rename of column 0, made by the user, is handled; changes made by code come in while
    // m_remplissage is raised.
    if (m_remplissage || colonne != 0 || !ligne)
        return;
    QString* libelle = nullptr;
    if (deModele) {
        if (TCParListe* m = modeleDe(ligne))
            libelle = &m->libelle;
    } else if (TCParListeColonne* c = colonneDe(ligne)) {
        libelle = &c->libelle;
    }
    if (!libelle)
        return;
    // Raised before setText so that restoring the old text does not come back here through
    // itemChanged.
    QScopedValueRollback<bool> remplissage(m_remplissage, true);
    const QString texte = ligne->text(0);
    // A blank or all-spaces label is refused and the stored label is put back in the row.
    if (texte.trimmed().isEmpty()) {
        ligne->setText(0, *libelle);
        return;
    }
    *libelle = texte;
    SetModifie(true);
}

// MonterElement and DescendreElement return whether a row moved; only a real move marks the page
// modified.
void TfOptListePatient::deplacer(QTreeWidget* liste, bool monter) {
    // The same row stays selected: the move is not a change of model.
    QScopedValueRollback<bool> remplissage(m_remplissage, true);
    if (monter ? MonterElement(liste) : DescendreElement(liste))
        SetModifie(true);
}

void TfOptListePatient::choixModifie() {
    if (!m_remplissage)
        SetModifie(true);
}

// Adds a new model with the name and type from the dialog, then selects it, which saves the model
// being left.
void TfOptListePatient::bNewListeClick() {
    try {
        TfListePatientNouveau dialogue(this);
        // Cancel, or any Resultat other than 1, adds nothing and leaves the page unmodified.
        if (dialogue.exec() != QDialog::Accepted || dialogue.Resultat() != 1)
            return;
        SetModifie(true);
        auto modele = std::make_unique<TCParListe>(Contexte().Connexion());
        modele->type = dialogue.Type();
        modele->libelle = dialogue.Nom();
        modele->formulaire = 0;
        modele->colonnesChargees = true;
        TCParListe& m = *modele;
        // The model is owned by Donnees().items before any row points at it; the reference m stays
        // valid after the move because the unique_ptr only changes owner.
        Donnees().items.push_back(std::move(modele));
        QTreeWidgetItem* ligne = ligneModele(m);
        {
            // Adding the row is silenced; the setCurrentItem below is not, so changementModele
            // saves the old model and shows the new one.
            QScopedValueRollback<bool> remplissage(m_remplissage, true);
            lvModele->addTopLevelItem(ligne);
        }
        lvModele->setCurrentItem(ligne);
        lvModele->scrollToItem(ligne);
    } catch (const EErreur& e) {
        ErreurApp(this,
                  QStringLiteral("Une erreur est survenue pendant la création de la liste.\r\n"
                                 "message : ") +
                      e.message(),
                  QStringLiteral("TfOptListePatient.bNewListeClick"));
    }
}

// Removes the selected model: a saved one is marked for deletion by negating its code, a new one
// is erased from Donnees().items.
void TfOptListePatient::bModeleSupprimerClick() {
    QTreeWidgetItem* ligne = lvModele->currentItem();
    TCParListe* modele = modeleDe(ligne);
    if (!modele) {
        MessageApp(this,
                   QStringLiteral("Vous devez sélectionner dans la liste ci-dessus le modèle a "
                                  "supprimer"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    try {
        SetModifie(true);
        {
            QScopedValueRollback<bool> remplissage(m_remplissage, true);
            // m_courant is cleared first so that quitter never writes the controls into a model
            // that is being deleted.
            m_courant = nullptr;
            // The row goes before the model may be erased, so no row is left holding a freed
            // pointer.
            delete ligne;
            lvModele->setCurrentItem(nullptr);
        }
        // Shows the empty page and puts the filter combo back on "aucun".
        selectionner(nullptr);
        auto& items = Donnees().items;
        // A saved model stays in the items with a negative code, as a mark for deletion.
        if (modele->code > 0) {
            modele->code = -modele->code;
            return;
        }
        const auto it = std::find_if(items.begin(), items.end(),
                                     [modele](const auto& l) { return l.get() == modele; });
        if (it != items.end())
            items.erase(it);
    } catch (const EErreur& e) {
        ErreurApp(this,
                  QStringLiteral("Erreur pendant la suppression du modèle.\r\nDétails : ") +
                      e.message(),
                  QStringLiteral("TfOptListePatient.bModeleSupprimerClick"));
    }
}

// The field chosen in the tree, asking the telephone type for "telephone(type)"; false when
// nothing is to be added.
bool TfOptListePatient::champDemande(QString& nom, QString& libelle) {
    // Precondition: tvChamp has a current item carrying an index of m_champs, as bAjouterClick
    // checks; at() throws when the index is out of range.
    const int i = tvChamp->currentItem()->data(0, Qt::UserRole).toInt();
    nom = m_champs.at(i).nom;
    libelle = m_champs.at(i).libelle;
    if (nom != kTelephoneType)
        return true;
    TfSelTypeTelephone dialogue(Contexte(), this);
    // Cancel, a Resultat other than 1, or a type code of 0 or less adds no column.
    if (dialogue.exec() != QDialog::Accepted || dialogue.Resultat() != 1 || dialogue.Code() <= 0)
        return false;
    // Only the field name takes the telephone type; the label stays the catalogue one.
    nom = ChampsListe::Telephone(dialogue.Code());
    return true;
}

// Adds the field chosen in the catalogue as the last column of the current model; a double click
// in the catalogue comes here as well.
void TfOptListePatient::bAjouterClick() {
    const QTreeWidgetItem* choix = tvChamp->currentItem();
    if (!choix) {
        MessageApp(
            this, QStringLiteral("Vous devez d'abord sélectionner un élément dans la liste du bas"),
            TitreApp, MsgFlag::Ok);
        return;
    }
    // The root "Signalitique" carries -1 and cannot be added.
    if (choix->data(0, Qt::UserRole).toInt() < 0) {
        MessageApp(this, QStringLiteral("Cet élément n'est pas sélectionnable."), TitreApp,
                   MsgFlag::Ok);
        return;
    }
    if (!m_courant) {
        MessageApp(this,
                   QStringLiteral("Auncun modèle de liste n'est sélectionné (liste de gauche)"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    SetModifie(true);
    QString nom, libelle;
    if (!champDemande(nom, libelle))
        return;
    auto colonne = std::make_unique<TCParListeColonne>();
    colonne->champ = nom;
    colonne->libelle = libelle;
    // A model not yet saved has no code to point to, so the column gets 0.
    colonne->code_liste_patient = m_courant->code > 0 ? m_courant->code : 0;
    // The new column goes after every row shown; quitter renumbers all of them when the model is
    // left.
    colonne->ordre = lvDetails->topLevelItemCount() + 1;
    QScopedValueRollback<bool> remplissage(m_remplissage, true);
    // The row points at the column before the unique_ptr is moved into colonnes, which leaves the
    // column's address unchanged.
    lvDetails->addTopLevelItem(ligneColonne(*colonne));
    m_courant->colonnes.push_back(std::move(colonne));
}

// The column selected in the upper list, of the model being edited; null after saying which
// is missing.
TCParListeColonne* TfOptListePatient::colonneSelectionnee() {
    // Checked before m_courant, so an empty selection is reported first.
    TCParListeColonne* colonne = colonneDe(lvDetails->currentItem());
    if (!colonne) {
        MessageApp(this,
                   QStringLiteral("Vous devez sélectionner le champ à enlever dans la liste du "
                                  "haut"),
                   TitreApp, MsgFlag::Ok);
        return nullptr;
    }
    if (!m_courant) {
        MessageApp(this, QStringLiteral("Pas de modèle en cours"), TitreApp, MsgFlag::Ok);
        return nullptr;
    }
    return colonne;
}

// Makes the selected column the only sort column of the current model.
void TfOptListePatient::bTrierClick() {
    // The row is read before colonneSelectionnee, which only returns when it maps to a column.
    QTreeWidgetItem* ligne = lvDetails->currentItem();
    if (!colonneSelectionnee())
        return;
    try {
        SetModifie(true);
        QScopedValueRollback<bool> remplissage(m_remplissage, true);
        // Clears trier on every column of the model, including hidden ones marked for deletion, so
        // exactly one column has trier = 1.
        for (const auto& c : m_courant->colonnes)
            c->trier = 0;
        for (int i = 0; i < lvDetails->topLevelItemCount(); ++i)
            lvDetails->topLevelItem(i)->setText(2, QStringLiteral(" "));
        colonneDe(ligne)->trier = 1;
        ligne->setText(2, QStringLiteral("T"));
    } catch (const EErreur& e) {
        ErreurApp(this,
                  QStringLiteral("Erreur lors de la sélection du champ de tri.\r\nDétails : ") +
                      e.message(),
                  QStringLiteral("TfOptListePatient.bTrierClick"));
    }
}

// Removes the selected column: a saved one is marked for deletion, a new one is erased from the
// model's colonnes.
void TfOptListePatient::bEnleverClick() {
    QTreeWidgetItem* ligne = lvDetails->currentItem();
    TCParListeColonne* colonne = colonneSelectionnee();
    if (!colonne)
        return;
    try {
        SetModifie(true);
        {
            QScopedValueRollback<bool> remplissage(m_remplissage, true);
            // The row is deleted before the column may be erased, so it never holds a freed
            // pointer.
            delete ligne;
        }
        if (colonne->code > 0) {
            // The column stays in colonnes and is hidden by selectionner's filter on code >= 0.
            colonne->code = -colonne->code;
            return;
        }
        auto& colonnes = m_courant->colonnes;
        const auto it = std::find_if(colonnes.begin(), colonnes.end(),
                                     [colonne](const auto& c) { return c.get() == colonne; });
        if (it != colonnes.end())
            colonnes.erase(it);
    } catch (const EErreur& e) {
        ErreurApp(this,
                  QStringLiteral("Erreur pendant la suppression du champ.\r\nDétails : ") +
                      e.message(),
                  QStringLiteral("TfOptListePatient.bEnleverClick"));
    }
}

// --- Saving -------------------------------------------------------------------------------

void TfOptListePatient::Valider() {
    // The selected model's pending choices go into it first.
    if (lvModele->currentItem())
        lvModele->setCurrentItem(nullptr);
    // Clearing the current item normally saves and clears m_courant through changementModele; this
    // block handles a model still shown with no current row.
    if (m_courant) {
        quitter(*m_courant);
        selectionner(nullptr);
    }
    // The base Valider runs only after every choice pending in the controls has been written back
    // into the models.
    TfOptPage<TCParListes>::Valider();
}

// Sets each model's ordre from its row, 1-based; models marked for deletion have no row and keep
// their ordre.
void TfOptListePatient::Recueillir() {
    for (int i = 0; i < lvModele->topLevelItemCount(); ++i)
        if (TCParListe* m = modeleDe(lvModele->topLevelItem(i)))
            m->ordre = i + 1;
}
