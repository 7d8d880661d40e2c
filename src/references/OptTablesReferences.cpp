/*
 * An option page that edits the entries of reference tables, one tab per table, spread over three
 * sheets. The standard and civilities sheets load a list through m_references into m_liste, which
 * owns the items; each tree row points to its item through UserRole of column 0, edits change the
 * items, and Appliquer saves the whole list in row order. The towns sheet works differently: a
 * search fills TCVilles through TModeleVilles, and each town writes its own addition, change or
 * deletion at once. m_remplissage is raised while the page writes rows itself, so libelleEdite
 * handles only the user's edits.
 */
#include "references/OptTablesReferences.h"

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "core/Messages.h"
#include "references/CTablesReferences.h"
#include "references/CVille.h"
#include "references/VilleEdit.h"
#include "ui/OutilsEcran.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kLieu = QStringLiteral("TfOptTablesReferences.Valider");
const QString kNouveau = QStringLiteral("nouveau libellé");
const QString kSelectionSupprimer =
    QStringLiteral("Vous devez préalablement sélectionner l'item à supprimer !");
const QString kSupprimerStocke = QStringLiteral(
    "Il est impossible de supprimer un élément prédédement sauvegardé.\r\nEn effet ce dernier "
    "est succeptible d'être utilisé dans un des dossiers patients.\r\nDouble-cliquez sur "
    "l'élément pour lui mettreun statut inactif.");
const QString kTropLong = QStringLiteral("Ce nouveau libellé est trop long !!");
const QString kSelectionVille = QStringLiteral("Vous devez sélectionner un ville dans la liste");
// The longest label refusLibelle accepts.
constexpr int kLongueurLibelle = 50;

// One tab: its caption, its sheet and, for the reference tables, the table as the save names it.
struct TOnglet {
    const char* libelle;
    TfOptTablesReferences::Feuille feuille;
    const char* table;
    const char* colonneLibelle;
    const char* colonneCle;
};

// The tab index is the index into this table. feuille is also passed to pcFeuilles as a page
// index, so the three sheets must be added in the order Standard, Civilites, Villes. table and the
// column names reach ChargerListe and the save exactly as written here, whatever their case.
const TOnglet kOnglets[] = {
    {"Catégorie GED", TfOptTablesReferences::Standard, "GED_CATEGORIE", "lib_categorie",
     "code_categorie"},
    {"Type de Collatéraux", TfOptTablesReferences::Standard, "REF_TYPE_COLLATERAUX", "libelle",
     "code_type_collateraux"},
    {"Civilités", TfOptTablesReferences::Civilites, "REF_CIVILITE", "lib_civilite",
     "code_civilite"},
    {"Fonctions", TfOptTablesReferences::Standard, "ref_cor_fonction", "lib_cor_fonction",
     "code_cor_fonction"},
    {"Professions", TfOptTablesReferences::Standard, "ref_profession", "lib_profession",
     "code_profession"},
    {"Types de contrat", TfOptTablesReferences::Standard, "ref_type_contrat", "lib_type_contrat",
     "code_type_contrat"},
    {"Villes", TfOptTablesReferences::Villes, "REF_VILLE", "ville", "code_ville"},
    {"Statuts dossiers", TfOptTablesReferences::Standard, "REF_STATUTDOS", "lib_statut",
     "code_statut"},
};

// 0 and 1 have their own labels; any other value reads Feminin.
QString libelleSexe(int sexe) {
    switch (sexe) {
    case 0:
        return QStringLiteral("Inconnu");
    case 1:
        return QStringLiteral("Masculin");
    default:
        return QStringLiteral("Feminin");
    }
}

// 1 means patients, 2 correspondents, 3 both; any other value shows nothing.
QString libelleType(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("Patients");
    case 2:
        return QStringLiteral("Correspondants");
    case 3:
        return QStringLiteral("Patients & Correspondants");
    default:
        return QString();
    }
}

// The label column is edited in place; while an editor is open the page's default button is
// not "&Appliquer", so that Enter ends the edit instead of validating the page.
class TDelegueLibelle : public QStyledItemDelegate {
public:
    TDelegueLibelle(QPushButton* appliquer, QObject* parent)
        : QStyledItemDelegate(parent), m_appliquer(appliquer) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only the label column gets an editor; the code, sex and type columns stay read-only.
        if (index.column() != 0)
            return nullptr;
        m_appliquer->setDefault(false);
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::destroyEditor(editor, index);
        // Appliquer becomes the default button again once the editor is gone.
        m_appliquer->setDefault(true);
    }

