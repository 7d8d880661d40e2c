/*
 * Runs the settings page that sorts a group's antecedents into classes. Two TModeleAntecedents
 * list models hold pointers into the library kept by the context. One shows the items of the class
 * selected in lstClasses, the other the items with no class, and both stay sorted in French order
 * through cached collation keys. Buttons and drag and drop both end in assigner or desassigner,
 * which change an item's classe and move its pointer from one model to the other. Deleting and
 * merging items, creating a class and deleting a class write at once; the other edits only mark
 * the page modified for TDonneesAntecedent::Sauver.
 */
#include "clinical/OptAntecedent.h"

#include "core/CAppNames.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "references/CReferences.h"
#include "settings/COption.h"
#include "ui/OutilsEcran.h"
#include "ui/caGroupeSelect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Shared by rename and delete, which both act only on the list of items without a class.
const QString kChoisirDivers = QStringLiteral(
    "Vous devez sélectionner un antécédents dans la liste des antécédents non affecté à une "
    "classe");

// A button of a management box: where it goes, its object name and its text.
struct TBoutonGestion {
    // A reference to the page's member pointer, so that boiteGestion fills the member itself.
    QPushButton*& bouton;
    QString nom;
    QString texte;
};

// A named management box holding its buttons (laid out by the caller).
QGroupBox* boiteGestion(QWidget* cadre, const QString& nom, const QString& titre,
                        std::initializer_list<TBoutonGestion> boutons) {
    // The buttons get the box as parent but no layout; construireGestion lays them out afterwards.
    auto* boite = new QGroupBox(titre, cadre);
    boite->setObjectName(nom);
    for (const TBoutonGestion& b : boutons)
        b.bouton = BoutonNomme(boite, b.nom, b.texte);
    return boite;
}

// Drag and drop are both enabled and moves are the default. The model's dropMimeData always
// returns false, so the view never removes the dragged row itself. NoEditTriggers keeps labels
// from being edited in place.
QListView* liste(QWidget* parent, const QString& nom, TModeleAntecedents* modele) {
    auto* v = new QListView(parent);
    v->setObjectName(nom);
    v->setModel(modele);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setDragEnabled(true);
    v->setAcceptDrops(true);
    v->setDropIndicatorShown(false);
    v->setDragDropMode(QAbstractItemView::DragDrop);
    v->setDefaultDropAction(Qt::MoveAction);
    v->setUniformItemSizes(true);
    return v;
}

// Asks a yes/no question with the icon flag given; any answer other than Oui counts as no.
bool oui(QWidget* page, const QString& texte, int icone) {
    return MessageApp(page, texte, TitreApp, MsgFlag::OuiNon | MsgFlag::Defaut2 | icone) ==
           MsgResultat::Oui;
}

void informer(QWidget* page, const QString& texte) {
    MessageApp(page, texte, TitreApp, MsgFlag::Ok);
}
} // namespace

// --- TModeleAntecedents ----------------------------------------------------------------------

const QString TModeleAntecedents::TypeMime = QStringLiteral("application/x-tavadmin-antecedent");

// Sorted as a French reader expects: accents and case set aside first, equal labels by code so
// that the order never depends on the order of loading. Each row keeps its sort key: a list of
// thousands is sorted and searched without comparing texts again.
TModeleAntecedents::TModeleAntecedents(QObject* parent)
    : QAbstractListModel(parent), m_ordre(QLocale(QLocale::French, QLocale::France)) {
    // Numeric mode sorts "Type 2" before "Type 10".
    m_ordre.setCaseSensitivity(Qt::CaseInsensitive);
    m_ordre.setNumericMode(true);
}

// The key is computed from the label at this moment. A later change of label needs Actualiser to
// place the row again.
TModeleAntecedents::Ligne TModeleAntecedents::ligne(TCAntecedent* antecedent) const {
    return {m_ordre.sortKey(antecedent->libelle), antecedent};
}

// Equal keys fall back on the code, so two items with the same label sort the same way on every
// load; code 4 comes before code 9.
bool TModeleAntecedents::avant(const Ligne& a, const Ligne& b) {
    const int c = a.cle.compare(b.cle);
    return c != 0 ? c < 0 : a.antecedent->code < b.antecedent->code;
}

// Takes pointers only: the model never owns the antecedents.
void TModeleAntecedents::Remplir(std::vector<TCAntecedent*> items) {
    beginResetModel();
    m_items.clear();
    m_items.reserve(items.size());
    for (TCAntecedent* a : items)
        m_items.push_back(ligne(a));
    std::sort(m_items.begin(), m_items.end(), avant);
    endResetModel();
}

int TModeleAntecedents::Inserer(TCAntecedent* antecedent) {
    Ligne l = ligne(antecedent);
    // lower_bound with the same ordering keeps the rows sorted without a full sort: the new row
    // goes before the first row that is not less than it.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), l, avant);
    const int rang = static_cast<int>(it - m_items.begin());
    beginInsertRows(QModelIndex(), rang, rang);
    m_items.insert(it, std::move(l));
    endInsertRows();
    return rang;
}

