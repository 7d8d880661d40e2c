/*
 * Builds the gateway options page with two tabs. "Passerelles" selects a gateway from the data's
 * interfaces, edits its definition through bindings that read and write the gateway held in
 * m_passerelle, and edits that gateway's nomenclature elements in a list with detail fields.
 * "Raccourcis" lists shortcut items painted by a delegate, edits the current one and can preview
 * the menus a chosen user would get. m_affichage is raised during every fill driven by code, so
 * signal handlers then neither store nor mark the page. m_passerelle, m_element and m_raccourci
 * point at the items being shown, and the stocker methods copy fields back before the shown item
 * changes. Stored items are marked deleted by negating their code, while unsaved ones are removed
 * from their collection.
 */
#include "gateways/OptPasserelle.h"

#include "core/Erreur.h"
#include "core/Messages.h"
#include "core/StrMan.h"
#include "gateways/CRaccourcisHelper.h"
#include "platform/Disposition.h"
#include "platform/Plateforme.h"
#include "users/CMedecin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

namespace {
// In the element and shortcut lists this role holds a raw pointer as void*. In the group and user
// lists it holds the integer code.
constexpr int kRoleObjet = Qt::UserRole;      // the item a row stands for
constexpr int kRoleAncien = Qt::UserRole + 1; // a computer row's text before its edit
// The number of shared images drawn; the shortcut image combo offers every one of them.
constexpr int kImagesPartagees = 100;
// Indices into the shared images, used for group entries and for user entries that are doctors.
constexpr int kImageGroupe = 48;
constexpr int kImageMedecin = 75;

const QString kTitreNouvelle = QStringLiteral("Interface / Passerelle");
const QString kInviteNouvelle = QStringLiteral("Entrez le nom à donner à cette passerelle : ");
const QString kConfirmerSuppression = QStringLiteral("Confirmez-vous la suppression ? ");
// The exception's message is appended after "Détails : ".
const QString kErreurSelection = QStringLiteral(
    "Erreur lors de la sélection du nouvel élément.\r\nIl est préférable d'abandonner toute "
    "modification et de ne pas sauvegarder\r\nDétails : ");

// The shared list of 16 by 16 images of the medical-records application, drawn here: a tile of
// a colour of its own for each number.
const QList<QIcon>& imagesPartagees() {
    // Drawn once, on the first call: the function-local static is initialised a single time.
    static const QList<QIcon> images = [] {
        QList<QIcon> l;
        for (int i = 0; i < kImagesPartagees; ++i) {
            QPixmap p(16, 16);
            p.fill(Qt::transparent);
            QPainter pt(&p);
            pt.setRenderHint(QPainter::Antialiasing);
            // The hue moves 37 degrees per number, modulo 360. The saturation cycles through 150,
            // 190 and 230. Example: i = 10 gives hue 10 and saturation 190.
            const QColor c = QColor::fromHsv((i * 37) % 360, 150 + (i % 3) * 40, 200);
            pt.setBrush(c);
            pt.setPen(c.darker(150));
            // Odd numbers are circles and even ones rounded squares. The digit drawn is i % 10, so
            // 3 and 13 share a digit but differ in hue (111 and 121).
            if (i % 2)
                pt.drawEllipse(1, 1, 14, 14);
            else
                pt.drawRoundedRect(1, 1, 14, 14, 3, 3);
            pt.setPen(Qt::white);
            QFont f = pt.font();
            f.setPixelSize(8);
            pt.setFont(f);
            pt.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(i % 10));
            l.append(QIcon(p));
        }
        return l;
    }();
    return images;
}

QIcon imagePartagee(int index) {
    // An index outside 0 to 99, such as -1, gives an empty icon instead of failing.
    return index >= 0 && index < imagesPartagees().size() ? imagesPartagees().at(index) : QIcon();
}

// The tab's own state images: offered (green) or not (grey) on each of the three screens.
QPixmap imageEtat(int index) {
    // An even index draws green and an odd one grey. The letter comes from index / 2, so 0 and 1
    // give C, 2 and 3 give L, 4 and 5 give D; callers pass 0 to 5.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pt(&p);
    pt.setRenderHint(QPainter::Antialiasing);
    const bool actif = index % 2 == 0;
    pt.setBrush(actif ? QColor(60, 160, 60) : QColor(190, 190, 190));
    pt.setPen(Qt::NoPen);
    pt.drawEllipse(2, 2, 12, 12);
    pt.setPen(Qt::white);
    QFont f = pt.font();
    f.setPixelSize(9);
    f.setBold(true);
    pt.setFont(f);
    const char* lettres[] = {"C", "L", "D"};
    pt.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QLatin1String(lettres[index / 2]));
    return p;
}

// Without the blanks and control characters at either end.
QString sansControles(const QString& texte) {
    // Trims spaces and control characters from both ends only. Example: "\tNom\x01 " becomes
    // "Nom", while a control character inside the name stays.
    qsizetype debut = 0, fin = texte.size();
    while (debut < fin &&
           (texte.at(debut).isSpace() || texte.at(debut).category() == QChar::Other_Control))
        ++debut;
    while (fin > debut &&
           (texte.at(fin - 1).isSpace() || texte.at(fin - 1).category() == QChar::Other_Control))
        --fin;
    return texte.mid(debut, fin - debut);
}

QString texteTri(int ordre) {
    // Zero-padded to five digits so that the sorted list's text order follows the number: 7
    // becomes "00007", which sorts before "00100".
    return QString::number(ordre).rightJustified(5, QLatin1Char('0'));
}

// "*" for an empty list, else ",code,code,".
QString codesDe(const QListWidget* liste) {
    // Example: list codes 3 and 12 give ",3,12,". The commas at both ends let each code be matched
    // between commas.
    if (liste->count() == 0)
        return QStringLiteral("*");
    QString s = QStringLiteral(",");
    for (int i = 0; i < liste->count(); ++i)
        s += liste->item(i)->data(kRoleObjet).toString() + QLatin1Char(',');
    return s;
}

QList<int> codesListe(const QString& valeur) {
    // The inverse of codesDe: "*" and an empty string give no codes, and ",3,12," gives 3 and 12.
    // A piece that is not a number is dropped silently.
    QList<int> codes;
    if (valeur == QLatin1String("*"))
        return codes;
    for (const QString& piece : valeur.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = piece.trimmed().toInt(&ok);
        if (ok)
            codes.append(code);
    }
    return codes;
}

// Each shortcut drawn on three lines beside a band with its three screens.
class TDelegueRaccourci : public QStyledItemDelegate {
public:
    using Lire = std::function<const TCRaccourciItem*(const QModelIndex&)>;
    // The delegate reads the shortcut through the callback and does not touch the list itself. A
    // null result leaves the row unpainted.
    TDelegueRaccourci(Lire lire, QObject* parent)
        : QStyledItemDelegate(parent), m_lire(std::move(lire)) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // A fixed height of 51: the three state images sit at 2, 18 and 34 and are 16 high, ending
        // at 50, plus one pixel.
        return QSize(option.rect.width(), 51);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TCRaccourciItem* r = m_lire(index);
        if (!r)
            return;
        const QRect rc = option.rect;
        p->save();
        // The painter's state is saved and clipped, so pens, fonts and drawing do not leak into
        // neighbouring rows.
        p->setClipRect(rc);
        const bool choisi = option.state & QStyle::State_Selected;
        p->fillRect(rc, choisi ? option.palette.highlight() : option.palette.base());
        const QRect bande(rc.left(), rc.top(), 22, rc.height() - 1);
        p->setPen(QColor(150, 170, 200));
        p->setBrush(QColor(197, 217, 238));
        p->drawRect(bande);
        // Each flag is shown active only for the value 1; any other value draws the grey image
        // (indices 1, 3 and 5).
        p->drawPixmap(rc.left() + 3, rc.top() + 2, imageEtat(r->actifLogin == 1 ? 0 : 1));
        p->drawPixmap(rc.left() + 3, rc.top() + 18, imageEtat(r->actifListe == 1 ? 2 : 3));
        p->drawPixmap(rc.left() + 3, rc.top() + 34, imageEtat(r->actifDossier == 1 ? 4 : 5));
        imagePartagee(r->ImageIndex).paint(p, QRect(rc.left() + 28, rc.top() + 5, 16, 16));
        QFont f = option.font;
        f.setPointSize(10);
        const QColor texte = choisi ? option.palette.highlightedText().color() : QColor(Qt::black);
        // Each line is elided with an ellipsis to the row width minus its x offset and a 2-pixel
        // margin.
        const auto ligne = [&](int x, int y, const QString& s, const QColor& c, bool gras) {
            QFont fl = f;
            fl.setBold(gras);
            p->setFont(fl);
            p->setPen(c);
            const QRect zone(rc.left() + x, rc.top() + y, rc.width() - x - 2, 16);
            p->drawText(zone, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                        QFontMetrics(fl).elidedText(s, Qt::ElideRight, zone.width()));
        };
        // The label starts at x = 46, just right of the image drawn from 28 to 44; the lines below
        // start at 30.
        ligne(46, 4, r->libelle, texte, true);
        ligne(30, 21, r->chemin, choisi ? texte : QColor(100, 100, 100), false);
        ligne(30, 34, QStringLiteral("ordre ") + QString::number(r->ordre), texte, false);
        p->restore();
    }

private:
    Lire m_lire;
};

QLineEdit* champ(QWidget* parent, const char* nom) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nom));
    return e;
}

QToolButton* boutonOutil(QWidget* parent, const char* nom, const QString& texte,
                         const QString& bulle = QString()) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(nom));
    b->setText(texte);
    b->setToolTip(bulle);
    return b;
}
} // namespace