private:
    QPushButton* m_appliquer;
};

QTreeWidget* creerListe(QWidget* parent, const QString& nom, const QStringList& colonnes,
                        QPushButton* appliquer) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(nom);
    l->setHeaderLabels(colonnes);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    // Double-click is not an edit trigger because it toggles the active state; editing opens with
    // the edit key or with a click on the already selected row.
    l->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    l->setItemDelegate(new TDelegueLibelle(appliquer, l));
    l->setToolTip(QStringLiteral("Double-clic sur un élement change son état actif/inactif"));
    // The label column takes the spare width and the others keep theirs.
    l->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    l->header()->setStretchLastSection(false);
    return l;
}

} // namespace

// --- TModeleVilles ----------------------------------------------------------------------------

TModeleVilles::TModeleVilles(TCVilles& villes, QObject* parent)
    : QAbstractTableModel(parent), m_villes(villes) {}

int TModeleVilles::rowCount(const QModelIndex& parent) const {
    // A flat list: no index has child rows.
    return parent.isValid() ? 0 : m_villes.Count();
}

int TModeleVilles::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant TModeleVilles::data(const QModelIndex& index, int role) const {
    // Only display text is given; a row beyond the list, e.g. during a reset, gives nothing.
    if (!index.isValid() || index.row() >= m_villes.Count() || role != Qt::DisplayRole)
        return QVariant();
    const TCVilleItem* v = m_villes.Item(index.row());
    // Column 0 is the postcode and column 1 the name.
    return index.column() == 0 ? v->code_postal : v->ville;
}

QVariant TModeleVilles::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section == 0 ? QStringLiteral("Code Postaux") : QStringLiteral("Ville");
}

void TModeleVilles::Reinitialiser(const std::function<void()>& changement) {
    // Wraps any change that replaces the town list, so the views drop their rows before it and
    // read them again after it.
    beginResetModel();
    changement();
    endResetModel();
}

void TModeleVilles::LigneAjoutee() {
    // Assumes the new town was appended last, as TCVilles::Creer does.
    const int ligne = m_villes.Count() - 1;
    beginInsertRows(QModelIndex(), ligne, ligne);
    endInsertRows();
}

void TModeleVilles::LigneModifiee(int ligne) {
    Q_EMIT dataChanged(index(ligne, 0), index(ligne, 1));
}

void TModeleVilles::RetirerLigne(int ligne) {
    // Announced while the row still exists, before the item is removed and destroyed.
    beginRemoveRows(QModelIndex(), ligne, ligne);
    m_villes.Retirer(m_villes.Item(ligne));
    endRemoveRows();
}

TCVilleItem* TModeleVilles::Ville(const QModelIndex& index) const {
    // Null for an invalid index or for one past the end of the list.
    return index.isValid() && index.row() < m_villes.Count() ? m_villes.Item(index.row()) : nullptr;
}

// --- The page ---------------------------------------------------------------------------------

TfOptTablesReferences::TfOptTablesReferences(TContexte& contexte, QWidget* proprietaire)
    : TfOptGenericForm(proprietaire), m_contexte(contexte), m_references(contexte.Connexion()),
      m_villes(std::make_unique<TCVilles>(contexte.Connexion())) {
    setObjectName(QStringLiteral("fOptTablesReferences"));
    setWindowTitle(QStringLiteral("Tables de Références"));
    // Created before construireVilles, which sets it on lvVille.
    m_modeleVilles = new TModeleVilles(*m_villes, this);

    tcTables = new QTabBar(Contenu());
    tcTables->setObjectName(QStringLiteral("tcTables"));
    tcTables->setExpanding(false);
    for (const TOnglet& o : kOnglets)
        tcTables->addTab(QString::fromUtf8(o.libelle));
    pcFeuilles = new QStackedWidget(Contenu());
    pcFeuilles->setObjectName(QStringLiteral("pcFeuilles"));
    pcFeuilles->addWidget(construireStandard());
    pcFeuilles->addWidget(construireCivilites());
    pcFeuilles->addWidget(construireVilles());
    auto* l = new QVBoxLayout(Contenu());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(tcTables);
    l->addWidget(pcFeuilles, 1);
    // Ignored before the first FormShow (m_onglet < 0) and when the index is already the one
    // shown, which is the case when FormShow or changerOnglet set it themselves.
    connect(tcTables, &QTabBar::currentChanged, this, [this](int onglet) {
        if (onglet >= 0 && m_onglet >= 0 && onglet != m_onglet)
            changerOnglet(onglet);
    });
}