// An item the model does not show is ignored.
void TModeleAntecedents::Retirer(TCAntecedent* antecedent) {
    const QModelIndex i = Index(antecedent);
    if (!i.isValid())
        return;
    beginRemoveRows(QModelIndex(), i.row(), i.row());
    m_items.erase(m_items.begin() + i.row());
    endRemoveRows();
}

// Removal finds the row by address, because its old key no longer matches a changed label.
// Insertion then places it by the new key and returns its new row.
int TModeleAntecedents::Actualiser(TCAntecedent* antecedent) {
    Retirer(antecedent);
    return Inserer(antecedent);
}

TCAntecedent* TModeleAntecedents::Antecedent(const QModelIndex& index) const {
    // An index from another model, or out of range, gives nullptr.
    if (!index.isValid() || index.model() != this || index.row() >= int(m_items.size()))
        return nullptr;
    return m_items[static_cast<size_t>(index.row())].antecedent;
}

// By address: a label may have changed since the row was placed.
QModelIndex TModeleAntecedents::Index(const TCAntecedent* antecedent) const {
    if (!antecedent)
        return QModelIndex();
    const auto it = std::find_if(m_items.begin(), m_items.end(), [antecedent](const Ligne& l) {
        return l.antecedent == antecedent;
    });
    return it == m_items.end() ? QModelIndex() : index(static_cast<int>(it - m_items.begin()));
}

int TModeleAntecedents::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

QVariant TModeleAntecedents::data(const QModelIndex& index, int role) const {
    const TCAntecedent* a = Antecedent(index);
    // The tooltip shows the label as well, so a label wider than the list can still be read.
    if (!a || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    return a->libelle;
}

Qt::ItemFlags TModeleAntecedents::flags(const QModelIndex& index) const {
    // An invalid index is the list itself, outside any row: drops are accepted there, so an item
    // can be dropped anywhere in the list.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TModeleAntecedents::mimeTypes() const {
    return {TypeMime};
}

// The drag names its list and its item by address: it never leaves the page.
QMimeData* TModeleAntecedents::mimeData(const QModelIndexList& indexes) const {
    TCAntecedent* a = indexes.isEmpty() ? nullptr : Antecedent(indexes.first());
    if (!a)
        return nullptr;
    auto* donnees = new QMimeData;
    // The payload is the model's address, a space, then the item's address, both written as
    // decimal numbers.
    donnees->setData(TypeMime, QByteArray::number(reinterpret_cast<quintptr>(this)) + ' ' +
                                   QByteArray::number(reinterpret_cast<quintptr>(a)));
    return donnees;
}

// The addresses are only compared with those of the lists: an item is used once its list
// shows it.
bool TModeleAntecedents::lire(const QMimeData* data, TModeleAntecedents*& source,
                              TCAntecedent*& antecedent) const {
    if (!data || !data->hasFormat(TypeMime))
        return false;
    // Anything other than two decimal numbers is refused.
    const QList<QByteArray> parties = data->data(TypeMime).split(' ');
    if (parties.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    const quintptr s = parties[0].toULongLong(&ok1);
    const quintptr a = parties[1].toULongLong(&ok2);
    if (!ok1 || !ok2)
        return false;
    source = reinterpret_cast<TModeleAntecedents*>(s);
    antecedent = reinterpret_cast<TCAntecedent*>(a);
    // A drop on the list it came from is refused, so a drag within one list does nothing.
    return source != this;
}

bool TModeleAntecedents::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                         const QModelIndex&) const {
    TModeleAntecedents* source = nullptr;
    TCAntecedent* a = nullptr;
    return lire(data, source, a);
}

bool TModeleAntecedents::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                      const QModelIndex&) {
    TModeleAntecedents* source = nullptr;
    TCAntecedent* a = nullptr;
    // Checked again on drop, since canDropMimeData only guards the cursor.
    if (action == Qt::IgnoreAction || !lire(data, source, a))
        return false;
    // depose checks the direction, and that the source still shows the item, before acting.
    Q_EMIT Depose(source, a);
    // The move is made by the page: the view must not remove anything from the source.
    return false;
}

// Moves only, matching the views' default drop action.
Qt::DropActions TModeleAntecedents::supportedDropActions() const {
    return Qt::MoveAction;
}

// Dragging likewise offers moves only.
Qt::DropActions TModeleAntecedents::supportedDragActions() const {
    return Qt::MoveAction;
}

// --- TfOptAntecedent -------------------------------------------------------------------------

