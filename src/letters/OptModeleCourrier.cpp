/*
 * Implements the templates options page. A flat table model holds one row of display texts per
 * template; the page shows it, edits a template's owner and option through TfCouProprietaire,
 * deletes templates, and picks the receipt template. Afficher loads the groups once, shows the
 * receipt template and empties the list; a single-shot timer then calls remplirListe, whose rows
 * go through Definir to be sorted on m_colonneTri. Each row points to a template owned by
 * Donnees().Modeles, so the list is rebuilt or pruned whenever that collection changes; a deletion
 * prunes its row with Retirer.
 */
#include "letters/OptModeleCourrier.h"

#include "core/Erreur.h"
#include "core/Messages.h"
#include "letters/CouProprietaire.h"
#include "users/CMedecin.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Title and error location shared by every message of a deletion.
const QString kTitreSuppression = QStringLiteral("TavAdmin - Modèles");
const QString kLieuSuppression = QStringLiteral("TfOptModeleCourrier.bSupprimerClick");
// The list is drawn again, and the events of the window handled, every so many templates.
constexpr int kPasAffichage = 25;
} // namespace

// --- TModeleListeModeles ---------------------------------------------------------------------

void TModeleListeModeles::Definir(std::vector<Ligne> lignes, int colonneTri) {
    // A full reset rather than row signals, since the whole vector is replaced; views lose their
    // selection, which callers restore with Selectionner.
    beginResetModel();
    m_lignes = std::move(lignes);
    // The sort is stable and ignores case through toLower, so "abc" and "ABC" keep their
    // collection order. colonneTri indexes textes directly and must be a column from 0 to
    // NombreColonnes - 1.
    std::stable_sort(m_lignes.begin(), m_lignes.end(),
                     [colonneTri](const Ligne& a, const Ligne& b) {
                         return a.textes[colonneTri].toLower() < b.textes[colonneTri].toLower();
                     });
    endResetModel();
}

// ligne must be an existing row. bSupprimerClick passes the row LigneDe found for the selected
// template.
void TModeleListeModeles::Retirer(int ligne) {
    beginRemoveRows(QModelIndex(), ligne, ligne);
    m_lignes.erase(m_lignes.begin() + ligne);
    endRemoveRows();
}

TCModeleCourrier* TModeleListeModeles::Modele(int ligne) const {
    // A row out of range gives nullptr instead of failing, so ModeleSelectionne and data can pass
    // any row.
    return ligne >= 0 && ligne < rowCount() ? m_lignes.at(static_cast<size_t>(ligne)).modele
                                            : nullptr;
}

int TModeleListeModeles::LigneDe(const TCModeleCourrier* modele) const {
    // Searches by pointer identity in display order and returns -1 when the template has no row.
    for (size_t i = 0; i < m_lignes.size(); ++i)
        if (m_lignes[i].modele == modele)
            return static_cast<int>(i);
    return -1;
}

QString TModeleListeModeles::Texte(int ligne, int colonne) const {
    return m_lignes.at(static_cast<size_t>(ligne)).textes[colonne];
}

int TModeleListeModeles::rowCount(const QModelIndex& parent) const {
    // The model is a flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_lignes.size());
}

int TModeleListeModeles::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : NombreColonnes;
}

// Gives the resource path of the Type column's picture. Public leaves the switch and takes the
// last path.
QString TModeleListeModeles::FichierIconeType(TCModeleCourrier::Genre genre) {
    switch (genre) {
    case TCModeleCourrier::Genre::Prive:
        return QStringLiteral(":/navigation/securite.png");
    case TCModeleCourrier::Genre::Groupe:
        return QStringLiteral(":/navigation/utilisateurs.png");
    case TCModeleCourrier::Genre::Public:
        break;
    }
    return QStringLiteral(":/navigation/groupes.png");
}