// The towns' view and model go before the towns they show.
TfOptTablesReferences::~TfOptTablesReferences() {
    // The view drops the model first; the model is deleted here, before the m_villes member it
    // refers to is destroyed after this body.
    lvVille->setModel(nullptr);
    delete m_modeleVilles;
}

QWidget* TfOptTablesReferences::boutonsListe(QTreeWidget* liste, const QString& suffixe) {
    // The same slots serve both lists because each acts on listeCourante(); the suffix only keeps
    // the object names apart.
    auto* boutons = new QWidget(liste->parentWidget());
    auto* bAjouter =
        BoutonNomme(boutons, QStringLiteral("bAjouter") + suffixe, QStringLiteral("Ajou&ter"));
    auto* bSupprimer =
        BoutonNomme(boutons, QStringLiteral("bSupprimer") + suffixe, QStringLiteral("&Supprimer"));
    auto* bMonter =
        BoutonNomme(boutons, QStringLiteral("bMonter") + suffixe, QStringLiteral("Monter"));
    auto* bDescendre =
        BoutonNomme(boutons, QStringLiteral("bDescendre") + suffixe, QStringLiteral("Descendre"));
    bMonter->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    bDescendre->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    auto* l = new QVBoxLayout(boutons);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(bAjouter);
    l->addWidget(bSupprimer);
    l->addSpacing(12);
    l->addWidget(bMonter);
    l->addWidget(bDescendre);
    l->addStretch(1);
    connect(bAjouter, &QPushButton::clicked, this, &TfOptTablesReferences::ajouter);
    connect(bSupprimer, &QPushButton::clicked, this, &TfOptTablesReferences::supprimer);
    connect(bMonter, &QPushButton::clicked, this, [this] { deplacer(true); });
    connect(bDescendre, &QPushButton::clicked, this, [this] { deplacer(false); });
    // Double-click toggles the row's item between active and inactive.
    connect(liste, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* ligne) { basculerEtat(ligne); });
    // itemChanged also fires for the page's own setText calls; libelleEdite filters these out with
    // m_remplissage.
    connect(liste, &QTreeWidget::itemChanged, this, &TfOptTablesReferences::libelleEdite);
    return boutons;
}

QWidget* TfOptTablesReferences::construireStandard() {
    auto* feuille = new QWidget;
    feuille->setObjectName(QStringLiteral("tsStandard"));
    // bExAppliquer must already exist here, because the delegate keeps it in order to switch the
    // default button.
    lvTable = creerListe(feuille, QStringLiteral("lvTable"),
                         {QStringLiteral("Libellé"), QStringLiteral("Code")}, bExAppliquer);
    auto* l = new QHBoxLayout(feuille);
    l->addWidget(lvTable, 1);
    l->addWidget(boutonsListe(lvTable, QString()));
    return feuille;
}

QWidget* TfOptTablesReferences::construireCivilites() {
    auto* feuille = new QWidget;
    feuille->setObjectName(QStringLiteral("tsCivilite"));
    lvCivilite = creerListe(feuille, QStringLiteral("lvCivilite"),
                            {QStringLiteral("Libellé"), QStringLiteral("Code"),
                             QStringLiteral("Sexe"), QStringLiteral("Type")},
                            bExAppliquer);
    auto* sexe = new QGroupBox(QStringLiteral("Sexe"), feuille);
    rbMasculin = new QRadioButton(QStringLiteral("Masculin"), sexe);
    rbMasculin->setObjectName(QStringLiteral("rbMasculin"));
    rbFeminin = new QRadioButton(QStringLiteral("Feminin"), sexe);
    rbFeminin->setObjectName(QStringLiteral("rbFeminin"));
    rbInconnu = new QRadioButton(QStringLiteral("Inconnu"), sexe);
    rbInconnu->setObjectName(QStringLiteral("rbInconnu"));
    auto* ls = new QVBoxLayout(sexe);
    for (QRadioButton* r : {rbMasculin, rbFeminin, rbInconnu}) {
        ls->addWidget(r);
        // Connected to clicked, not toggled, so the setChecked calls in civiliteSelectionnee cause
        // no edit.
        connect(r, &QRadioButton::clicked, this, &TfOptTablesReferences::sexeChoisi);
    }
    auto* type = new QGroupBox(QStringLiteral("Type"), feuille);
    chkPatients = new QCheckBox(QStringLiteral("Patients"), type);
    chkPatients->setObjectName(QStringLiteral("chkPatients"));
    chkCorrespondants = new QCheckBox(QStringLiteral("Correspondants"), type);
    chkCorrespondants->setObjectName(QStringLiteral("chkCorrespondants"));
    auto* lt = new QVBoxLayout(type);
    for (QCheckBox* c : {chkPatients, chkCorrespondants}) {
        lt->addWidget(c);
        connect(c, &QCheckBox::clicked, this, &TfOptTablesReferences::typeChoisi);
    }
    auto* cote = new QVBoxLayout;
    cote->addWidget(boutonsListe(lvCivilite, QStringLiteral("Civ")));
    cote->addWidget(sexe);
    cote->addWidget(type);
    cote->addStretch(1);
    auto* l = new QHBoxLayout(feuille);
    l->addWidget(lvCivilite, 1);
    l->addLayout(cote);
    // Only the label stretches; code, sex and type fit their contents.
    lvCivilite->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int colonne = 1; colonne < 4; ++colonne)
        lvCivilite->header()->setSectionResizeMode(colonne, QHeaderView::ResizeToContents);
    connect(lvCivilite, &QTreeWidget::currentItemChanged, this,
            &TfOptTablesReferences::civiliteSelectionnee);
    return feuille;
}