TfOptAntecedent::TfOptAntecedent(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TDonneesAntecedent>(contexte, proprietaire) {
    setObjectName(QStringLiteral("fOptAntecedent"));
    setWindowTitle(QStringLiteral("Paramètrage des antécédents"));
    SetTag(401);
    // The widgets are built before connecter wires their signals.
    construire();
    connecter();
}

void TfOptAntecedent::construire() {
    QWidget* c = Contenu();
    cGroupeSelect = new TccGroupeSelect(Contexte(), c);
    cGroupeSelect->setObjectName(QStringLiteral("cGroupeSelect"));
    // Both models are children of the page, not of the views that show them.
    modeleAssocies = new TModeleAntecedents(this);
    modeleDivers = new TModeleAntecedents(this);
    lstClasses = new QListWidget(c);
    lstClasses->setObjectName(QStringLiteral("lstClasses"));
    // Sorting uses TLigneClasse::operator<, so classes follow the same French order as the items.
    lstClasses->setSortingEnabled(true);
    // Classes are renamed in place, by clicking a selected row or pressing the edit key;
    // classeEditee checks the new name.
    lstClasses->setEditTriggers(QAbstractItemView::SelectedClicked |
                                QAbstractItemView::EditKeyPressed);
    lstAssocies = liste(c, QStringLiteral("lstAssocies"), modeleAssocies);
    lstDivers = liste(c, QStringLiteral("lstDivers"), modeleDivers);
    bAssign = BoutonNomme(c, QStringLiteral("bAssign"), QStringLiteral("<<"));
    bUnAssign = BoutonNomme(c, QStringLiteral("bUnAssign"), QStringLiteral(">>"));
    lblCodeLeft = new QLabel(c);
    lblCodeLeft->setObjectName(QStringLiteral("lblCodeLeft"));
    lblCodeRight = new QLabel(c);
    lblCodeRight->setObjectName(QStringLiteral("lblCodeRight"));
    labelProgres = new QLabel(c);
    labelProgres->setObjectName(QStringLiteral("labelProgres"));
    labelProgres->setStyleSheet(QStringLiteral("font-weight: bold; color: #a00000;"));
    // Shown only while a merge is running.
    labelProgres->hide();

    auto* gauche = new QVBoxLayout;
    gauche->addWidget(new QLabel(QStringLiteral("Classes d'antécédent :"), c));
    gauche->addWidget(lstClasses, 2);
    gauche->addWidget(new QLabel(QStringLiteral("Antécédents associées"), c));
    gauche->addWidget(lstAssocies, 3);
    gauche->addWidget(lblCodeLeft);
    auto* milieu = new QVBoxLayout;
    milieu->addStretch(1);
    milieu->addWidget(bAssign);
    milieu->addWidget(bUnAssign);
    milieu->addStretch(1);
    auto* droite = new QVBoxLayout;
    droite->addWidget(new QLabel(QStringLiteral("Antécédents "), c));
    droite->addWidget(new QLabel(QStringLiteral("(non associé à une classe)"), c));
    droite->addWidget(lstDivers, 1);
    droite->addWidget(lblCodeRight);
    auto* listes = new QHBoxLayout;
    listes->addLayout(gauche, 1);
    listes->addLayout(milieu);
    listes->addLayout(droite, 1);

    auto* page = new QVBoxLayout(c);
    page->addWidget(cGroupeSelect);
    page->addLayout(listes, 1);
    page->addWidget(labelProgres);
    page->addWidget(construireGestion());
}

QWidget* TfOptAntecedent::construireGestion() {
    auto* cadre = new QWidget(Contenu());
    gbClasses = boiteGestion(
        cadre, QStringLiteral("gbClasses"), QStringLiteral("Gestion des Classes "),
        {{bClasseNouvelle, QStringLiteral("bClasseNouvelle"), QStringLiteral("Nouvelle")},
         {bClasseRenommer, QStringLiteral("bClasseRenommer"), QStringLiteral("Renommer")},
         {bClasseSupprimer, QStringLiteral("bClasseSupprimer"), QStringLiteral("Supprimer")}});
    auto* lc = new QHBoxLayout(gbClasses);
    lc->addWidget(bClasseNouvelle);
    lc->addWidget(bClasseRenommer);
    lc->addWidget(bClasseSupprimer);

    gbAntecedents = boiteGestion(
        cadre, QStringLiteral("gbAntecedents"), QStringLiteral(" Gestion de ATCD "),
        {{bAtcdNouveau, QStringLiteral("bAtcdNouveau"), QStringLiteral("Nouveau")},
         {bAtcdRenommer, QStringLiteral("bAtcdRenommer"), QStringLiteral("Renommer")},
         {bAtcdSupprimer, QStringLiteral("bAtcdSupprimer"), QStringLiteral("Supprimer")},
         {bAtcdFusionner, QStringLiteral("bAtcdFusionner"),
          QStringLiteral("Fusionne avec l'atcd de gauche")}});
    auto* la = new QGridLayout(gbAntecedents);
    la->addWidget(bAtcdNouveau, 0, 0);
    la->addWidget(bAtcdRenommer, 0, 1);
    la->addWidget(bAtcdSupprimer, 0, 2);
    // The merge button spans the three columns of the second row.
    la->addWidget(bAtcdFusionner, 1, 0, 1, 3);

    auto* l = new QHBoxLayout(cadre);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(gbClasses, 1);
    l->addWidget(gbAntecedents, 1);
    // Both boxes stay hidden until the group selector reports an unlock, which deverrouille
    // handles.
    gbClasses->hide();
    gbAntecedents->hide();
    return cadre;
}

void TfOptAntecedent::connecter() {
    // activated fires only on a choice made by the user, so setting the group from code does not
    // reload the page.
    connect(cGroupeSelect->cbGroupe, &QComboBox::activated, this, &TfOptAntecedent::groupeChoisi);
    connect(cGroupeSelect, &TccGroupeSelect::OnDeverrouiller, this, &TfOptAntecedent::deverrouille);
    // The selection, not the current row: a click makes the row current before selecting it.
    connect(lstClasses, &QListWidget::itemSelectionChanged, this,
            &TfOptAntecedent::afficherAssocies);
    connect(lstClasses, &QListWidget::itemChanged, this, &TfOptAntecedent::classeEditee);
    // Each list shows the code of its selected item under it.
    connect(lstAssocies->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { montrerCode(lstAssocies); });
    connect(lstDivers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { montrerCode(lstDivers); });
    // Each model's drop is handled with that model given as the target.
    connect(
        modeleAssocies, &TModeleAntecedents::Depose, this,
        [this](TModeleAntecedents* source, TCAntecedent* a) { depose(modeleAssocies, source, a); });
    connect(
        modeleDivers, &TModeleAntecedents::Depose, this,
        [this](TModeleAntecedents* source, TCAntecedent* a) { depose(modeleDivers, source, a); });
    connect(bAssign, &QPushButton::clicked, this, &TfOptAntecedent::assigner);
    connect(bUnAssign, &QPushButton::clicked, this, &TfOptAntecedent::desassigner);
    connect(bAtcdNouveau, &QPushButton::clicked, this, &TfOptAntecedent::atcdNouveau);
    connect(bAtcdRenommer, &QPushButton::clicked, this, &TfOptAntecedent::atcdRenommer);
    connect(bAtcdSupprimer, &QPushButton::clicked, this, &TfOptAntecedent::atcdSupprimer);
    connect(bAtcdFusionner, &QPushButton::clicked, this, &TfOptAntecedent::atcdFusionner);
    connect(bClasseNouvelle, &QPushButton::clicked, this, &TfOptAntecedent::classeNouvelle);
    connect(bClasseRenommer, &QPushButton::clicked, this, &TfOptAntecedent::classeRenommer);
    connect(bClasseSupprimer, &QPushButton::clicked, this, &TfOptAntecedent::classeSupprimer);
}

TCAntecedents& TfOptAntecedent::bibliotheque() const {
    return Contexte().Antecedents();
}

std::unique_ptr<TDonneesAntecedent> TfOptAntecedent::CreerDonnees() {
    // The save data is built on the context's library and the default group.
    return std::make_unique<TDonneesAntecedent>(Contexte().Antecedents(),
                                                Contexte().GlobaleOption().GroupeDefaut);
}

// The data argument is not used: the page reads everything from the context.
bool TfOptAntecedent::Charger(TDonneesAntecedent&) {
    chargerBibliotheque();
    // The group selector is initialised on the first load only.
    if (!m_initialise) {
        cGroupeSelect->Initialiser(false);
        m_initialise = true;
    }
    chargerPage();
    return true;
}

// The library is shared by the whole run: read when empty, and read again when a page left
// without saving changed it (new or relabelled items that were never written).
void TfOptAntecedent::chargerBibliotheque() {
    TCAntecedents& lib = bibliotheque();
    // An empty library, or any item that is new (code 0 or below) or relabelled, forces a reload.
    // The loop stops at the first such item.
    bool relire = lib.Count() == 0;
    for (int i = 0; i < lib.Count() && !relire; ++i)
        relire = lib.Item(i)->code <= 0 || lib.Item(i)->modifie;
    if (relire) {
        // Both models are emptied before the library is read again, because they hold pointers
        // into it.
        modeleAssocies->Remplir({});
        modeleDivers->Remplir({});
        lib.Charger();
    }
}

QString TfOptAntecedent::texteGroupeReferent() const {
    // Empty when the default group has no reference entry.
    TCRefGroupeItem* groupe = nullptr;
    if (!Contexte().References().GroupeParCode(Contexte().GlobaleOption().GroupeDefaut, groupe) ||
        !groupe)
        return QString();
    return groupe->libelle;
}

bool TfOptAntecedent::groupeSansClasse() {
    return classes().NombreClassesStockees() == 0;
}

void TfOptAntecedent::chargerPage() {
    TCClassesAntecedent& classes = this->classes();
    classes.Charger(cGroupeSelect->GetGroupe(), -1, true);
    if (groupeSansClasse()) {
        QString texte =
            QStringLiteral("Aucune classe d'antécédents n'a été défini pour ce groupe.");
        const QString referent = texteGroupeReferent();
        if (!referent.isEmpty())
            texte += QStringLiteral("\r\n(Pour le moment votre groupe utilise le paramétrage du "
                                    "groupe : ") +
                     referent + QStringLiteral(")");
        informer(this, texte);
    }
    TCAntecedents& lib = bibliotheque();
    // Every item's class is reset before AssignerClasse sets it for this group, so no item keeps a
    // class from the group shown before.
    for (int i = 0; i < lib.Count(); ++i)
        lib.Item(i)->classe = 0;
    classes.AssignerClasse(lib, true);
    remplirClasses();
    // Runs after remplirClasses, which leaves no class selected, so the associated list starts
    // empty.
    remplirListes();
}

namespace {
// A class of the list, in the same French order as the items.
class TLigneClasse : public QListWidgetItem {
public:
    TLigneClasse(const TCClasseAntecedent& classe) : QListWidgetItem(classe.libelle) {
        // The class code goes in UserRole; classeChoisie and classeEditee find the class again
        // from it.
        setData(Qt::UserRole, classe.code);
        setFlags(flags() | Qt::ItemIsEditable);
    }
    bool operator<(const QListWidgetItem& autre) const override {
        static const QCollator ordre = [] {
            QCollator c(QLocale(QLocale::French, QLocale::France));
            c.setCaseSensitivity(Qt::CaseInsensitive);
            c.setNumericMode(true);
            return c;
        }();
        // The same collator settings as the model use, comparing the texts directly. It is static,
        // so it is built once.
        return ordre.compare(text(), autre.text()) < 0;
    }
};
} // namespace

void TfOptAntecedent::remplirClasses() {
    // Signals are blocked, so clearing and refilling fire neither itemSelectionChanged nor
    // itemChanged.
    const QSignalBlocker bloque(lstClasses);
    lstClasses->clear();
    TCClassesAntecedent& classes = this->classes();
    for (int i = 0; i < classes.Count(); ++i) {
        TCClasseAntecedent* c = classes.Item(i);
        // Classes with a code of 0 or below are not listed; a new class appears only once stored.
        if (c->code <= 0)
            continue;
        lstClasses->addItem(new TLigneClasse(*c));
    }
}

void TfOptAntecedent::remplirListes() {
    TCAntecedents& lib = bibliotheque();
    std::vector<TCAntecedent*> divers;
    divers.reserve(static_cast<size_t>(lib.Count()));
    // Any classe of 0 or below counts as no class, including the -1 given to new items.
    for (int i = 0; i < lib.Count(); ++i)
        if (lib.Item(i)->classe <= 0)
            divers.push_back(lib.Item(i));
    modeleDivers->Remplir(std::move(divers));
    lblCodeLeft->clear();
    lblCodeRight->clear();
    // Refills the associated list for the class selected, if any.
    afficherAssocies();
}

void TfOptAntecedent::afficherAssocies() {
    std::vector<TCAntecedent*> associes;
    // With no class selected, the associated list is emptied.
    if (const TCClasseAntecedent* c = classeChoisie()) {
        TCAntecedents& lib = bibliotheque();
        for (int i = 0; i < lib.Count(); ++i)
            if (lib.Item(i)->classe == c->code)
                associes.push_back(lib.Item(i));
    }
    modeleAssocies->Remplir(std::move(associes));
    lblCodeLeft->clear();
}

TCClasseAntecedent* TfOptAntecedent::classeChoisie() {
    QListWidgetItem* ligne = lstClasses->currentItem();
    // A row that is current but not selected does not count, so a click that deselects leaves no
    // class chosen.
    if (!ligne || !ligne->isSelected())
        return nullptr;
    return classes().ParCode(ligne->data(Qt::UserRole).toInt());
}

TCAntecedent* TfOptAntecedent::choisi(QListView* liste) const {
    const QModelIndex i = liste->currentIndex();
    // As for classes: the current item counts only while it is selected.
    if (!i.isValid() || !liste->selectionModel()->isSelected(i))
        return nullptr;
    return static_cast<TModeleAntecedents*>(liste->model())->Antecedent(i);
}

void TfOptAntecedent::selectionner(QListView* liste, TCAntecedent* antecedent) {
    const QModelIndex i = static_cast<TModeleAntecedents*>(liste->model())->Index(antecedent);
    if (!i.isValid())
        return;
    // With single selection, setCurrentIndex also selects the row, making it the item that choisi
    // returns.
    liste->setCurrentIndex(i);
    liste->scrollTo(i);
}

void TfOptAntecedent::montrerCode(QListView* liste) {
    // lblCodeLeft belongs to the associated list, lblCodeRight to the list of items without a
    // class.
    QLabel* etiquette = liste == lstAssocies ? lblCodeLeft : lblCodeRight;
    const TCAntecedent* a = choisi(liste);
    etiquette->setText(a ? QStringLiteral("atcd n° ") + QString::number(a->code) +
                               QStringLiteral(" - ") + a->libelle
                         : QString());
}

// Why a label cannot be taken (empty: it can): the column holds only so many characters, and a
// label cut without a word would not be the one the user typed.
QString TfOptAntecedent::refusLibelle(const QString& libelle, int longueur,
                                      const QString& quoi) const {
    // Length is QString::size. With a limit of 50, a label of 51 characters gives a message naming
    // 50 and 51.
    if (libelle.size() <= longueur)
        return QString();
    return QStringLiteral("Le libellé ") + quoi +
           QStringLiteral(" ne peut dépasser %1 caractères "
                          "(%2 saisis). Rien n'a été "
                          "modifié.")
               .arg(longueur)
               .arg(libelle.size());
}

// --- The group ----------------------------------------------------------------------------

// Changes not yet saved belong to the group shown: they are offered for saving first.
void TfOptAntecedent::groupeChoisi() {
    ConfirmerModifications();
    chargerPage();
    // A group with no class is offered a copy, then reloaded to show what was copied.
    if (groupeSansClasse()) {
        proposerCopie();
        chargerPage();
    }
    // The page now shows the stored state of the new group, so it is no longer modified.
    SetModifie(false);
}

void TfOptAntecedent::deverrouille() {
    // Unlocking shows the management boxes. A group without a class is offered the copy before the
    // reload, so the reload shows it.
    gbClasses->show();
    gbAntecedents->show();
    if (groupeSansClasse())
        proposerCopie();
    chargerPage();
}

void TfOptAntecedent::proposerCopie() {
    const QString referent = texteGroupeReferent();
    // With no reference group there is nothing to copy.
    if (referent.isEmpty()) {
        informer(this, QStringLiteral("Aucune classe d'antécédent n'est spécifiquement définie "
                                      "pour ce groupe.\r\nEt Taravél n'a pas trouvé d'autres "
                                      "groupe duquel vous auriez pu recopier les données\r\nIl "
                                      "vous faut donc créer vos classes et y associer les "
                                      "antécédents"));
        return;
    }
    const QString produit = AppNames().Produit;
    const QString texte =
        QStringLiteral("Aucune classe d'antécédent n'est spécifiquement définie pour ce "
                       "groupe.\r\nPour que vous ne partiez pas de rien, Doctor peut copier les "
                       "classes d'antécédent\r\ndu groupe  : ") +
        referent + kCrLf +
        QStringLiteral("(c'est à dire le paramétrage actuellement utilisé par votre groupe dans ") +
        produit + QStringLiteral(", ") + kCrLf +
        QStringLiteral(" faute d'un paramétrage "
                       "spécifique.)") +
        kCrLf +
        QStringLiteral("Une fois cette copie faites, vous pourrez modifier ce paramétrage pour "
                       "l'adapter ") +
        kCrLf + QStringLiteral("à vos choix.") + QStringLiteral("Voulez-vous que ") + produit +
        QStringLiteral(" effectue cette copie ?");
    if (MessageApp(this, texte, TitreApp, MsgFlag::OuiNon | MsgFlag::Question) == MsgResultat::Oui)
        copier();
}

// The reference group's classes and assignments stored again for the group shown, all in one
// unit: a copy that fails leaves no class without its items.
void TfOptAntecedent::copier() {
    const int groupe = cGroupeSelect->GetGroupe();
    TCClassesAntecedent& classes = this->classes();
    TCAntecedents& lib = bibliotheque();
    // Returns silently when no group is chosen, or when the classes or their assignments cannot be
    // read.
    if (groupe <= 0 || !classes.Charger(groupe, -1, false) || !classes.AssignerClasse(lib, true))
        return;
    classes.PreparerCopie(groupe);
    const QString lieu = QStringLiteral("TfOptAntecedent.Copier");
    // The steps inside pass false for their own transaction, leaving it to the unit opened here
    // with true.
    ExecuterUnite(Contexte().Connexion(), lieu, lieu,
                  QStringLiteral("Erreur lors de la copie des classes.\r\nDétails : "), true,
                  [&classes, &lib] {
                      Exiger(classes.Sauver(false));
                      classes.ReporterCopie(lib);
                      Exiger(classes.SauverAffectation(lib, false));
                  });
}

// --- Assignment -----------------------------------------------------------------------------

void TfOptAntecedent::desassigner() {
    TCAntecedent* a = choisi(lstAssocies);
    if (!a) {
        informer(this, QStringLiteral("Vous devez sélectionner un des antécédents associées "
                                      "(liste du bas), pour pouvoir effectuer cette action"));
        return;
    }
    // Only memory changes here: classe 0 takes the item out of its class, and the page's save
    // writes it.
    a->classe = 0;
    modeleAssocies->Retirer(a);
    modeleDivers->Inserer(a);
    // The moved item stays selected, now in its new list.
    selectionner(lstDivers, a);
    lblCodeLeft->clear();
    SetModifie(true);
}

void TfOptAntecedent::assigner() {
    // The item is checked before the class, so the message names the first thing missing.
    TCAntecedent* a = choisi(lstDivers);
    if (!a) {
        informer(this, QStringLiteral("Vous devez sélectionner un antécédent dans la liste de "
                                      "droite, pour pouvoir effectuer cette action"));
        return;
    }
    const TCClasseAntecedent* c = classeChoisie();
    if (!c) {
        informer(this, QStringLiteral("Vous devez sélectionner une classe pour pouvoir y affecter "
                                      "cet antécédent."));
        return;
    }
    // Only memory changes here, as in desassigner.
    a->classe = c->code;
    modeleDivers->Retirer(a);
    modeleAssocies->Inserer(a);
    selectionner(lstAssocies, a);
    lblCodeRight->clear();
    SetModifie(true);
}

// A drop does what the button of its direction does, on the item dragged.
void TfOptAntecedent::depose(TModeleAntecedents* cible, TModeleAntecedents* source,
                             TCAntecedent* antecedent) {
    // Only moves between this page's two lists are acted on. A drag whose item the source list no
    // longer shows is ignored.
    const bool versAssocies = cible == modeleAssocies && source == modeleDivers;
    const bool versDivers = cible == modeleDivers && source == modeleAssocies;
    if ((!versAssocies && !versDivers) || !source->Index(antecedent).isValid())
        return;
    QListView* depart = versAssocies ? lstDivers : lstAssocies;
    // The dragged item is selected in its source list because assigner and desassigner act on the
    // selection. A drop on the associated list still needs a selected class.
    selectionner(depart, antecedent);
    versAssocies ? assigner() : desassigner();
}

// --- The library ----------------------------------------------------------------------------

void TfOptAntecedent::atcdNouveau() {
    int resultat = 0;
    QString texte;
    SaisirTexte(QStringLiteral("Créer un Antécédent."),
                QStringLiteral("Entrez le libellé du nouvel antécédent."), resultat, texte, true,
                false, false);
    // A cancelled dialog or an empty text does nothing.
    if (resultat != 1 || texte.isEmpty())
        return;
    if (const QString refus =
            refusLibelle(texte, LongueurAntecedent, QStringLiteral("d'un antécédent"));
        !refus.isEmpty()) {
        informer(this, refus);
        return;
    }
    // Added to the library in memory only. Until the page saves it has no stored code, which is
    // why atcdFusionner refuses it.
    TCAntecedent* a =
        bibliotheque().Ajouter(std::make_unique<TCAntecedent>(Contexte().Connexion(), 0, texte));
    // Below 1, like 0, so remplirListes puts it in the list of items without a class.
    a->classe = -1;
    modeleDivers->Inserer(a);
    selectionner(lstDivers, a);
    SetModifie(true);
}

void TfOptAntecedent::atcdRenommer() {
    // Only items in the list without a class can be renamed.
    TCAntecedent* a = choisi(lstDivers);
    if (!a) {
        informer(this, kChoisirDivers);
        return;
    }
    int resultat = 0;
    QString texte;
    SaisirTexte(QStringLiteral("Renommer l'antécédent"),
                QStringLiteral("Entrez le nouveau libellé pour l'antécédent (attention ne changez "
                               "pas le sens)"),
                resultat, texte, true, false, false, a->libelle);
    if (resultat != 1 || texte.isEmpty())
        return;
    if (const QString refus =
            refusLibelle(texte, LongueurAntecedent, QStringLiteral("d'un antécédent"));
        !refus.isEmpty()) {
        informer(this, refus);
        return;
    }
    a->libelle = texte;
    // modifie marks the item for saving; if the page is left unsaved, chargerBibliotheque reads
    // the library again.
    a->modifie = true;
    // The item is sorted again under its new label.
    modeleDivers->Actualiser(a);
    selectionner(lstDivers, a);
    montrerCode(lstDivers);
    SetModifie(true);
}

void TfOptAntecedent::atcdSupprimer() {
    TCAntecedent* a = choisi(lstDivers);
    if (!a) {
        informer(this, kChoisirDivers);
        return;
    }
    // Counts the patients holding the item; any positive count blocks deletion.
    const int n = a->VerifierSupprimable(true);
    if (n > 0) {
        informer(this, QStringLiteral("Cet antécédent (") + a->libelle +
                           QStringLiteral(") st affecté à ") + QString::number(n) +
                           QStringLiteral(" patient(s).") + kCrLf +
                           QStringLiteral("Sa suppression est impossible."));
        return;
    }
    if (!oui(this,
             QStringLiteral("La suppression d'un antécédent est immédiate et définitive.\r\n"
                            "Voulez-vous réellement supprimer l'antécédent : \r\n") +
                 a->libelle + QStringLiteral(" ?"),
             MsgFlag::Avertissement))
        return;
    // An item never stored needs no database deletion. A failed deletion leaves the item in place.
    if (a->code > 0 && !a->Supprimer(true))
        return;
    modeleDivers->Retirer(a);
    lblCodeRight->clear();
    // The model row is removed before the library's Retirer, so no model keeps pointing at the
    // item.
    bibliotheque().Retirer(a);
}

void TfOptAntecedent::atcdFusionner() {
    // The item to drop comes from the list without a class; the item to keep comes from the
    // associated list.
    TCAntecedent* obsolete = choisi(lstDivers);
    TCAntecedent* conserve = choisi(lstAssocies);
    if (!obsolete || !conserve) {
        informer(this, QStringLiteral("Vous devez sélectionner un antécédent dans la liste de "
                                      "gauche, vers le quel sera sélectinné un atntécédent "
                                      "sélectionné dans la liste de droite."));
        return;
    }
    // Both items must be stored, because the merge works on their codes.
    if (conserve->code <= 0 || obsolete->code <= 0) {
        informer(this, QStringLiteral("Un antécédent nouveau doit d'abord être enregistré "
                                      "(Appliquer) pour pouvoir être fusionné."));
        return;
    }
    if (!oui(this,
             QStringLiteral("Attention, la fusion d'antécédent peut géner les utilisateurs "
                            "faisant fonctionner ") +
                 AppNames().Produit +
                 QStringLiteral(".\r\nIl est préférable d'effectuer cette tâche lors d'une "
                                "période de faible activité.\r\n\r\nATTENTION : L'opération est "
                                "immédiate et irréversible !\r\nVoulez-vous quand même poursuivre "
                                "l'opération."),
             MsgFlag::Question))
        return;
    labelProgres->show();
    try {
        // Each progress text is shown with repaint, which draws at once while the merge keeps
        // control.
        bibliotheque().Fusionner(conserve->code, obsolete->code, [this](const QString& texte) {
            labelProgres->setText(texte);
            labelProgres->repaint();
        });
    } catch (const EErreur& e) {
        labelProgres->hide();
        ErreurApp(this, e.message(), QStringLiteral("TCAntecedents.Fusionner"));
        return;
    }
    labelProgres->hide();
}

// --- Classes --------------------------------------------------------------------------------

void TfOptAntecedent::classeNouvelle() {
    int resultat = 0;
    QString texte;
    SaisirTexte(QStringLiteral("Créer une nouvelle classe d'Antécédent."),
                QStringLiteral("Entrez le libellé de la nouvelle classe : "), resultat, texte, true,
                false, false);
    if (resultat != 1 || texte.isEmpty())
        return;
    if (const QString refus = refusLibelle(texte, LongueurClasse, QStringLiteral("d'une classe"));
        !refus.isEmpty()) {
        informer(this, refus);
        return;
    }
    TCClassesAntecedent& classes = this->classes();
    // The class is stored at once so that it gets the code its list row carries.
    TCClasseAntecedent* c = classes.Ajouter(std::make_unique<TCClasseAntecedent>(0, texte));
    if (!classes.Sauver(true)) {
        // Not stored: it does not stay in the list, where it would be taken for a stored one.
        classes.SupprimerClasse(c, true);
        return;
    }
    auto* ligne = new TLigneClasse(*c);
    {
        // Signals are blocked while the row is added. setCurrentItem then fires the selection
        // change, which shows the class's empty associated list.
        const QSignalBlocker bloque(lstClasses);
        lstClasses->addItem(ligne);
    }
    lstClasses->setCurrentItem(ligne);
}

void TfOptAntecedent::classeRenommer() {
    QListWidgetItem* ligne = lstClasses->currentItem();
    // classeChoisie succeeds only when a current row exists, so ligne is not null past this check.
    TCClasseAntecedent* c = classeChoisie();
    if (!c) {
        informer(this, QStringLiteral("Vous devez sélectionner une classe d'antécédents."));
        return;
    }
    int resultat = 0;
    QString texte;
    SaisirTexte(QStringLiteral("Renommer une classe d'antécédent"),
                QStringLiteral("Entrez le nouveau nom pour la classe : "), resultat, texte, true,
                false, false, c->libelle);
    if (resultat != 1 || texte.isEmpty())
        return;
    if (const QString refus = refusLibelle(texte, LongueurClasse, QStringLiteral("d'une classe"));
        !refus.isEmpty()) {
        informer(this, refus);
        return;
    }
    // Changed in memory only; the page's save writes it.
    c->libelle = texte;
    {
        // Signals are blocked so that setText does not run classeEditee again.
        const QSignalBlocker bloque(lstClasses);
        ligne->setText(texte);
    }
    SetModifie(true);
}

// A name typed in place in the list: a blank or too long name gives the stored one back.
void TfOptAntecedent::classeEditee(QListWidgetItem* ligne) {
    // The class is found by the code stored in the row.
    TCClasseAntecedent* c = ligne ? classes().ParCode(ligne->data(Qt::UserRole).toInt()) : nullptr;
    if (!c)
        return;
    const QString texte = ligne->text().trimmed();
    const QString refus = refusLibelle(texte, LongueurClasse, QStringLiteral("d'une classe"));
    // A blank or too long name puts the stored name back, with signals blocked so that this
    // handler does not run again.
    if (texte.isEmpty() || !refus.isEmpty()) {
        const QSignalBlocker bloque(lstClasses);
        ligne->setText(c->libelle);
        if (!refus.isEmpty())
            informer(this, refus);
        return;
    }
    // An unchanged name does not mark the page modified.
    if (texte == c->libelle)
        return;
    c->libelle = texte;
    SetModifie(true);
}

// The class and its rows go at once; the items it held become "Divers" in the lists, and the
// other changes not yet saved stay.
void TfOptAntecedent::classeSupprimer() {
    TCClasseAntecedent* c = classeChoisie();
    if (!c) {
        informer(this, QStringLiteral("Vous devez d'abord sélectionner la classe à supprimer"));
        return;
    }
    if (!oui(this,
             QStringLiteral("La suppression est immédiate et définitive.\r\n\r\nLes antécédents "
                            "attachés à cette classe ne \r\nseront pas supprimés. Ils seront "
                            "simplement \r\ndéclarés \"non classés\".\r\n\r\nVoulez-vous "
                            "réellement supprimer la classe : ") +
                 c->libelle,
             MsgFlag::Avertissement))
        return;
    // The code is read before SupprimerClasse; c is not used afterwards.
    const int code = c->code;
    if (!classes().SupprimerClasse(c, true))
        return;
    classes().OublierAffectations(bibliotheque(), code);
    // Both lists are then rebuilt from the library.
    remplirClasses();
    remplirListes();
}

// --- Saving ---------------------------------------------------------------------------------

bool TDonneesAntecedent::Sauver(bool avecTransaction) {
    // Writes the library, then the classes, then the assignments. && stops at the first step that
    // fails, so the later ones are not written.
    return Bibliotheque.Sauver(avecTransaction) && Classes.Sauver(avecTransaction) &&
           Classes.SauverAffectation(Bibliotheque, avecTransaction);
}

void TfOptAntecedent::Enregistre() {
    TCAntecedents& lib = bibliotheque();
    // After a save no item is marked modified, so chargerBibliotheque does not reload the library
    // for them.
    for (int i = 0; i < lib.Count(); ++i)
        lib.Item(i)->modifie = false;
}