// Every cell shows its stored text. Only the Type column gets an icon, picked from m_icones by the
// Genre value (Public 0, Prive 1, Groupe 2).
QVariant TModeleListeModeles::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole)
        return Texte(index.row(), index.column());
    if (role == Qt::DecorationRole && index.column() == Type) {
        const TCModeleCourrier* modele = Modele(index.row());
        if (!modele)
            return QVariant();
        return m_icones[int(modele->Type())];
    }
    return QVariant();
}

QVariant TModeleListeModeles::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const char* const titres[NombreColonnes] = {"Descriptif", "Nom", "Type", "Propriétaire"};
    // section is used as an array index and must be below NombreColonnes; only horizontal display
    // headers reach this line.
    return QString::fromUtf8(titres[section]);
}

// --- TfOptModeleCourrier ---------------------------------------------------------------------

TfOptModeleCourrier::TfOptModeleCourrier(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCDefinitionCourriers>(contexte, proprietaire) {
    auto* pile = new QVBoxLayout(Contenu());
    auto* gestion = new QGroupBox(QStringLiteral("Gestion des modèles"), Contenu());
    auto* pileGestion = new QVBoxLayout(gestion);
    lvModeles = new QTreeView(gestion);
    lvModeles->setObjectName(QStringLiteral("lvModeles"));
    lvModeles->setRootIsDecorated(false);
    lvModeles->setUniformRowHeights(true);
    lvModeles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvModeles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvModeles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvModeles->setContextMenuPolicy(Qt::CustomContextMenu);
    // The model is parented to the page, so the page deletes it.
    Liste = new TModeleListeModeles(this);
    lvModeles->setModel(Liste);
    lvModeles->header()->setSectionsClickable(true);
    lvModeles->header()->setSectionResizeMode(TModeleListeModeles::Descriptif,
                                              QHeaderView::Stretch);
    lvModeles->header()->setStretchLastSection(false);
    lvModeles->header()->resizeSection(TModeleListeModeles::Nom, 220);
    // Wide enough for the picture and "Groupe".
    lvModeles->header()->resizeSection(TModeleListeModeles::Type, 95);
    lvModeles->header()->resizeSection(TModeleListeModeles::Proprietaire, 160);
    pileGestion->addWidget(lvModeles);
    pbChargement = new QProgressBar(gestion);
    pbChargement->setObjectName(QStringLiteral("pbChargement"));
    pbChargement->setVisible(false);
    pileGestion->addWidget(pbChargement);
    auto* boutons = new QHBoxLayout;
    bEdit = new QPushButton(QStringLiteral("&Propriétés avancées"), gestion);
    bEdit->setObjectName(QStringLiteral("bEdit"));
    bSupprimer = new QPushButton(QStringLiteral("&Supprimer"), gestion);
    bSupprimer->setObjectName(QStringLiteral("bSupprimer"));
    boutons->addWidget(bEdit);
    boutons->addWidget(bSupprimer);
    boutons->addStretch();
    pileGestion->addLayout(boutons);
    pile->addWidget(gestion, 1);

    auto* options = new QGroupBox(QStringLiteral("Options"), Contenu());
    auto* pileOptions = new QVBoxLayout(options);
    chkRtfAvance = new QCheckBox(
        QStringLiteral("Activer la gestion avancée du Rtf (nécessaire pour Word 2007)"), options);
    chkRtfAvance->setObjectName(QStringLiteral("chkRtfAvance"));
    pileOptions->addWidget(chkRtfAvance);
    auto* recette = new QHBoxLayout;
    recette->addWidget(new QLabel(
        QStringLiteral("Modèle utilisé pour l'impression d'une recette (feuille de soins "
                       "papier) :"),
        options));
    zRctTemplate = new QLineEdit(options);
    zRctTemplate->setObjectName(QStringLiteral("zRctTemplate"));
    zRctTemplate->setReadOnly(true);
    zRctTemplate->setMinimumWidth(260);
    recette->addWidget(zRctTemplate, 1);
    BtRtcNoTemplate = new QToolButton(options);
    BtRtcNoTemplate->setObjectName(QStringLiteral("BtRtcNoTemplate"));
    BtRtcNoTemplate->setText(QStringLiteral("X"));
    BtRtcNoTemplate->setToolTip(QStringLiteral("Aucun modèle pour les recettes"));
    recette->addWidget(BtRtcNoTemplate);
    pileOptions->addLayout(recette);
    pile->addWidget(options);

    // The menu pops up only over a selected row; the lambda below checks ModeleSelectionne first.
    mnuModele = new QMenu(this);
    MnuRctTemplate =
        mnuModele->addAction(QStringLiteral("Utiliser ce modèle pour imprimer une recette"));
    MnuRctTemplate->setObjectName(QStringLiteral("MnuRctTemplate"));

    // The single-shot delay lets the page paint before the possibly long list is built.
    timerFirstChargement = new QTimer(this);
    timerFirstChargement->setObjectName(QStringLiteral("timerFirstChargement"));
    timerFirstChargement->setSingleShot(true);
    timerFirstChargement->setInterval(250);

    Lier(static_cast<QAbstractButton*>(chkRtfAvance), &TCDefinitionCourriers::RtfAvance);
    connect(timerFirstChargement, &QTimer::timeout, this,
            &TfOptModeleCourrier::timerFirstChargementTimer);
    // A header click re-sorts on that column, through lvModelesColumnClick.
    connect(lvModeles->header(), &QHeaderView::sectionClicked, this,
            &TfOptModeleCourrier::lvModelesColumnClick);
    connect(lvModeles, &QTreeView::doubleClicked, this, &TfOptModeleCourrier::bEditClick);
    connect(lvModeles, &QTreeView::customContextMenuRequested, this, [this](const QPoint& p) {
        if (ModeleSelectionne())
            mnuModele->popup(lvModeles->viewport()->mapToGlobal(p));
    });
    connect(bEdit, &QPushButton::clicked, this, &TfOptModeleCourrier::bEditClick);
    connect(bSupprimer, &QPushButton::clicked, this, &TfOptModeleCourrier::bSupprimerClick);
    connect(MnuRctTemplate, &QAction::triggered, this, &TfOptModeleCourrier::MnuRctTemplateClick);
    connect(BtRtcNoTemplate, &QToolButton::clicked, this,
            &TfOptModeleCourrier::BtRtcNoTemplateClick);
}

TfOptModeleCourrier::~TfOptModeleCourrier() = default;

std::unique_ptr<TCDefinitionCourriers> TfOptModeleCourrier::CreerDonnees() {
    return std::make_unique<TCDefinitionCourriers>(Contexte().Connexion(),
                                                   Contexte().GlobaleOption());
}

// A new object is built on each call from the template folder path in the connection's parameters.
TCDossierModeles TfOptModeleCourrier::Dossier() const {
    return TCDossierModeles(Contexte().Connexion().Params().Modele);
}

void TfOptModeleCourrier::Afficher() {
    // Groups are loaded once and kept: they give the owner names and are passed to the properties
    // dialog, which therefore needs Afficher to have run first.
    if (!m_groupes) {
        m_groupes = std::make_unique<TCGroupes>(Contexte().Connexion());
        m_groupes->Charger(false, QStringLiteral("lib_groupe"));
    }
    afficherRctTemplate();
    // The list is emptied at once, so no row points at templates of earlier data while the timer
    // runs.
    Liste->Definir({}, m_colonneTri);
    // The page shows first; the list is built right after.
    timerFirstChargement->start();
}

void TfOptModeleCourrier::afficherRctTemplate() {
    // A code of 0, or a code no loaded template has, leaves the field blank.
    const int code = Donnees().RctTemplate;
    const TCModeleCourrier* m = code > 0 ? Donnees().Modeles.Trouver(code) : nullptr;
    zRctTemplate->setText(m ? m->libelle : QString());
}

// Gives a user's "nom prenom" or a group's label. It is blank for a public template, an unknown
// code, or groups not yet loaded.
QString TfOptModeleCourrier::nomProprietaire(const TCModeleCourrier& modele) {
    switch (modele.Type()) {
    case TCModeleCourrier::Genre::Prive: {
        TCMedecin* m = nullptr;
        if (Contexte().Medecins().ParCode(modele.code_medecin, m) && m)
            return m->nom + QLatin1Char(' ') + m->prenom;
        return QString();
    }
    case TCModeleCourrier::Genre::Groupe: {
        const TCGroupe* g = m_groupes ? m_groupes->ParCode(modele.code_groupe) : nullptr;
        return g ? g->lib_groupe : QString();
    }
    case TCModeleCourrier::Genre::Public:
        break;
    }
    return QString();
}

void TfOptModeleCourrier::timerFirstChargementTimer() {
    timerFirstChargement->stop();
    remplirListe();
}

// Builds the rows in collection order, then hands them to Definir to be sorted. The progress range
// runs from 0 to nombre - 1: with 100 templates it is 0 to 99 and value i reaches 99 on the last
// row; with none it is 0 to 0.
void TfOptModeleCourrier::remplirListe() {
    const TCModelesCourriers& modeles = Donnees().Modeles;
    const int nombre = modeles.Count();
    pbChargement->setRange(0, std::max(0, nombre - 1));
    pbChargement->setVisible(true);
    pbChargement->setValue(0);
    // Indexed by the Genre value, in the order of the enum.
    static const char* const types[] = {"Public", "Privé", "Groupe"};
    std::vector<TModeleListeModeles::Ligne> lignes;
    lignes.reserve(static_cast<size_t>(nombre));
    for (int i = 0; i < nombre; ++i) {
        TCModeleCourrier* m = modeles.Item(i);
        TModeleListeModeles::Ligne l;
        l.modele = m;
        l.textes[TModeleListeModeles::Descriptif] =
            m->libelle.isEmpty() ? QStringLiteral("sans libellé") : m->libelle;
        l.textes[TModeleListeModeles::Nom] = m->nom_fichier;
        l.textes[TModeleListeModeles::Type] = QString::fromUtf8(types[int(m->Type())]);
        l.textes[TModeleListeModeles::Proprietaire] = nomProprietaire(*m);
        lignes.push_back(std::move(l));
        pbChargement->setValue(i);
        // Painted at once, without turning the event loop: a nested loop could close the page
        // or reload its templates while this loop still walks them.
        if (i % kPasAffichage == 0)
            pbChargement->repaint();
    }
    pbChargement->setVisible(false);
    Liste->Definir(std::move(lignes), m_colonneTri);
}

// Rows move when the sort column changes, so the selected template is found again by pointer and
// selected after the rebuild.
void TfOptModeleCourrier::lvModelesColumnClick(int colonne) {
    const TCModeleCourrier* choisi = ModeleSelectionne();
    m_colonneTri = colonne;
    remplirListe();
    if (choisi)
        Selectionner(Liste->LigneDe(choisi));
}

// The view allows a single selection, so the first selected row is the only one.
TCModeleCourrier* TfOptModeleCourrier::ModeleSelectionne() const {
    const QModelIndexList choisies = lvModeles->selectionModel()->selectedRows();
    return choisies.isEmpty() ? nullptr : Liste->Modele(choisies.first().row());
}

void TfOptModeleCourrier::Selectionner(int ligne) {
    if (ligne < 0 || ligne >= Liste->rowCount())
        return;
    const QModelIndex index = Liste->index(ligne, 0);
    // ClearAndSelect with Rows selects the whole row and makes it current; a row out of range is
    // ignored above.
    lvModeles->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    lvModeles->scrollTo(index);
}

void TfOptModeleCourrier::bEditClick() {
    TCModeleCourrier* modele = ModeleSelectionne();
    if (!modele) {
        MessageApp(this, QStringLiteral("Vous devez d'abord sélectionner le courrier concerné."),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    const TCDossierModeles dossier = Dossier();
    TfCouProprietaire dialogue(*modele, Contexte().Medecins(), *m_groupes, dossier, this);
    // Nothing changes unless the dialog is accepted.
    if (dialogue.exec() != QDialog::Accepted)
        return;
    SetModifie(true);
    // The template's modifie flag lets SauverDefinition pick it when only modified templates are
    // written.
    modele->modifie = true;
    modele->code_medecin = dialogue.CodeMedecin();
    modele->code_groupe = dialogue.CodeGroupe();
    // The whole of type_modele is replaced by 0 or 1 from the checkbox.
    modele->type_modele = dialogue.chkDocumentCommun->isChecked() ? 1 : 0;
    remplirListe();
    // The rebuilt list is sorted again, so the edited template's row is looked up by pointer; the
    // first row is selected when it is not found.
    const int ligne = Liste->LigneDe(modele);
    Selectionner(ligne >= 0 ? ligne : 0);
}

void TfOptModeleCourrier::bSupprimerClick() {
    const TCDossierModeles dossier = Dossier();
    try {
        // Creating the "Corbeille" folder first means a folder error stops the deletion before any
        // confirmation is asked.
        dossier.DossierCorbeille();
    } catch (const EErreur& e) {
        ErreurApp(this, e.message(), kLieuSuppression);
        return;
    }
    TCModeleCourrier* modele = ModeleSelectionne();
    if (!modele) {
        MessageApp(this, QStringLiteral("Vous devez d'abord sélectionner le modèle à supprimer !"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    const QString question =
        QStringLiteral("Attention la suppression d'un modèle est immédiate et définitive ! "
                       "\r\nVoulez-vous réellement supprimer le modèle : ") +
        modele->nom_fichier + QStringLiteral(" ? ") + QStringLiteral("\r\n") + QStringLiteral("(") +
        modele->libelle + QStringLiteral(")");
    const int ouiNon = MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question;
    if (MessageApp(this, question, kTitreSuppression, ouiNon) != MsgResultat::Oui)
        return;
    // The row and code are taken before SupprimerModele, because that call drops the template from
    // the owning list; afterwards only these copies are used, not modele.
    const int ligne = Liste->LigneDe(modele);
    const int code = modele->code;
    bool supprime = false;
    try {
        // The callback asks the user when the file cannot go to "Corbeille"; answering No stops
        // before anything changes.
        supprime = SupprimerModele(Donnees().Modeles, *modele, dossier, [&](const QString& raison) {
            return MessageApp(this,
                              QStringLiteral("La copie vers la corbeille a échoué ! \r\n(") +
                                  raison + QStringLiteral(")") + QStringLiteral("\r\n") +
                                  QStringLiteral("Voulez-vous poursuivre la suppression ?"),
                              kTitreSuppression, ouiNon) == MsgResultat::Oui;
        });
    } catch (const EErreur& e) {
        // The row is gone when the file could not follow it.
        supprime = !Donnees().Modeles.Trouver(code);
        ErreurApp(this, e.message(), kLieuSuppression);
    }
    if (!supprime)
        return;
    // Removes only the deleted row, so the other rows keep their order without a rebuild.
    Liste->Retirer(ligne);
    // When the deleted template was the receipt template, Trouver no longer finds its code, so the
    // field is blanked; RctTemplate itself keeps the code.
    if (Donnees().RctTemplate == code)
        afficherRctTemplate();
}

void TfOptModeleCourrier::MnuRctTemplateClick() {
    TCModeleCourrier* modele = ModeleSelectionne();
    if (!modele)
        return;
    // SauverRctTemplate writes at once; the field shows the new label only when that write
    // succeeds.
    if (Donnees().SauverRctTemplate(modele->code))
        zRctTemplate->setText(modele->libelle);
    SetModifie(true);
}

void TfOptModeleCourrier::BtRtcNoTemplateClick() {
    // A code of 0 means no receipt template; the field is cleared only when the write succeeds.
    if (Donnees().SauverRctTemplate(0))
        zRctTemplate->clear();
    SetModifie(true);
}