QWidget* TfOptTablesReferences::construireVilles() {
    auto* feuille = new QWidget;
    feuille->setObjectName(QStringLiteral("tsVilles"));
    zCP = new QLineEdit(feuille);
    zCP->setObjectName(QStringLiteral("zCP"));
    zCP->setMaxLength(10);
    zCP->setPlaceholderText(QStringLiteral("Code postal"));
    zCP->setMaximumWidth(110);
    zVille = new QLineEdit(feuille);
    zVille->setObjectName(QStringLiteral("zVille"));
    zVille->setMaxLength(49);
    zVille->setPlaceholderText(QStringLiteral("Ville"));
    bChercher = BoutonNomme(feuille, QStringLiteral("bChercher"), QStringLiteral("Chercher"));
    // Never becomes the default on focus; Enter in zCP or zVille runs the search through
    // returnPressed instead.
    bChercher->setAutoDefault(false);
    auto* recherche = new QHBoxLayout;
    recherche->addWidget(new QLabel(QStringLiteral("Rechercher : "), feuille));
    recherche->addWidget(zCP);
    recherche->addWidget(zVille, 1);
    recherche->addWidget(bChercher);

    lvVille = new QTreeView(feuille);
    lvVille->setObjectName(QStringLiteral("lvVille"));
    lvVille->setModel(m_modeleVilles);
    lvVille->setRootIsDecorated(false);
    lvVille->setUniformRowHeights(true);
    lvVille->setAllColumnsShowFocus(true);
    lvVille->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvVille->setSelectionMode(QAbstractItemView::SingleSelection);
    // Towns are edited through TfVilleEdit, never in place.
    lvVille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvVille->header()->resizeSection(0, 110);
    // Shows the truncation notice after a search.
    lLimite = new QLabel(feuille);
    lLimite->setObjectName(QStringLiteral("lLimite"));
    lLimite->setWordWrap(true);

    bAjouterVille =
        BoutonNomme(feuille, QStringLiteral("bAjouterVille"), QStringLiteral("&Ajouter"));
    bModifierVille =
        BoutonNomme(feuille, QStringLiteral("bModifierVille"), QStringLiteral("&Modifier"));
    bSupprimerVille =
        BoutonNomme(feuille, QStringLiteral("bSupprimerVille"), QStringLiteral("&Supprimer"));
    // Towns are written as soon as each action succeeds, not by Appliquer.
    auto* note1 = new QLabel(QStringLiteral("Les modifications"), feuille);
    auto* note2 = new QLabel(QStringLiteral("sont immédiates"), feuille);
    QFont gras = note1->font();
    gras.setBold(true);
    note1->setFont(gras);
    note2->setFont(gras);
    auto* boutons = new QVBoxLayout;
    boutons->addWidget(bAjouterVille);
    boutons->addWidget(bModifierVille);
    boutons->addWidget(bSupprimerVille);
    boutons->addSpacing(12);
    boutons->addWidget(note1);
    boutons->addWidget(note2);
    boutons->addStretch(1);
    auto* liste = new QVBoxLayout;
    liste->addWidget(lvVille, 1);
    liste->addWidget(lLimite);
    auto* bas = new QHBoxLayout;
    bas->addLayout(liste, 1);
    bas->addLayout(boutons);
    auto* l = new QVBoxLayout(feuille);
    l->addLayout(recherche);
    l->addLayout(bas, 1);

    connect(bChercher, &QPushButton::clicked, this, &TfOptTablesReferences::chercherVilles);
    connect(zCP, &QLineEdit::returnPressed, this, &TfOptTablesReferences::chercherVilles);
    connect(zVille, &QLineEdit::returnPressed, this, &TfOptTablesReferences::chercherVilles);
    connect(bAjouterVille, &QPushButton::clicked, this, &TfOptTablesReferences::ajouterVille);
    connect(bModifierVille, &QPushButton::clicked, this, &TfOptTablesReferences::modifierVille);
    connect(bSupprimerVille, &QPushButton::clicked, this, &TfOptTablesReferences::supprimerVille);
    // Double-click opens the same edit as the Modifier button.
    connect(lvVille, &QTreeView::doubleClicked, this, &TfOptTablesReferences::modifierVille);
    return feuille;
}