TfOptPasserelle::TfOptPasserelle(TContexte& contexte, QWidget* proprietaire)
    : TfOptPage<TCPasserelles>(contexte, proprietaire) {
    // The default returns an empty string on cancel, which BtRaccourciCheminClick ignores.
    choisirProgramme = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Sélectionner le programme"));
    };
    pcPasserelle = new QTabWidget(Contenu());
    pcPasserelle->setObjectName(QStringLiteral("pcPasserelle"));
    pcPasserelle->addTab(creerOngletPasserelles(), QStringLiteral("Passerelles"));
    pcPasserelle->addTab(creerOngletRaccourcis(), QStringLiteral("Raccourcis"));
    auto* l = new QVBoxLayout(Contenu());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(pcPasserelle);
    // Called last, because the bindings need the definition widgets that creerOngletPasserelles
    // has just built.
    lierDefinition();
}

TfOptPasserelle::~TfOptPasserelle() = default;

void TfOptPasserelle::marquerModifie() {
    // Changes made while fields are filled by code do not count as user changes.
    if (!m_affichage)
        SetModifie(true);
}

// ============================================================================================
// "Passerelles" tab
// ============================================================================================

QWidget* TfOptPasserelle::creerOngletPasserelles() {
    // The page's first tab: the gateway selector with its new and delete buttons above the
    // definition and nomenclature sub-tabs.
    auto* onglet = new QWidget;
    cbSelectInterface = new QComboBox(onglet);
    cbSelectInterface->setObjectName(QStringLiteral("cbSelectInterface"));
    cbSelectInterface->setMinimumWidth(280);
    bInterfaceNew = new QPushButton(QStringLiteral("Nouvelle"), onglet);
    bInterfaceNew->setObjectName(QStringLiteral("bInterfaceNew"));
    bInterfaceNew->setToolTip(QStringLiteral("Ajoute une nouvelle passerelle"));
    bInterfaceSuppr = new QPushButton(QStringLiteral("Supprimer"), onglet);
    bInterfaceSuppr->setObjectName(QStringLiteral("bInterfaceSuppr"));
    bInterfaceSuppr->setToolTip(QStringLiteral("Supprime la passerelle sélectionnée"));
    auto* haut = new QHBoxLayout;
    haut->addWidget(new QLabel(QStringLiteral("Sélection : "), onglet));
    haut->addWidget(cbSelectInterface, 1);
    haut->addWidget(bInterfaceNew);
    haut->addWidget(bInterfaceSuppr);

    pcInterface = new QTabWidget(onglet);
    pcInterface->setObjectName(QStringLiteral("pcInterface"));
    pcInterface->addTab(creerDefinition(), QStringLiteral("Définition"));
    pcInterface->addTab(creerNomenclatures(), QStringLiteral("Nomenclatures"));

    auto* l = new QVBoxLayout(onglet);
    l->addLayout(haut);
    l->addWidget(pcInterface, 1);

    // activated fires only on a user choice. remplirSelecteur and bInterfaceNewClick set the index
    // in code and call the handler themselves.
    connect(cbSelectInterface, qOverload<int>(&QComboBox::activated), this,
            [this] { cbSelectInterfaceSelect(); });
    connect(bInterfaceNew, &QPushButton::clicked, this, [this] { bInterfaceNewClick(); });
    connect(bInterfaceSuppr, &QPushButton::clicked, this, [this] { bInterfaceSupprClick(); });
    return onglet;
}

QWidget* TfOptPasserelle::creerDefinition() {
    auto* page = new QWidget;
    auto* groupe = new QGroupBox(QStringLiteral(" Détails de l'interface "), page);
    zInterfaceCode = champ(groupe, "zInterfaceCode");
    zInterfaceCode->setReadOnly(true);
    zInterfaceCode->setMaximumWidth(100);
    zInterfaceLibelle = champ(groupe, "zInterfaceLibelle");
    zInterfaceLibelle->setMaxLength(50);
    zInterfaceMnemonique = champ(groupe, "zInterfaceMnemonique");
    cbInterfaceType = new QComboBox(groupe);
    cbInterfaceType->setObjectName(QStringLiteral("cbInterfaceType"));
    // Each entry's data is its position in TypesInterface().
    for (int i = 0; i < TypesInterface().size(); ++i)
        cbInterfaceType->addItem(TypesInterface().at(i), i);
    chkPasserelleModeIntercatif = new QCheckBox(QStringLiteral("Mode Interactif"), groupe);
    chkPasserelleModeIntercatif->setObjectName(QStringLiteral("chkPasserelleModeIntercatif"));
    memoPasserelleOption = new QPlainTextEdit(groupe);
    memoPasserelleOption->setObjectName(QStringLiteral("memoPasserelleOption"));
    auto* f = new QFormLayout(groupe);
    f->addRow(QStringLiteral("Code : "), zInterfaceCode);
    f->addRow(QStringLiteral("Libellé : "), zInterfaceLibelle);
    f->addRow(QStringLiteral("Mnémonique : "), zInterfaceMnemonique);
    f->addRow(QStringLiteral("Type : "), cbInterfaceType);
    f->addRow(QString(), chkPasserelleModeIntercatif);
    f->addRow(QStringLiteral("Options : "), memoPasserelleOption);
    auto* l = new QVBoxLayout(page);
    l->addWidget(groupe);
    // Changing the kind shows or hides the elements of the gateway.
    connect(cbInterfaceType, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_affichage && m_passerelle)
            remplirElements();
    });
    return page;
}

// The definition fields show the current gateway; what the user types there goes back into it
// when another gateway is selected and at apply.
void TfOptPasserelle::lierDefinition() {
    // With no gateway the getters return empty values, so the fields clear, and the setters do
    // nothing.
    Liaisons().lier(
        zInterfaceLibelle, [this] { return m_passerelle ? m_passerelle->libelle : QString(); },
        [this](const QString& v) {
            if (m_passerelle)
                m_passerelle->libelle = v;
        });
    Liaisons().lier(
        zInterfaceMnemonique,
        [this] { return m_passerelle ? m_passerelle->mnemonique : QString(); },
        [this](const QString& v) {
            if (m_passerelle)
                m_passerelle->mnemonique = v;
        });
    Liaisons().lier(
        cbInterfaceType, [this] { return m_passerelle ? m_passerelle->type_interface : -1; },
        [this](int v) {
            // INT_MIN coming from the binding is stored as -1, the same value the getter gives
            // without a gateway.
            if (m_passerelle)
                m_passerelle->type_interface = v == std::numeric_limits<int>::min() ? -1 : v;
        });
    Liaisons().lier(
        static_cast<QAbstractButton*>(chkPasserelleModeIntercatif),
        [this] { return m_passerelle && m_passerelle->mode == 1; },
        [this](bool v) {
            if (m_passerelle)
                m_passerelle->mode = v ? 1 : 0;
        });
    Liaisons().lier(
        memoPasserelleOption, [this] { return m_passerelle ? m_passerelle->options : QString(); },
        [this](const QString& v) {
            // The binding gives the memo's text with CR LF line breaks.
            if (m_passerelle) {
                m_passerelle->options = v;
                // The gateway keeps both the raw text and a line list. Empty text gives an empty
                // list rather than one empty line.
                m_passerelle->Options =
                    v.isEmpty() ? QStringList() : MemoDepuisBase(v).split(QLatin1Char('\n'));
            }
        });
}