void TfOptTablesReferences::FormShow() {
    TfOptGenericForm::FormShow();
    // Set before the tab index so that the tab signal is ignored; every showing starts on the
    // first tab.
    m_onglet = 0;
    tcTables->setCurrentIndex(0);
    charger();
}

void TfOptTablesReferences::changerOnglet(int onglet) {
    // ConfirmerModifications runs while m_onglet still names the tab being left, before charger
    // drops its list.
    ConfirmerModifications();
    m_onglet = onglet;
    tcTables->setCurrentIndex(onglet);
    charger();
}

TfOptTablesReferences::Feuille TfOptTablesReferences::feuille() const {
    // Before the first FormShow, the standard sheet is assumed.
    return m_onglet < 0 ? Standard : kOnglets[m_onglet].feuille;
}

QTreeWidget* TfOptTablesReferences::listeCourante() const {
    // The towns sheet has no QTreeWidget, so the standard list is returned there.
    return feuille() == Civilites ? lvCivilite : lvTable;
}

TCReferenceItem* TfOptTablesReferences::itemDe(const QTreeWidgetItem* ligne) const {
    // The item lives in m_liste; the pointer stays valid only while the item is kept there.
    return ligne ? ligne->data(0, Qt::UserRole).value<TCReferenceItem*>() : nullptr;
}

void TfOptTablesReferences::remplirLigne(QTreeWidgetItem* ligne, TCReferenceItem& item) {
    // Saved and restored rather than cleared, so a call made during charger leaves the flag
    // raised.
    const bool avant = m_remplissage;
    m_remplissage = true;
    ligne->setFlags(ligne->flags() | Qt::ItemIsEditable);
    ligne->setData(0, Qt::UserRole, QVariant::fromValue(&item));
    ligne->setText(0, item.libelle);
    // An item not yet stored has code 0 and shows no code.
    ligne->setText(1, item.code > 0 ? QString::number(item.code) : QString());
    ligne->setIcon(0, style()->standardIcon(item.EstInactif() ? QStyle::SP_DialogCancelButton
                                                              : QStyle::SP_DialogApplyButton));
    ligne->setToolTip(0, item.EstInactif() ? QStringLiteral("Inactif") : QStringLiteral("Actif"));
    // The sex and type columns are filled only for civilities.
    if (const auto* c = dynamic_cast<const TCReferenceCivilite*>(&item)) {
        ligne->setText(2, libelleSexe(c->code_sexe));
        ligne->setText(3, libelleType(c->type_civilite));
    }
    m_remplissage = avant;
}

void TfOptTablesReferences::charger() {
    m_remplissage = true;
    // The rows point into m_liste, so the list and both trees are emptied together.
    m_liste.clear();
    m_etat = TCReferences::NonCharge;
    lvTable->clear();
    lvCivilite->clear();
    const TOnglet& o = kOnglets[m_onglet];
    pcFeuilles->setCurrentIndex(o.feuille);
    try {
        if (o.feuille == Standard)
            m_references.ChargerListe(m_etat, QString::fromLatin1(o.table), m_liste,
                                      QString::fromLatin1(o.colonneLibelle),
                                      QString::fromLatin1(o.colonneCle));
        else if (o.feuille == Civilites)
            m_references.ChargerCivilites(m_etat, m_liste);
    } catch (const EErreur& e) {
        // A load error is shown, and the page goes on with whatever m_liste holds.
        ErreurApp(this,
                  QStringLiteral("Erreur lors du chargement de la liste.\r\nDétails : ") +
                      e.message(),
                  QStringLiteral("TfOptTablesReferences.Charger"));
    }
    // The towns sheet has no list to fill; its search results stay as they were.
    if (o.feuille != Villes) {
        QTreeWidget* liste = listeCourante();
        for (const auto& item : m_liste)
            remplirLigne(new QTreeWidgetItem(liste), *item);
    }
    m_remplissage = false;
    // A fresh load leaves nothing to save.
    SetModifie(false);
}

// --- Standard and civilities sheets -----------------------------------------------------------

QString TfOptTablesReferences::refusLibelle(const QString& libelle) const {
    // The label arrives already trimmed from libelleEdite.
    if (libelle.isEmpty())
        return QStringLiteral("Le libellé ne peut pas être vide.");
    if (libelle.size() > kLongueurLibelle)
        return kTropLong;
    return QString();
}

// A label typed that another item of the list has is only questioned: the user may keep it, and
// the items stored with one label stay as they are.
bool TfOptTablesReferences::doublonAccepte(const QString& libelle, const TCReferenceItem* item) {
    // The first other item whose trimmed label matches, ignoring case, makes the user's answer
    // decide; with no match the label is accepted.
    for (const auto& autre : m_liste)
        if (autre.get() != item &&
            autre->libelle.trimmed().compare(libelle, Qt::CaseInsensitive) == 0)
            return MessageApp(this,
                              QStringLiteral("Le libellé « ") + libelle +
                                  QStringLiteral(" » existe déjà dans la liste.\r\nGarder ce "
                                                 "libellé ?"),
                              TitreApp, MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui;
    return true;
}

void TfOptTablesReferences::ajouter() {
    std::unique_ptr<TCReferenceItem> item;
    if (feuille() == Civilites) {
        // A new civility: sex 0 (Inconnu), type 3 (patients and correspondents), and code 0 until
        // it is saved.
        auto c = std::make_unique<TCReferenceCivilite>(0, kNouveau, 0);
        c->code_sexe = 0;
        c->type_civilite = 3;
        item = std::move(c);
    } else {
        item = std::make_unique<TCReferenceItem>(0, kNouveau, 0);
    }
    QTreeWidget* liste = listeCourante();
    auto* ligne = new QTreeWidgetItem(liste);
    remplirLigne(ligne, *item);
    // m_liste owns the item; the row only points to it.
    m_liste.push_back(std::move(item));
    liste->setCurrentItem(ligne);
    liste->scrollToItem(ligne);
    SetModifie(true);
}

void TfOptTablesReferences::supprimer() {
    QTreeWidget* liste = listeCourante();
    QTreeWidgetItem* ligne = liste->currentItem();
    TCReferenceItem* item = itemDe(ligne);
    // The current row must also be selected.
    if (!item || !ligne->isSelected()) {
        MessageApp(this, kSelectionSupprimer, TitreApp, MsgFlag::Ok);
        return;
    }
    // A stored item may be used in patient records, so only its state can change.
    if (item->code > 0) {
        MessageApp(this, kSupprimerStocke, TitreApp, MsgFlag::Ok);
        return;
    }
    // The row is deleted before the item, so no row is left pointing at a destroyed item.
    delete ligne;
    for (auto it = m_liste.begin(); it != m_liste.end(); ++it)
        if (it->get() == item) {
            m_liste.erase(it);
            break;
        }
}

void TfOptTablesReferences::deplacer(bool monter) {
    QTreeWidget* liste = listeCourante();
    const bool avant = m_remplissage;
    // Rows moved by MonterElement or DescendreElement cause no label edit.
    m_remplissage = true;
    const bool deplace = monter ? MonterElement(liste) : DescendreElement(liste);
    m_remplissage = avant;
    if (deplace)
        SetModifie(true);
}

void TfOptTablesReferences::basculerEtat(QTreeWidgetItem* ligne) {
    TCReferenceItem* item = itemDe(ligne);
    if (!item)
        return;
    // inactif toggles between 0 and -1.
    item->inactif = item->EstInactif() ? 0 : -1;
    remplirLigne(ligne, *item);
    SetModifie(true);
}

void TfOptTablesReferences::libelleEdite(QTreeWidgetItem* ligne, int colonne) {
    if (m_remplissage || colonne != 0)
        return;
    TCReferenceItem* item = itemDe(ligne);
    if (!item)
        return;
    // Example: a row retyped as " Dr " over the label Dr is no change, and the row simply shows Dr
    // again.
    const QString libelle = ligne->text(0).trimmed();
    if (libelle == item->libelle) {
        remplirLigne(ligne, *item);
        return;
    }
    const QString refus = refusLibelle(libelle);
    if (!refus.isEmpty())
        MessageApp(this, refus, TitreApp, MsgFlag::Ok);
    // A refused label, or a duplicate the user declines, puts the row back to the item's label.
    if (!refus.isEmpty() || !doublonAccepte(libelle, item)) {
        remplirLigne(ligne, *item);
        return;
    }
    item->libelle = libelle;
    remplirLigne(ligne, *item);
    SetModifie(true);
}

void TfOptTablesReferences::civiliteSelectionnee() {
    const auto* c = dynamic_cast<const TCReferenceCivilite*>(itemDe(lvCivilite->currentItem()));
    // Sex 1 and 2 check their own button and any other value checks Inconnu; a row that is not a
    // civility changes nothing.
    if (!c)
        return;
    (c->code_sexe == 1 ? rbMasculin : c->code_sexe == 2 ? rbFeminin : rbInconnu)->setChecked(true);
    // Example: type 1 checks Patients only and 3 checks both; a type outside 1 to 3 leaves the
    // boxes as they were.
    if (c->type_civilite >= 1 && c->type_civilite <= 3) {
        chkPatients->setChecked(c->type_civilite != 2);
        chkCorrespondants->setChecked(c->type_civilite != 1);
    }
}

void TfOptTablesReferences::sexeChoisi() {
    QTreeWidgetItem* ligne = lvCivilite->currentItem();
    auto* c = dynamic_cast<TCReferenceCivilite*>(itemDe(ligne));
    if (!c || !ligne->isSelected())
        return;
    // With no button checked, the sex is 0.
    c->code_sexe = rbMasculin->isChecked() ? 1 : rbFeminin->isChecked() ? 2 : 0;
    remplirLigne(ligne, *c);
    SetModifie(true);
}

void TfOptTablesReferences::typeChoisi() {
    QTreeWidgetItem* ligne = lvCivilite->currentItem();
    auto* c = dynamic_cast<TCReferenceCivilite*>(itemDe(ligne));
    if (!c)
        return;
    const bool p = chkPatients->isChecked();
    const bool r = chkCorrespondants->isChecked();
    // At least one box must stay checked; clearing both leaves the type unchanged.
    if (!p && !r)
        return;
    // Both boxes give 3, Patients alone 1, Correspondants alone 2.
    c->type_civilite = p && r ? 3 : p ? 1 : 2;
    remplirLigne(ligne, *c);
    SetModifie(true);
}

// The list in the order of the rows, each item taking its row's position as ordre.
bool TfOptTablesReferences::sauverListe() {
    QTreeWidget* liste = listeCourante();
    TCReferenceItems ordonnee;
    for (int i = 0; i < liste->topLevelItemCount(); ++i) {
        TCReferenceItem* item = itemDe(liste->topLevelItem(i));
        // Row i, counted from 0, gets ordre i + 1.
        item->ordre = i + 1;
        // Moving leaves a null pointer behind in m_liste, which the pass below skips.
        for (auto& p : m_liste)
            if (p.get() == item)
                ordonnee.push_back(std::move(p));
    }
    // Items without a row keep their place after the ordered ones.
    for (auto& p : m_liste)
        if (p)
            ordonnee.push_back(std::move(p));
    m_liste = std::move(ordonnee);

    const TOnglet& o = kOnglets[m_onglet];
    bool reussi = false;
    if (o.feuille == Civilites) {
        auto mapping = m_references.CreerTableCivilite();
        reussi = m_references.CiviliteSave(m_liste, *mapping, true);
    } else {
        const QString table = QString::fromLatin1(o.table);
        const QString libelle = QString::fromLatin1(o.colonneLibelle);
        const QString cle = QString::fromLatin1(o.colonneCle);
        auto mapping = m_references.CreerTableGenerique(table, cle, libelle);
        reussi = m_references.GenericSave(m_liste, table, true, *mapping, libelle, cle);
    }
    // Items that the save left with a negative code are removed from the list.
    std::erase_if(m_liste, [](const auto& item) { return item->code < 0; });
    return reussi;
}

void TfOptTablesReferences::Valider() {
    // Towns were written as each one was changed, so there is nothing to save.
    if (feuille() == Villes) {
        SetModifie(false);
        return;
    }
    try {
        if (sauverListe()) {
            SetModifie(false);
            return;
        }
        EchecValider();
        // When m_references reports that the rows were changed elsewhere, the tab is read again.
        if (m_references.ModifieAilleurs())
            charger();
    } catch (const EErreur& e) {
        EchecValider();
        ErreurApp(this,
                  QStringLiteral("Erreur lors de la sauvegarde de la liste.\r\nDétails : ") +
                      e.message(),
                  kLieu);
    }
}

// After a save the tab is read again, so that new items show their codes; after a failure the
// page keeps what was typed.
void TfOptTablesReferences::bExAppliquerClick() {
    Valider();
    if (!Modifie())
        charger();
}

// --- Towns ------------------------------------------------------------------------------------

void TfOptTablesReferences::chercherVilles() {
    const QString cp = zCP->text().trimmed();
    const QString ville = zVille->text().trimmed();
    // With both criteria blank there is no search, so the whole table is never listed from here.
    if (cp.isEmpty() && ville.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The search replaces the list inside a model reset.
    m_modeleVilles->Reinitialiser([&] { m_villes->ChercherComme(cp, ville, true); });
    QApplication::restoreOverrideCursor();
    // The notice quotes LimiteRecherche, the default cap of ChercherComme.
    lLimite->setText(m_villes->Tronquee()
                         ? QStringLiteral("Seules les %1 premières villes trouvées sont "
                                          "affichées : précisez la recherche.")
                               .arg(TCVilles::LimiteRecherche)
                         : QString());
}

TCVilleItem* TfOptTablesReferences::villeSelectionnee() const {
    const QModelIndexList lignes = lvVille->selectionModel()->selectedRows();
    // The selection is single, so there is at most one selected row.
    return lignes.isEmpty() ? nullptr : m_modeleVilles->Ville(lignes.first());
}

void TfOptTablesReferences::ajouterVille() {
    TfVilleEdit dialogue(this);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    TCVilleItem* ville = nullptr;
    const int avant = m_villes->Count();
    ville = m_villes->Creer(dialogue.CodePostal().trimmed(), dialogue.Ville().trimmed(), true);
    // Nothing is shown when Creer failed or appended nothing.
    if (!ville || m_villes->Count() == avant)
        return;
    m_modeleVilles->LigneAjoutee();
    // The new town is the last row; it is selected, made current and scrolled to.
    const QModelIndex index = m_modeleVilles->index(m_villes->IndexOf(ville), 0);
    lvVille->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    lvVille->setCurrentIndex(index);
    lvVille->scrollTo(index);
}

void TfOptTablesReferences::modifierVille() {
    TCVilleItem* ville = villeSelectionnee();
    if (!ville) {
        MessageApp(this, kSelectionVille, TitreApp, MsgFlag::Ok);
        return;
    }
    TfVilleEdit dialogue(this);
    dialogue.Definir(ville->code_postal, ville->ville, ville->code);
    if (dialogue.exec() != QDialog::Accepted)
        return;
    // The former texts, put back if the write fails, so the row keeps showing what is stored.
    const QString cp = ville->code_postal;
    const QString nom = ville->ville;
    ville->code_postal = dialogue.CodePostal().trimmed();
    ville->ville = dialogue.Ville().trimmed();
    // Valider writes only when the texts differ from the stored row.
    if (!ville->Valider(true)) {
        ville->code_postal = cp;
        ville->ville = nom;
        return;
    }
    m_modeleVilles->LigneModifiee(m_villes->IndexOf(ville));
}

void TfOptTablesReferences::supprimerVille() {
    TCVilleItem* ville = villeSelectionnee();
    if (!ville) {
        MessageApp(this, kSelectionVille, TitreApp, MsgFlag::Ok);
        return;
    }
    const QString question = QStringLiteral("Voulez-vous réllement supprimer la ville : \r\n") +
                             ville->code_postal + QStringLiteral(" - ") + ville->ville +
                             QStringLiteral(" ?");
    if (MessageApp(this, question, TitreApp, MsgFlag::OuiNon | MsgFlag::Question) !=
        MsgResultat::Oui)
        return;
    if (!ville->Supprimer(true))
        return;
    // The row is removed, and the town destroyed, only after the delete has succeeded.
    m_modeleVilles->RetirerLigne(m_villes->IndexOf(ville));
}