QWidget* TfOptPasserelle::creerNomenclatures() {
    auto* page = new QWidget;
    lvNomenclature = new QTreeWidget(page);
    lvNomenclature->setObjectName(QStringLiteral("lvNomenclature"));
    lvNomenclature->setHeaderLabels({QStringLiteral("nomenclature"), QStringLiteral("nature"),
                                     QStringLiteral("libellé"), QStringLiteral("valeur")});
    lvNomenclature->setRootIsDecorated(false);
    lvNomenclature->setSelectionMode(QAbstractItemView::SingleSelection);
    lvNomenclature->header()->setSectionResizeMode(QHeaderView::Stretch);

    auto* groupe = new QGroupBox(QStringLiteral(" Détails "), page);
    zNomclCode = champ(groupe, "zNomclCode");
    zNomclCode->setReadOnly(true);
    // Shows "0" until an element is displayed; afficherElement writes 0 again when there is none.
    zNomclCode->setText(QStringLiteral("0"));
    zNomclCode->setMaximumWidth(100);
    cbNomcl = new QComboBox(groupe);
    cbNomcl->setObjectName(QStringLiteral("cbNomcl"));
    // Editable, so a new nomenclature or nature can be typed or an existing one picked from the
    // choices built by majChoixNomenclature.
    cbNomcl->setEditable(true);
    cbNomclNature = new QComboBox(groupe);
    cbNomclNature->setObjectName(QStringLiteral("cbNomclNature"));
    cbNomclNature->setEditable(true);
    zNomclReference = champ(groupe, "zNomclReference");
    zNomclReference->setMaxLength(50);
    zNomclLibelle = champ(groupe, "zNomclLibelle");
    zNomclValeur = champ(groupe, "zNomclValeur");
    bAjouterNomcl = new QPushButton(QStringLiteral("Ajouter"), groupe);
    bAjouterNomcl->setObjectName(QStringLiteral("bAjouterNomcl"));
    bAjouterNomcl->setToolTip(QStringLiteral("Ajoute un nouvel élément de nomenclature"));
    bSupprimerNomcl = new QPushButton(QStringLiteral("Supprimer"), groupe);
    bSupprimerNomcl->setObjectName(QStringLiteral("bSupprimerNomcl"));
    bSupprimerNomcl->setToolTip(QStringLiteral("Supprime l'élément de nomclature sélectionné"));
    auto* g = new QGridLayout(groupe);
    g->addWidget(new QLabel(QStringLiteral("Code :"), groupe), 0, 0);
    g->addWidget(zNomclCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Nomenclature :"), groupe), 1, 0);
    g->addWidget(cbNomcl, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Nature :"), groupe), 1, 2);
    g->addWidget(cbNomclNature, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Référence : "), groupe), 2, 0);
    g->addWidget(zNomclReference, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Valeur : "), groupe), 2, 2);
    g->addWidget(zNomclValeur, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Libellé : "), groupe), 3, 0);
    g->addWidget(zNomclLibelle, 3, 1, 1, 3);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(bAjouterNomcl);
    boutons->addWidget(bSupprimerNomcl);
    g->addLayout(boutons, 4, 0, 1, 4);

    auto* l = new QVBoxLayout(page);
    l->addWidget(lvNomenclature, 1);
    l->addWidget(groupe);

    connect(lvNomenclature, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* c, QTreeWidgetItem* p) { lvNomenclatureSelectItem(c, p); });
    connect(bAjouterNomcl, &QPushButton::clicked, this, [this] { bAjouterNomclClick(); });
    connect(bSupprimerNomcl, &QPushButton::clicked, this, [this] { bSupprimerNomclClick(); });
    // textEdited fires only on user typing. editTextChanged on the combos also fires when code
    // sets the text, which marquerModifie filters through m_affichage.
    for (QLineEdit* e : {zNomclReference, zNomclLibelle, zNomclValeur})
        connect(e, &QLineEdit::textEdited, this, [this] { marquerModifie(); });
    for (QComboBox* c : {cbNomcl, cbNomclNature})
        connect(c, &QComboBox::editTextChanged, this, [this] { marquerModifie(); });
    return page;
}

bool TfOptPasserelle::Charger(TCPasserelles& donnees) {
    // Loads once for the page's life; later calls return true without loading again.
    if (m_charge)
        return true;
    m_charge = true;
    const bool ok = donnees.Charger();
    // Prepared even when the load failed, so the menus and test computer name exist whatever
    // happened.
    preparerRaccourcis();
    return ok;
}

void TfOptPasserelle::Afficher() {
    // Refreshes both tabs from the data; Enregistre does the same after a write.
    remplirSelecteur();
    remplirListeRaccourcis();
}

TCInterfaceItem* TfOptPasserelle::passerelleSelectionnee() const {
    // The combo holds raw pointers into the data's interfaces. With no current entry, at index -1,
    // the result is null.
    const int i = cbSelectInterface->currentIndex();
    return i < 0 ? nullptr
                 : static_cast<TCInterfaceItem*>(cbSelectInterface->itemData(i).value<void*>());
}

void TfOptPasserelle::afficherPasserelle(TCInterfaceItem* item) {
    // The values shown become the reference of the bindings: the modified state is kept in the
    // page's own flag first.
    if (Modifie())
        SetModifie(true);
    // Raised so the type combo's change signal does not refill the elements while the bindings
    // show the new values. A null item clears every field and the code.
    m_affichage = true;
    m_passerelle = item;
    zInterfaceCode->setText(item ? QString::number(item->code) : QString());
    Liaisons().afficher();
    m_affichage = false;
}

void TfOptPasserelle::stockerPasserelle() {
    // Without a shown gateway the bound fields have no target, so nothing is written.
    if (m_passerelle)
        Liaisons().ecrire();
}

void TfOptPasserelle::remplirSelecteur() {
    // The clear runs under m_affichage, and the gateway is detached before filling, so no setter
    // writes into a gateway that is no longer listed.
    m_affichage = true;
    cbSelectInterface->clear();
    m_affichage = false;
    afficherPasserelle(nullptr);
    TCInterfaces& interfaces = Donnees().Interfaces;
    // A count of -1 means the interfaces were not loaded; they are loaded here.
    if (interfaces.Count() == -1)
        interfaces.Charger(true);
    // std::max keeps the loop empty if the count is still -1 after a failed load.
    for (int i = 0; i < std::max(interfaces.Count(), 0); ++i) {
        TCInterfaceItem* it = interfaces.Items(i);
        // Only codes of 0 and above are listed, which hides gateways marked deleted by a negated
        // code.
        if (it->code >= 0)
            cbSelectInterface->addItem(it->libelle, QVariant::fromValue<void*>(it));
    }
    if (cbSelectInterface->count() > 0) {
        cbSelectInterface->setCurrentIndex(0);
        cbSelectInterfaceSelect();
    } else {
        // With no gateway, remplirElements empties the element list and the details.
        remplirElements();
    }
}

void TfOptPasserelle::cbSelectInterfaceSelect() {
    // The order matters: the old gateway's typed values are stored first, its selector text is
    // renamed, it is detached, and the current element is stored. Only then is the new gateway
    // shown and its elements loaded. An EErreur in this sequence is reported with
    // kErreurSelection.
    try {
        if (m_passerelle) {
            // Must come before afficherPasserelle(nullptr); once detached, the bindings would have
            // nowhere to write the typed values.
            stockerPasserelle();
            // The selector shows the name as last typed.
            for (int i = 0; i < cbSelectInterface->count(); ++i)
                if (cbSelectInterface->itemData(i).value<void*>() == m_passerelle)
                    cbSelectInterface->setItemText(i, m_passerelle->libelle);
            afficherPasserelle(nullptr);
            // Stores the element now. The later remplirElements call finds m_element already null.
            stockerElement();
            m_element = nullptr;
        }
        TCInterfaceItem* choisie = passerelleSelectionnee();
        if (choisie) {
            afficherPasserelle(choisie);
            // A gateway not stored yet has no element in the database.
            Donnees().Nomenclatures.ChargerPasserelle(choisie->code);
        }
        remplirElements();
    } catch (const EErreur& e) {
        ErreurApp(this, kErreurSelection + e.message(),
                  QStringLiteral("TfOptPasserelle.cbSelectInterfaceSelect"));
    }
}

void TfOptPasserelle::bInterfaceNewClick() {
    // A name that is blank or only control characters adds nothing.
    int resultat = 0;
    QString nom;
    SaisirTexte(kTitreNouvelle, kInviteNouvelle, resultat, nom, true, false, false);
    if (resultat != MsgResultat::Ok)
        return;
    nom = sansControles(nom);
    if (nom.isEmpty())
        return;
    SetModifie(true);
    auto item = std::make_unique<TCInterfaceItem>();
    item->libelle = nom;
    // The collection takes ownership and returns the stored item, whose pointer becomes the
    // selector entry's data.
    TCInterfaceItem* it = Donnees().Interfaces.Ajouter(std::move(item));
    cbSelectInterface->addItem(it->libelle, QVariant::fromValue<void*>(it));
    cbSelectInterface->setCurrentIndex(cbSelectInterface->count() - 1);
    // The new gateway becomes current through the normal selection path, so the previous one's
    // edits are stored first.
    cbSelectInterfaceSelect();
}

void TfOptPasserelle::bInterfaceSupprClick() {
    TCInterfaceItem* it = passerelleSelectionnee();
    if (!it)
        return;
    // Identifiers are counted only for a stored gateway (code above 0), for the confirmation
    // question.
    const int nombre = it->code > 0 ? Donnees().Interfaces.NombreIdentifiants(it->code) : 0;
    if (MessageApp(this, TCInterfaces::QuestionSuppression(it->libelle, nombre), TitreApp,
                   MsgFlag::OuiNon | MsgFlag::Defaut2 | MsgFlag::Question) != MsgResultat::Oui)
        return;
    // The modified state is read before the detach, so removing an unsaved gateway can restore it
    // as it was.
    const bool modifie = Modifie();
    afficherPasserelle(nullptr);
    m_element = nullptr;
    // A stored gateway is marked deleted by negation (7 becomes -7), which remplirSelecteur hides
    // until apply. A gateway with code 0 was never stored and is removed outright, after the
    // detach, so no dangling pointer is left shown.
    if (it->code != 0) {
        it->code = -it->code;
        SetModifie(true);
    } else {
        Donnees().Interfaces.Retirer(it);
        SetModifie(modifie);
    }
    remplirSelecteur();
}

void TfOptPasserelle::remplirElements() {
    // The shown element is stored before its row disappears. The clear runs under m_affichage, so
    // currentItemChanged neither stores nor shows anything.
    stockerElement();
    m_element = nullptr;
    m_affichage = true;
    lvNomenclature->clear();
    m_affichage = false;
    viderDetailsElement();
    TCInterfaceItem* it = passerelleSelectionnee();
    // With no gateway or no type selected, the list stays empty.
    if (!it || cbInterfaceType->currentIndex() < 0)
        return;
    TCNomenclatures& elements = Donnees().Nomenclatures;
    m_affichage = true;
    for (int i = 0; i < elements.Count(); ++i) {
        TCNomenclatureItem* e = elements.Item(i);
        // Only this gateway's elements are listed; a negative code_nomcl marks an element deleted.
        if (e->code_passerelle != it->code || e->code_nomcl < 0)
            continue;
        auto* ligne = new QTreeWidgetItem(lvNomenclature);
        ligne->setData(0, kRoleObjet, QVariant::fromValue<void*>(e));
        majLigneElement(ligne, *e);
    }
    // No row is current after the fill, so the detail fields stay empty and disabled until the
    // user picks a row.
    lvNomenclature->setCurrentItem(nullptr);
    m_affichage = false;
    majChoixNomenclature(it->code);
}

void TfOptPasserelle::majLigneElement(QTreeWidgetItem* ligne, const TCNomenclatureItem& e) {
    ligne->setText(0, e.nomenclature);
    ligne->setText(1, e.nature);
    ligne->setText(2, e.libelle);
    ligne->setText(3, e.valeur);
}

// The distinct nomenclatures and natures of the gateway, each once, in list order.
void TfOptPasserelle::majChoixNomenclature(int codePasserelle) {
    // Example: elements (A, x), (A, y) and (B, x) give the nomenclatures A, B and the natures x,
    // y.
    QStringList nomenclatures, natures;
    TCNomenclatures& elements = Donnees().Nomenclatures;
    for (int i = 0; i < elements.Count(); ++i) {
        const TCNomenclatureItem* e = elements.Item(i);
        if (e->code_passerelle != codePasserelle || e->code_nomcl < 0)
            continue;
        if (!nomenclatures.contains(e->nomenclature))
            nomenclatures.append(e->nomenclature);
        if (!natures.contains(e->nature))
            natures.append(e->nature);
    }
    // The caller's m_affichage is saved and restored, because this also runs in the middle of
    // other fills.
    const bool affichage = m_affichage;
    m_affichage = true;
    for (auto [combo, choix] :
         {std::pair{cbNomcl, nomenclatures}, std::pair{cbNomclNature, natures}}) {
        // clear() would wipe the editable text; it is saved and put back after the new choices are
        // added.
        const QString texte = combo->currentText();
        combo->clear();
        combo->addItems(choix);
        combo->setEditText(texte);
    }
    m_affichage = affichage;
}

void TfOptPasserelle::afficherElement(TCNomenclatureItem* item) {
    // Every field is set under m_affichage, so the combos' editTextChanged does not mark the page.
    // A null item shows code 0 and empty fields.
    m_affichage = true;
    m_element = item;
    zNomclCode->setText(QString::number(item ? item->code_nomcl : 0));
    cbNomcl->setEditText(item ? item->nomenclature : QString());
    cbNomclNature->setEditText(item ? item->nature : QString());
    zNomclReference->setText(item ? item->code_element : QString());
    zNomclLibelle->setText(item ? item->libelle : QString());
    zNomclValeur->setText(item ? item->valeur : QString());
    // Without an element the fields have nowhere to keep what is typed: they wait for one.
    for (QWidget* w : std::initializer_list<QWidget*>{cbNomcl, cbNomclNature, zNomclReference,
                                                      zNomclLibelle, zNomclValeur})
        w->setEnabled(item != nullptr);
    m_affichage = false;
}

void TfOptPasserelle::stockerElement() {
    // Copies the detail fields into the shown element and refreshes its row, found by pointer.
    // With no element shown, nothing happens.
    if (!m_element)
        return;
    m_element->nomenclature = cbNomcl->currentText();
    m_element->nature = cbNomclNature->currentText();
    m_element->code_element = zNomclReference->text();
    m_element->libelle = zNomclLibelle->text();
    m_element->valeur = zNomclValeur->text();
    for (int i = 0; i < lvNomenclature->topLevelItemCount(); ++i) {
        QTreeWidgetItem* ligne = lvNomenclature->topLevelItem(i);
        if (ligne->data(0, kRoleObjet).value<void*>() == m_element)
            majLigneElement(ligne, *m_element);
    }
}

void TfOptPasserelle::viderDetailsElement() {
    afficherElement(nullptr);
}

void TfOptPasserelle::lvNomenclatureSelectItem(QTreeWidgetItem* courant, QTreeWidgetItem*) {
    // Ignored during fills. Otherwise the previous element is stored before the new one is shown.
    if (m_affichage)
        return;
    stockerElement();
    m_element = nullptr;
    if (courant)
        afficherElement(
            static_cast<TCNomenclatureItem*>(courant->data(0, kRoleObjet).value<void*>()));
    else
        viderDetailsElement();
}

void TfOptPasserelle::bAjouterNomclClick() {
    TCInterfaceItem* it = passerelleSelectionnee();
    // Elements need a stored gateway (code above 0). A new gateway with code 0, or one marked
    // deleted, is refused with a message.
    const int cle = it ? it->code : 0;
    if (cle <= 0) {
        MessageApp(this,
                   QStringLiteral("Vous devez d'abord valider la définition de votre nouvelle "
                                  "passerelle (bouton [appliquer]),  avant de pouvoir lui associer "
                                  "des éléments de nomenclatures."),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    SetModifie(true);
    auto* e = new TCNomenclatureItem;
    e->code_passerelle = cle;
    e->libelle = QStringLiteral("nouvel élément");
    e->nomenclature = QStringLiteral("nouveau");
    // The element joins the shared collection first; remplirElements and majChoixNomenclature read
    // their rows and choices from there.
    Donnees().Nomenclatures.Ajouter(e);
    m_affichage = true;
    auto* ligne = new QTreeWidgetItem(lvNomenclature);
    ligne->setData(0, kRoleObjet, QVariant::fromValue<void*>(e));
    majLigneElement(ligne, *e);
    m_affichage = false;
    majChoixNomenclature(cle);
    // Set after m_affichage is lowered, so currentItemChanged runs lvNomenclatureSelectItem, which
    // shows the new element and enables its fields.
    lvNomenclature->setCurrentItem(ligne);
    lvNomenclature->setFocus();
}

void TfOptPasserelle::bSupprimerNomclClick() {
    QTreeWidgetItem* ligne = lvNomenclature->currentItem();
    if (!ligne) {
        MessageApp(this, QStringLiteral("Vous devez d'abord sélectionner l'élément à supprimer"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    // The pointer is read before its row is deleted.
    auto* e = static_cast<TCNomenclatureItem*>(ligne->data(0, kRoleObjet).value<void*>());
    // Cleared first, so the detail fields are not stored into an element that is being removed.
    m_element = nullptr;
    m_affichage = true;
    delete ligne;
    lvNomenclature->setCurrentItem(nullptr);
    m_affichage = false;
    viderDetailsElement();
    TCNomenclatures& elements = Donnees().Nomenclatures;
    // An element never stored (code below 1) is removed from the collection. A stored one is
    // marked deleted by negation (12 becomes -12), so the list skips it and apply handles it.
    if (e->code_nomcl < 1) {
        for (int i = 0; i < elements.Count(); ++i)
            if (elements.Item(i) == e) {
                elements.Supprimer(i);
                break;
            }
    } else {
        e->code_nomcl = -e->code_nomcl;
    }
    // A deletion must reach the database: the page is modified (apply writes it).
    SetModifie(true);
}

// ============================================================================================
// "Raccourcis" tab
// ============================================================================================

QWidget* TfOptPasserelle::creerOngletRaccourcis() {
    // The page's second tab: a toolbar, the shortcut list, the editor and the hidden test panel.
    auto* onglet = new QWidget;
    tbRaccourcis = new QToolBar(onglet);
    tbRaccourcis->setObjectName(QStringLiteral("tbRaccourcis"));
    tbRaccourcis->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [this](const char* nom, const QString& texte, const QString& bulle) {
        QAction* a = tbRaccourcis->addAction(texte);
        a->setObjectName(QLatin1String(nom));
        a->setToolTip(bulle);
        return a;
    };
    actionRaccourciNew = action("actionRaccourciNew", QStringLiteral("Nouveau"),
                                QStringLiteral("Ajouter un nouveau raccourci"));
    actionRaccourciDelete = action("actionRaccourciDelete", QStringLiteral("Supprimer"),
                                   QStringLiteral("Supprimer les raccourcis sélectionnés"));
    actionRaccourciTest = action("actionRaccourciTest", QStringLiteral("Tester"),
                                 QStringLiteral("Tester l'affichage des raccourcis"));

    lstRaccourcis = new QListWidget(onglet);
    lstRaccourcis->setObjectName(QStringLiteral("lstRaccourcis"));
    // Sorting uses each entry's text, texteTri(ordre), while the delegate paints the shortcut
    // itself. A new shortcut's empty text sorts first until the list is rebuilt.
    lstRaccourcis->setSortingEnabled(true);
    lstRaccourcis->setMinimumWidth(260);
    // Uniform sizes match the delegate's constant 51-pixel height.
    lstRaccourcis->setUniformItemSizes(true);
    lstRaccourcis->setItemDelegate(new TDelegueRaccourci(
        [this](const QModelIndex& i) -> const TCRaccourciItem* {
            return static_cast<TCRaccourciItem*>(i.data(kRoleObjet).value<void*>());
        },
        lstRaccourcis));

    auto* corps = new QHBoxLayout;
    corps->addWidget(lstRaccourcis, 2);
    auto* droite = new QVBoxLayout;
    droite->addWidget(creerEditeur(), 1);
    droite->addWidget(creerPanneauTest());
    corps->addLayout(droite, 3);

    auto* l = new QVBoxLayout(onglet);
    l->addWidget(tbRaccourcis);
    l->addLayout(corps, 1);

    connect(actionRaccourciNew, &QAction::triggered, this, [this] { actionRaccourciNewExecute(); });
    connect(actionRaccourciDelete, &QAction::triggered, this,
            [this] { actionRaccourciDeleteExecute(); });
    connect(actionRaccourciTest, &QAction::triggered, this,
            [this] { actionRaccourciTestExecute(); });
    // A click and a change of current row both lead to lstRaccourcisClick. Row changes made in
    // code are skipped through m_affichage, and clicking the current row again stores and shows it
    // afresh.
    connect(lstRaccourcis, &QListWidget::itemClicked, this, [this] { lstRaccourcisClick(); });
    connect(lstRaccourcis, &QListWidget::currentRowChanged, this, [this] {
        if (!m_affichage)
            lstRaccourcisClick();
    });
    return onglet;
}

QWidget* TfOptPasserelle::creerEditeur() {
    pnlRaccourciEditeur = new QWidget;
    pnlRaccourciEditeur->setObjectName(QStringLiteral("pnlRaccourciEditeur"));
    QWidget* p = pnlRaccourciEditeur;
    QGroupBox* general = creerGeneral(p);
    QHBoxLayout* listes = creerListes(p);
    auto* l = new QVBoxLayout(p);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(general);
    l->addLayout(listes, 1);

    // Connected only after creerGeneral and creerListes have created every widget it uses.
    connecterEditeur();
    return p;
}

// The name, order, image, path, parameters and flags of the shortcut.
QGroupBox* TfOptPasserelle::creerGeneral(QWidget* p) {
    auto* general = new QGroupBox(QStringLiteral("Général"), p);
    // The fields are created in the order of the layout, top to bottom and left to right: the
    // Tab key follows the creation order.
    TxtRaccourciCode = champ(general, "TxtRaccourciCode");
    TxtRaccourciCode->setReadOnly(true);
    TxtRaccourciCode->setToolTip(QStringLiteral("Code interne du raccourci"));
    TxtRaccourciCode->setMaximumWidth(80);
    // The order is changed only by Enter, caught in eventFilter, and not by typing, which
    // connecterEditeur does not watch.
    TxtRaccourciOrdre = champ(general, "TxtRaccourciOrdre");
    TxtRaccourciOrdre->setToolTip(QStringLiteral("appuyez sur ENTREE pour changer l'ordre"));
    TxtRaccourciOrdre->setMaximumWidth(80);
    TxtRaccourciOrdre->installEventFilter(this);
    cbRaccourciImage = new QComboBox(general);
    cbRaccourciImage->setObjectName(QStringLiteral("cbRaccourciImage"));
    for (int i = 0; i < imagesPartagees().size(); ++i)
        cbRaccourciImage->addItem(imagesPartagees().at(i), QString::number(i), i);
    TxtRaccourciLibelle = champ(general, "TxtRaccourciLibelle");
    TxtRaccourciMnemonique = champ(general, "TxtRaccourciMnemonique");
    TxtRaccourciChemin = champ(general, "TxtRaccourciChemin");
    BtRaccourciChemin = boutonOutil(general, "BtRaccourciChemin", QStringLiteral("..."),
                                    QStringLiteral("Sélectionner le programme"));
    TxtRaccourciParams = new QPlainTextEdit(general);
    TxtRaccourciParams->setObjectName(QStringLiteral("TxtRaccourciParams"));
    TxtRaccourciParams->setMaximumHeight(60);
    BtRaccourciParam = boutonOutil(general, "BtRaccourciParam", QStringLiteral("..."),
                                   QStringLiteral("Assistant code courrier"));
    const auto coche = [general](const char* nom, const QString& texte) {
        auto* c = new QCheckBox(texte, general);
        c->setObjectName(QLatin1String(nom));
        return c;
    };
    chkRaccourciWait =
        coche("chkRaccourciWait", QStringLiteral("Exécuter et attendre la fin du programme"));
    chkRaccourciReduce = coche("chkRaccourciReduce",
                               QStringLiteral("Réduire Salvío avant l'exécution du raccourci"));
    chkRaccourciLogin = coche("chkRaccourciLogin", QStringLiteral("Ecran de connexion"));
    chkRaccourciListe = coche("chkRaccourciListe", QStringLiteral("Liste des patients"));
    chkRaccourciDossier = coche("chkRaccourciDossier", QStringLiteral("Dossier patient"));

    auto* g = new QGridLayout(general);
    g->addWidget(new QLabel(QStringLiteral("Code :"), general), 0, 0);
    g->addWidget(TxtRaccourciCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Ordre :"), general), 0, 2);
    g->addWidget(TxtRaccourciOrdre, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Image :"), general), 0, 4);
    g->addWidget(cbRaccourciImage, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Libellé :"), general), 1, 0);
    g->addWidget(TxtRaccourciLibelle, 1, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Mnémonique :"), general), 2, 0);
    g->addWidget(TxtRaccourciMnemonique, 2, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Chemin :"), general), 3, 0);
    auto* chemin = new QHBoxLayout;
    chemin->addWidget(TxtRaccourciChemin, 1);
    chemin->addWidget(BtRaccourciChemin);
    g->addLayout(chemin, 3, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Paramètres :"), general), 4, 0, Qt::AlignTop);
    auto* params = new QHBoxLayout;
    params->addWidget(TxtRaccourciParams, 1);
    params->addWidget(BtRaccourciParam, 0, Qt::AlignTop);
    g->addLayout(params, 4, 1, 1, 5);
    g->addWidget(chkRaccourciWait, 5, 0, 1, 6);
    g->addWidget(chkRaccourciReduce, 6, 0, 1, 6);
    auto* ecrans = new QHBoxLayout;
    ecrans->addWidget(chkRaccourciLogin);
    ecrans->addWidget(chkRaccourciListe);
    ecrans->addWidget(chkRaccourciDossier);
    ecrans->addStretch(1);
    g->addLayout(ecrans, 7, 0, 1, 6);

    return general;
}

// The three lists that limit a shortcut: groups, users, workstations.
QHBoxLayout* TfOptPasserelle::creerListes(QWidget* p) {
    // Each list gets a group box with its buttons in a row below; the buttons are reparented into
    // that box.
    const auto bloc = [p](const QString& titre, const char* nomListe, QListWidget*& liste,
                          std::initializer_list<QToolButton*> boutons) {
        auto* gb = new QGroupBox(titre, p);
        liste = new QListWidget(gb);
        liste->setObjectName(QLatin1String(nomListe));
        auto* lb = new QHBoxLayout;
        for (QToolButton* b : boutons) {
            b->setParent(gb);
            lb->addWidget(b);
        }
        lb->addStretch(1);
        auto* l = new QVBoxLayout(gb);
        l->addWidget(liste, 1);
        l->addLayout(lb);
        return gb;
    };
    BtRaccourciGroupAdd = boutonOutil(p, "BtRaccourciGroupAdd", QStringLiteral("Ajouter"),
                                      QStringLiteral("Ajouter un groupe"));
    // A click opens the group menu directly; preparerRaccourcis fills it.
    BtRaccourciGroupAdd->setPopupMode(QToolButton::InstantPopup);
    BtRaccourciGroupDel = boutonOutil(p, "BtRaccourciGroupDel", QStringLiteral("Supprimer"));
    BtRaccourciUserAdd = boutonOutil(p, "BtRaccourciUserAdd", QStringLiteral("Ajouter"),
                                     QStringLiteral("Ajouter un utilisateur"));
    BtRaccourciUserAdd->setPopupMode(QToolButton::InstantPopup);
    BtRaccourciUserDel = boutonOutil(p, "BtRaccourciUserDel", QStringLiteral("Supprimer"));
    BtRaccourciComputerAdd = boutonOutil(p, "BtRaccourciComputerAdd", QStringLiteral("Ajouter"));
    BtRaccourciComputerAddNetwork =
        boutonOutil(p, "BtRaccourciComputerAddNetwork", QStringLiteral("Réseau..."),
                    QStringLiteral("Sélectionner un ordinateur du réseau"));
    BtRaccourciComputerDel = boutonOutil(p, "BtRaccourciComputerDel", QStringLiteral("Supprimer"));
    auto* listes = new QHBoxLayout;
    listes->addWidget(bloc(QStringLiteral("Groupes"), "lvRaccourciGroups", lvRaccourciGroups,
                           {BtRaccourciGroupAdd, BtRaccourciGroupDel}));
    listes->addWidget(bloc(QStringLiteral("Utilisateurs"), "lvRaccourciUsers", lvRaccourciUsers,
                           {BtRaccourciUserAdd, BtRaccourciUserDel}));
    listes->addWidget(
        bloc(QStringLiteral("Ordinateurs"), "lvRaccourciComputers", lvRaccourciComputers,
             {BtRaccourciComputerAdd, BtRaccourciComputerAddNetwork, BtRaccourciComputerDel}));
    // The menus belong to the page and stay empty until preparerRaccourcis runs from Charger.
    m_menuGroupes = new QMenu(this);
    BtRaccourciGroupAdd->setMenu(m_menuGroupes);
    m_menuUtilisateurs = new QMenu(this);
    BtRaccourciUserAdd->setMenu(m_menuUtilisateurs);

    return listes;
}

void TfOptPasserelle::connecterEditeur() {
    for (QLineEdit* e : {TxtRaccourciLibelle, TxtRaccourciMnemonique, TxtRaccourciChemin})
        connect(e, &QLineEdit::textEdited, this, [this] { editeurModifie(true); });
    // QPlainTextEdit only has textChanged, which also fires on setPlainText; editeurModifie's
    // m_affichage check filters those.
    connect(TxtRaccourciParams, &QPlainTextEdit::textChanged, this,
            [this] { editeurModifie(true); });
    connect(cbRaccourciImage, qOverload<int>(&QComboBox::activated), this,
            [this] { editeurModifie(true); });
    for (QCheckBox* c : {chkRaccourciWait, chkRaccourciReduce, chkRaccourciLogin, chkRaccourciListe,
                         chkRaccourciDossier})
        connect(c, &QCheckBox::clicked, this, [this] { editeurModifie(true); });
    connect(BtRaccourciChemin, &QToolButton::clicked, this, [this] { BtRaccourciCheminClick(); });
    connect(BtRaccourciParam, &QToolButton::clicked, this, [this] { BtRaccourciParamClick(); });
    connect(BtRaccourciGroupDel, &QToolButton::clicked, this,
            [this] { supprimerLigne(lvRaccourciGroups); });
    connect(BtRaccourciUserDel, &QToolButton::clicked, this,
            [this] { supprimerLigne(lvRaccourciUsers); });
    connect(BtRaccourciComputerDel, &QToolButton::clicked, this,
            [this] { supprimerLigne(lvRaccourciComputers); });
    // Adds a row named "Ordinateur" and opens it for in-place editing; lvRaccourciComputersEdited
    // then checks the typed name.
    connect(BtRaccourciComputerAdd, &QToolButton::clicked, this,
            [this] { ajouterOrdinateur(QStringLiteral("Ordinateur"), true); });
    connect(BtRaccourciComputerAddNetwork, &QToolButton::clicked, this,
            [this] { BtRaccourciComputerAddNetworkClick(false); });
    // itemChanged fires for any change, including text set by code, so the handler checks
    // m_affichage.
    connect(lvRaccourciComputers, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* i) { lvRaccourciComputersEdited(i); });
}

QWidget* TfOptPasserelle::creerPanneauTest() {
    pnlRaccourciTest = new QGroupBox(
        QStringLiteral("Tester l'affichage des raccourcis dans les différents écrans."));
    pnlRaccourciTest->setObjectName(QStringLiteral("pnlRaccourciTest"));
    QGroupBox* p = pnlRaccourciTest;
    BtRaccourciTestUser =
        boutonOutil(p, "BtRaccourciTestUser", QStringLiteral("Veuillez choisir un utilisateur"));
    BtRaccourciTestUser->setPopupMode(QToolButton::InstantPopup);
    BtRaccourciTestUser->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menuTest = new QMenu(this);
    BtRaccourciTestUser->setMenu(m_menuTest);
    TxtRaccourciTestComputer = champ(p, "TxtRaccourciTestComputer");
    BtRaccourciComputerTestNetwork =
        boutonOutil(p, "BtRaccourciComputerTestNetwork", QStringLiteral("..."),
                    QStringLiteral("Sélectionner un ordinateur du réseau"));
    BtRaccourciTestClose = boutonOutil(p, "BtRaccourciTestClose", QStringLiteral("X"),
                                       QStringLiteral("Fermer le panneau de test"));
    // Each screen's preview button shows that screen's menu; remplirMenuTest replaces its menu and
    // text.
    const auto menuTest = [p](const char* nom) {
        auto* b = boutonOutil(p, nom, QStringLiteral("raccourci"));
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setMinimumWidth(160);
        return b;
    };
    cbTestLogin = menuTest("cbTestLogin");
    cbTestListe = menuTest("cbTestListe");
    cbTestDossier = menuTest("cbTestDossier");
    auto* g = new QGridLayout(p);
    g->addWidget(new QLabel(QStringLiteral("Pour l'utilisateur"), p), 0, 0);
    g->addWidget(BtRaccourciTestUser, 0, 1, 1, 2);
    g->addWidget(BtRaccourciTestClose, 0, 3, Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("Nom de l'ordinateur"), p), 1, 0);
    g->addWidget(TxtRaccourciTestComputer, 1, 1);
    g->addWidget(BtRaccourciComputerTestNetwork, 1, 2);
    g->addWidget(new QLabel(QStringLiteral(" Ecran de connexion"), p), 2, 0);
    g->addWidget(cbTestLogin, 2, 1);
    g->addWidget(new QLabel(QStringLiteral(" Liste des patients     "), p), 3, 0);
    g->addWidget(cbTestListe, 3, 1);
    g->addWidget(new QLabel(QStringLiteral(" Dossier patient         "), p), 4, 0);
    g->addWidget(cbTestDossier, 4, 1);
    g->setColumnStretch(1, 1);
    // Hidden until actionRaccourciTestExecute shows it.
    p->hide();

    connect(BtRaccourciTestClose, &QToolButton::clicked, this,
            [this] { BtRaccourciTestCloseClick(); });
    // textChanged also fires when code sets the text; the handler returns early under m_affichage
    // or while the panel is hidden.
    connect(TxtRaccourciTestComputer, &QLineEdit::textChanged, this,
            [this] { TxtRaccourciTestComputerChange(); });
    connect(BtRaccourciComputerTestNetwork, &QToolButton::clicked, this,
            [this] { BtRaccourciComputerAddNetworkClick(true); });
    return p;
}

void TfOptPasserelle::preparerRaccourcis() {
    // Groups are sorted by name and users by group, name and first name. remplirMenusUtilisateurs
    // relies on the users' grouping to open one submenu per group.
    TCConnexion& cnx = Contexte().Connexion();
    m_groupes = std::make_unique<TCGroupes>(cnx);
    m_groupes->Charger(false, QStringLiteral("lib_groupe"));
    m_medecins = std::make_unique<TCMedecins>(cnx, &Contexte().References());
    m_medecins->Charger(QStringLiteral("code_groupe,nom,prenom"));
    m_menuGroupes->clear();
    for (int i = 0; i < m_groupes->Count(); ++i) {
        const TCGroupe* g = m_groupes->Item(i);
        QAction* a = m_menuGroupes->addAction(imagePartagee(kImageGroupe), g->lib_groupe);
        const int code = g->code_groupe;
        // Each group action adds a row with its code to the shown shortcut; without one it does
        // nothing. A group already listed can be added again.
        connect(a, &QAction::triggered, this, [this, code] {
            if (!m_raccourci)
                return;
            auto* ligne = new QListWidgetItem(libelleGroupe(code), lvRaccourciGroups);
            ligne->setData(kRoleObjet, code);
            editeurModifie(true);
        });
    }
    remplirMenusUtilisateurs();
    m_affichage = true;
    // The test computer starts as this station's name, cut to 15 characters, and is set under
    // m_affichage so no preview is built yet.
    TxtRaccourciTestComputer->setText(Plateforme::shell().nomOrdinateur().left(15));
    m_affichage = false;
}

// Both user menus: one submenu per group, in the order of the users.
void TfOptPasserelle::remplirMenusUtilisateurs() {
    // A new submenu opens whenever the group code differs from the previous user's. Example: users
    // in groups 1, 1, 2 give two submenus. Users with inactif -1 get no entry, though their
    // group's submenu is still created.
    m_menuUtilisateurs->clear();
    m_menuTest->clear();
    QMenu* sousAjout = nullptr;
    QMenu* sousTest = nullptr;
    int groupePrecedent = std::numeric_limits<int>::min();
    for (int i = 0; i < m_medecins->Count(); ++i) {
        const TCMedecin* m = m_medecins->MedecinByIndex(i);
        if (!sousAjout || m->code_groupe != groupePrecedent) {
            groupePrecedent = m->code_groupe;
            const QString titre = libelleGroupe(m->code_groupe);
            sousAjout = m_menuUtilisateurs->addMenu(imagePartagee(kImageGroupe), titre);
            sousTest = m_menuTest->addMenu(imagePartagee(kImageGroupe), titre);
        }
        if (m->inactif == -1)
            continue;
        const QString nom = m->nom + QLatin1Char(' ') + m->prenom;
        // Only users flagged EstMedecin get the doctor image.
        const QIcon image = m->EstMedecin ? imagePartagee(kImageMedecin) : QIcon();
        const int code = m->code_medecin;
        connect(sousAjout->addAction(image, nom), &QAction::triggered, this, [this, code] {
            if (!m_raccourci)
                return;
            auto* ligne = new QListWidgetItem(nomUtilisateur(code), lvRaccourciUsers);
            ligne->setData(kRoleObjet, code);
            editeurModifie(true);
        });
        connect(sousTest->addAction(image, nom), &QAction::triggered, this,
                [this, code] { choisirUtilisateurTest(code); });
    }
}

QString TfOptPasserelle::libelleGroupe(int code) const {
    // An unknown code still gets a label, such as "Groupe inconnu (code 9)", so a stale code stays
    // visible and removable.
    const TCGroupe* g = m_groupes ? m_groupes->ParCode(code) : nullptr;
    return g ? g->lib_groupe
             : QStringLiteral("Groupe inconnu (code ") + QString::number(code) + QLatin1Char(')');
}

QString TfOptPasserelle::nomUtilisateur(int code) const {
    // Like libelleGroupe, an unknown code yields a visible label instead of an empty row.
    TCMedecin* m = nullptr;
    if (m_medecins && m_medecins->ParCode(code, m) && m)
        return m->nom + QLatin1Char(' ') + m->prenom;
    return QStringLiteral("Utilisateur inconnu (code ") + QString::number(code) + QLatin1Char(')');
}

TCRaccourciItem* TfOptPasserelle::raccourciDe(const QListWidgetItem* entree) const {
    // Returns null for a null entry.
    return entree ? static_cast<TCRaccourciItem*>(entree->data(kRoleObjet).value<void*>())
                  : nullptr;
}

void TfOptPasserelle::remplirListeRaccourcis() {
    // Shortcuts marked deleted (negative code) are not listed. The editor is emptied without
    // storing, so callers store any pending edit first, as changerOrdre does.
    m_affichage = true;
    lstRaccourcis->clear();
    TCRaccourcis& raccourcis = Donnees().Raccourcis;
    for (int i = 0; i < std::max(raccourcis.Count(), 0); ++i) {
        TCRaccourciItem* r = raccourcis.Item(i);
        if (r->code_raccourci < 0)
            continue;
        auto* entree = new QListWidgetItem(texteTri(r->ordre));
        entree->setData(kRoleObjet, QVariant::fromValue<void*>(r));
        lstRaccourcis->addItem(entree);
    }
    // Cleared before viderEditeur so nothing later stores into the shortcut that was shown.
    m_raccourci = nullptr;
    m_editeurModifie = false;
    viderEditeur();
    // Row 0 is selected under m_affichage; because the list is sorted, it holds the smallest
    // ordre. The editor is filled only after the flag is lowered, so editing starts from a clean
    // state.
    if (lstRaccourcis->count() > 0)
        lstRaccourcis->setCurrentRow(0);
    m_affichage = false;
    if (lstRaccourcis->count() > 0)
        lstRaccourcisClick();
}

void TfOptPasserelle::lstRaccourcisClick() {
    // Stores only when the editor was changed, then empties it and shows the current entry's
    // shortcut.
    if (m_raccourci && m_editeurModifie)
        stockerRaccourci();
    viderEditeur();
    afficherRaccourci(raccourciDe(lstRaccourcis->currentItem()));
}

void TfOptPasserelle::viderEditeur() {
    // The caller's m_affichage is kept. After this, m_raccourci is null, so edits go nowhere until
    // afficherRaccourci sets it again.
    const bool affichage = m_affichage;
    m_affichage = true;
    for (QLineEdit* e : {TxtRaccourciCode, TxtRaccourciLibelle, TxtRaccourciMnemonique,
                         TxtRaccourciOrdre, TxtRaccourciChemin})
        e->clear();
    TxtRaccourciParams->clear();
    for (QCheckBox* c : {chkRaccourciWait, chkRaccourciReduce, chkRaccourciLogin, chkRaccourciListe,
                         chkRaccourciDossier})
        c->setChecked(false);
    lvRaccourciGroups->clear();
    lvRaccourciUsers->clear();
    lvRaccourciComputers->clear();
    // -1 leaves no image selected.
    cbRaccourciImage->setCurrentIndex(-1);
    m_raccourci = nullptr;
    m_affichage = affichage;
}

void TfOptPasserelle::afficherRaccourci(TCRaccourciItem* r) {
    // A null shortcut leaves the editor empty with m_raccourci still null.
    if (!r)
        return;
    m_affichage = true;
    TxtRaccourciCode->setText(QString::number(r->code_raccourci));
    TxtRaccourciLibelle->setText(r->libelle);
    TxtRaccourciMnemonique->setText(r->mnemonique);
    TxtRaccourciOrdre->setText(QString::number(r->ordre));
    // An ImageIndex that no entry holds gives -1, which shows no image.
    cbRaccourciImage->setCurrentIndex(cbRaccourciImage->findData(r->ImageIndex));
    TxtRaccourciChemin->setText(r->chemin);
    TxtRaccourciParams->setPlainText(MemoDepuisBase(r->params));
    chkRaccourciWait->setChecked(r->waitEndProcess == 1);
    chkRaccourciLogin->setChecked(r->actifLogin == 1);
    chkRaccourciListe->setChecked(r->actifListe == 1);
    chkRaccourciDossier->setChecked(r->actifDossier == 1);
    chkRaccourciReduce->setChecked(r->reduceApp == 1);
    for (int code : codesListe(r->groups))
        (new QListWidgetItem(libelleGroupe(code), lvRaccourciGroups))->setData(kRoleObjet, code);
    for (int code : codesListe(r->users))
        (new QListWidgetItem(nomUtilisateur(code), lvRaccourciUsers))->setData(kRoleObjet, code);
    // "*" means no computers. Otherwise the names sit between commas: ",PC1,PC2," gives the rows
    // PC1 and PC2.
    if (r->computername != QLatin1String("*"))
        for (const QString& nom : r->computername.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ajouterOrdinateur(nom, false);
    // Set last, so the rows added above do not count as edits.
    m_raccourci = r;
    m_editeurModifie = false;
    m_affichage = false;
}

void TfOptPasserelle::stockerRaccourci() {
    // Copies the editor into the shown shortcut. With no image chosen, 0 is stored.
    TCRaccourciItem* r = m_raccourci;
    if (!r)
        return;
    r->libelle = TxtRaccourciLibelle->text();
    r->mnemonique = TxtRaccourciMnemonique->text();
    r->ImageIndex = std::max(cbRaccourciImage->currentIndex(), 0);
    r->chemin = TxtRaccourciChemin->text();
    r->params = MemoVersBase(TxtRaccourciParams->toPlainText());
    r->waitEndProcess = chkRaccourciWait->isChecked() ? 1 : 0;
    r->actifLogin = chkRaccourciLogin->isChecked() ? 1 : 0;
    r->actifListe = chkRaccourciListe->isChecked() ? 1 : 0;
    r->actifDossier = chkRaccourciDossier->isChecked() ? 1 : 0;
    r->reduceApp = chkRaccourciReduce->isChecked() ? 1 : 0;
    r->groups = codesDe(lvRaccourciGroups);
    r->users = codesDe(lvRaccourciUsers);
    // Computer names use the same comma form as codesDe: PC1 and PC2 become ",PC1,PC2,", and no
    // rows becomes "*".
    if (lvRaccourciComputers->count() == 0) {
        r->computername = QStringLiteral("*");
    } else {
        r->computername = QStringLiteral(",");
        for (int i = 0; i < lvRaccourciComputers->count(); ++i)
            r->computername += lvRaccourciComputers->item(i)->text() + QLatin1Char(',');
    }
    r->Modifie = true;
    m_editeurModifie = false;
    // The entry's text is unchanged, so the viewport is repainted to make the delegate draw the
    // new values.
    lstRaccourcis->viewport()->update();
}

void TfOptPasserelle::editeurModifie(bool aussiPage) {
    // Ignored during fills and when no shortcut is shown. aussiPage marks the page modified as
    // well as the editor.
    if (m_affichage || !m_raccourci)
        return;
    m_editeurModifie = true;
    if (aussiPage)
        SetModifie(true);
}

bool TfOptPasserelle::eventFilter(QObject* objet, QEvent* evenement) {
    // Enter or Return in the order field applies the new order and is consumed here. Every other
    // event goes to the base filter.
    if (objet == TxtRaccourciOrdre && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            changerOrdre();
            return true;
        }
    }
    return TfOptPage<TCPasserelles>::eventFilter(objet, evenement);
}

bool TfOptPasserelle::changerOrdre() {
    if (!m_raccourci)
        return false;
    bool ok = false;
    const int ordre = TxtRaccourciOrdre->text().trimmed().toInt(&ok);
    // A value that is not an integer is refused and the field shows the stored order again.
    if (!ok) {
        MessageApp(this,
                   QStringLiteral("L'ordre doit être un nombre entier : \u00ab ") +
                       TxtRaccourciOrdre->text() + QStringLiteral(" \u00bb n'en est pas un."),
                   TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        TxtRaccourciOrdre->setText(QString::number(m_raccourci->ordre));
        return false;
    }
    m_raccourci->ordre = ordre;
    if (QListWidgetItem* entree = lstRaccourcis->currentItem())
        entree->setText(texteTri(ordre));
    // Forced to true so the store runs even when nothing else in the editor changed.
    m_editeurModifie = true;
    stockerRaccourci();
    SetModifie(true);
    // The list is rebuilt so its sort follows the new order; afterwards the first row is the one
    // shown.
    remplirListeRaccourcis();
    return true;
}

void TfOptPasserelle::actionRaccourciNewExecute() {
    // The defaults: "*" in the three lists, the value stockerRaccourci writes for an empty list,
    // order 100 and image 2.
    auto item = std::make_unique<TCRaccourciItem>();
    item->libelle = QStringLiteral("Nouveau raccourci");
    item->mnemonique = QStringLiteral("raccourci");
    item->ordre = 100;
    item->groups = item->users = item->computername = QStringLiteral("*");
    item->ImageIndex = 2;
    item->Modifie = true;
    TCRaccourcis& raccourcis = Donnees().Raccourcis;
    // Without the table the list could not be loaded, and a new shortcut could not be written.
    if (raccourcis.Count() < 0) {
        MessageApp(this,
                   QStringLiteral("La table des raccourcis (OPT_RACCOURCI) est absente de cette "
                                  "base : aucun raccourci ne peut y être créé."),
                   TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        return;
    }
    TCRaccourciItem* r = raccourcis.Ajouter(std::move(item));
    // The entry is made current under m_affichage. The explicit lstRaccourcisClick then stores the
    // previous shortcut's pending edits and shows the new one.
    auto* entree = new QListWidgetItem(QString());
    entree->setData(kRoleObjet, QVariant::fromValue<void*>(r));
    m_affichage = true;
    lstRaccourcis->addItem(entree);
    lstRaccourcis->setCurrentItem(entree);
    m_affichage = false;
    lstRaccourcisClick();
    SetModifie(true);
}

void TfOptPasserelle::actionRaccourciDeleteExecute() {
    QListWidgetItem* entree = lstRaccourcis->currentItem();
    if (!entree)
        return;
    if (MessageApp(this, QStringLiteral("Confirmez-vous la suppression du raccourci ? "), TitreApp,
                   MsgFlag::OuiNon | MsgFlag::Question) != MsgResultat::Oui)
        return;
    // The pointer is read before its entry is deleted. The deletion runs under m_affichage, so the
    // row change does not show the next shortcut while the data is being changed.
    TCRaccourciItem* r = raccourciDe(entree);
    m_affichage = true;
    delete entree;
    m_affichage = false;
    TCRaccourcis& raccourcis = Donnees().Raccourcis;
    // A shortcut never stored (code below 1) is removed from the collection. A stored one is
    // marked deleted by negation (5 becomes -5) and flagged Modifie for apply.
    if (r->code_raccourci < 1) {
        for (int i = 0; i < raccourcis.Count(); ++i)
            if (raccourcis.Item(i) == r) {
                raccourcis.Retirer(i);
                break;
            }
    } else {
        r->Modifie = true;
        r->code_raccourci = -r->code_raccourci;
    }
    // Pending edits of the deleted shortcut are dropped with the editor.
    m_raccourci = nullptr;
    m_editeurModifie = false;
    viderEditeur();
    if (lstRaccourcis->count() > 0) {
        m_affichage = true;
        lstRaccourcis->setCurrentRow(0);
        m_affichage = false;
        lstRaccourcisClick();
    }
    SetModifie(true);
}

void TfOptPasserelle::BtRaccourciCheminClick() {
    // Needs a shown shortcut; choosing nothing changes nothing.
    if (!m_raccourci)
        return;
    const QString fichier = choisirProgramme(this);
    if (fichier.isEmpty())
        return;
    TxtRaccourciChemin->setText(fichier);
    editeurModifie(true);
}

// The outside assistant fills the parameters field itself; it is started only when it is there.
void TfOptPasserelle::BtRaccourciParamClick() {
    // The assistant is looked for in the current layout's tools folder.
    IShell& shell = Plateforme::shell();
    const QString dossier = DispositionCourante().outils;
    const QString programme = dossier + QStringLiteral("/ZedUvurid.exe");
    if (!QFileInfo(programme).isFile()) {
        MessageApp(this,
                   QStringLiteral("L'assistant de paramétrage (ZedUvurid.exe) est introuvable dans "
                                  "le dossier du programme :\r\n") +
                       dossier,
                   TitreApp, MsgFlag::Ok | MsgFlag::Information);
        return;
    }
    // The native window id holding the parameters field is passed in decimal as "-hwnd=".
    const QString fenetre = QString::number(quintptr(TxtRaccourciParams->effectiveWinId()));
    if (!shell.lancer(programme, {QStringLiteral("-hwnd=") + fenetre}))
        MessageApp(this,
                   QStringLiteral("Impossible de lancer l'assistant de paramétrage :\r\n") +
                       programme,
                   TitreApp, MsgFlag::Ok | MsgFlag::Erreur);
}

void TfOptPasserelle::supprimerLigne(QListWidget* liste) {
    // Shared by the group, user and computer lists; it needs a current row and a shown shortcut.
    QListWidgetItem* ligne = liste->currentItem();
    if (!ligne || !m_raccourci)
        return;
    if (MessageApp(this, kConfirmerSuppression, TitreApp, MsgFlag::OuiNon | MsgFlag::Question) !=
        MsgResultat::Oui)
        return;
    delete ligne;
    editeurModifie(true);
}

void TfOptPasserelle::ajouterOrdinateur(const QString& nom, bool editer) {
    // The row keeps its name under kRoleAncien, so a refused in-place edit can go back to it. It
    // is added under m_affichage so the itemChanged signals do not count. With editer set, the row
    // is selected, marked and opened for editing.
    const bool affichage = m_affichage;
    m_affichage = true;
    auto* ligne = new QListWidgetItem(nom, lvRaccourciComputers);
    ligne->setFlags(ligne->flags() | Qt::ItemIsEditable);
    ligne->setData(kRoleAncien, nom);
    m_affichage = affichage;
    if (!editer)
        return;
    lvRaccourciComputers->setCurrentItem(ligne);
    editeurModifie(true);
    lvRaccourciComputers->editItem(ligne);
}

void TfOptPasserelle::BtRaccourciComputerAddNetworkClick(bool pourTest) {
    // For the test panel no shortcut is needed and the name goes straight into the test field
    // without a check. For a shortcut the name is first checked by VerifierNomOrdinateur.
    if (!pourTest && !m_raccourci)
        return;
    int resultat = 0;
    QString nom;
    SaisirTexte(QStringLiteral("Ordinateur du réseau"), QStringLiteral("Nom de l'ordinateur : "),
                resultat, nom, true, false, false);
    nom = nom.trimmed();
    if (resultat != MsgResultat::Ok || nom.isEmpty())
        return;
    if (pourTest) {
        TxtRaccourciTestComputer->setText(nom);
        return;
    }
    const QString refus = TCRaccourcisHelper::VerifierNomOrdinateur(nom);
    if (!refus.isEmpty()) {
        MessageApp(this, refus, TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        return;
    }
    ajouterOrdinateur(nom, false);
    editeurModifie(true);
}

// A name that cannot be kept between commas goes back to what it was.
void TfOptPasserelle::lvRaccourciComputersEdited(QListWidgetItem* ligne) {
    // Ignored during fills, including the text this handler sets below.
    if (m_affichage)
        return;
    const QString nom = ligne->text().trimmed();
    const QString refus = TCRaccourcisHelper::VerifierNomOrdinateur(nom);
    // Raised because setText fires itemChanged again; the message is shown only after the flag is
    // lowered. Example: " PC1 " is kept as "PC1" and becomes the new kRoleAncien.
    m_affichage = true;
    if (!refus.isEmpty()) {
        ligne->setText(ligne->data(kRoleAncien).toString());
        m_affichage = false;
        MessageApp(this, refus, TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        return;
    }
    ligne->setText(nom);
    ligne->setData(kRoleAncien, nom);
    m_affichage = false;
    editeurModifie(true);
}

void TfOptPasserelle::actionRaccourciTestExecute() {
    // Stores the shown shortcut's pending edits first; editing stays disabled while the panel is
    // open.
    lstRaccourcisClick();
    pnlRaccourciEditeur->setEnabled(false);
    lstRaccourcis->setEnabled(false);
    tbRaccourcis->setEnabled(false);
    pnlRaccourciTest->show();
    TxtRaccourciTestComputerChange();
}

void TfOptPasserelle::BtRaccourciTestCloseClick() {
    pnlRaccourciEditeur->setEnabled(true);
    lstRaccourcis->setEnabled(true);
    tbRaccourcis->setEnabled(true);
    pnlRaccourciTest->hide();
}

void TfOptPasserelle::choisirUtilisateurTest(int codeMedecin) {
    // The user's code drives the preview; codes of 0 or below produce no preview.
    m_utilisateurTest = codeMedecin;
    BtRaccourciTestUser->setText(nomUtilisateur(codeMedecin));
    TxtRaccourciTestComputerChange();
}

// The preview reads the page's own list, filtered as the database would be for that user:
// nothing is written before apply.
void TfOptPasserelle::TxtRaccourciTestComputerChange() {
    // The preview runs only while the panel is visible and a user has been chosen.
    if (m_affichage || pnlRaccourciTest->isHidden() || m_utilisateurTest <= 0)
        return;
    TCMedecin* m = nullptr;
    if (!m_medecins->ParCode(m_utilisateurTest, m) || !m)
        return;
    // The filtered copy, by the user's group and code, belongs to this call.
    const std::unique_ptr<TCRaccourcis> liste =
        Donnees().Raccourcis.Filtrer(m->code_groupe, m->code_medecin);
    const QString poste = TxtRaccourciTestComputer->text();
    const std::pair<QToolButton*, int> ecrans[] = {{cbTestLogin, TCRaccourcisHelper::Connexion},
                                                   {cbTestListe, TCRaccourcisHelper::Liste},
                                                   {cbTestDossier, TCRaccourcisHelper::Dossier}};
    for (const auto& [bouton, ecran] : ecrans) {
        TMenuRaccourci menu;
        // Each screen's menu is built from the filtered list and the typed computer name.
        TCRaccourcisHelper::RemplirMenu(poste, *liste, ecran, nullptr, menu);
        remplirMenuTest(bouton, menu);
    }
}

void TfOptPasserelle::remplirMenuTest(QToolButton* bouton, const TMenuRaccourci& menu) {
    // The old menu belongs to the button and is deleted before the new one is set. Each child
    // entry becomes an action carrying its tag as data.
    delete bouton->menu();
    bouton->setText(menu.caption);
    bouton->setToolTip(menu.hint);
    bouton->setIcon(imagePartagee(menu.image));
    auto* m = new QMenu(bouton);
    for (const TMenuRaccourci& e : menu.enfants) {
        QAction* a = m->addAction(imagePartagee(e.image), e.caption);
        a->setToolTip(e.hint);
        a->setData(e.tag);
    }
    bouton->setMenu(m);
}

// ============================================================================================
// Apply and close
// ============================================================================================

void TfOptPasserelle::Recueillir() {
    // Collects the three editors into the data. The shortcut is stored only when its editor
    // changed.
    stockerPasserelle();
    stockerElement();
    if (m_raccourci && m_editeurModifie)
        stockerRaccourci();
}

// The whole page is checked before anything is written: a refused apply writes nothing and
// keeps every change on the page. Warnings let the user apply all the same.
void TfOptPasserelle::Valider() {
    // Reset so bExCloseClick sees false when the apply is refused; only Enregistre sets it back to
    // true.
    m_enregistre = false;
    Liaisons().ecrire();
    Recueillir();
    const QString refus = Donnees().Verifier();
    if (!refus.isEmpty()) {
        MessageApp(this, refus, TitreApp, MsgFlag::Ok | MsgFlag::Avertissement);
        EchecValider();
        return;
    }
    const QStringList avertissements = Donnees().Avertissements();
    if (!avertissements.isEmpty() &&
        MessageApp(this,
                   avertissements.join(QStringLiteral("\r\n")) +
                       QStringLiteral("\r\nAppliquer quand même ?"),
                   TitreApp, MsgFlag::OuiNon | MsgFlag::Question) != MsgResultat::Oui) {
        EchecValider();
        return;
    }
    // Reached only after the check passed and every warning was accepted.
    TfOptPage<TCPasserelles>::Valider();
}

void TfOptPasserelle::Enregistre() {
    // After a write, both tabs are rebuilt from the data: deleted items vanish and stored codes
    // appear.
    m_enregistre = true;
    remplirSelecteur();
    remplirListeRaccourcis();
    viderDetailsElement();
}

// "&Fermer" closes the page only once its changes are written.
void TfOptPasserelle::bExCloseClick() {
    // The page closes only when this apply reached Enregistre.
    Valider();
    if (m_enregistre)
        close();
}

void TfOptPasserelle::FormClose() {
    // The pointers are cleared after the base close, so no later handler writes into items held by
    // the data.
    TfOptPage<TCPasserelles>::FormClose();
    m_raccourci = nullptr;
    m_passerelle = nullptr;
    m_element = nullptr;
}
