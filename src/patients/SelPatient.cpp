/*
 * Lets the user search patients by name or code and pick one. TModelePatients shows a
 * TCPatientListe as a flat five-column table, and the dialog shares that list with the model by
 * reference. Each search empties and reloads the list between debut and fin, so the view resets
 * around the change. Enter in the search field and the Rechercher button both run bFindClick, and
 * a double-click on a row presses Ok. Accepter lets the choice through only when Selection finds a
 * selected row.
 */
#include "patients/SelPatient.h"

#include "core/Messages.h"
#include "core/StrMan.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

int TModelePatients::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a row asking for its children; the table is flat, so only the root
    // has rows.
    return parent.isValid() ? 0 : m_liste.Count();
}

int TModelePatients::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 5;
}

QVariant TModelePatients::data(const QModelIndex& index, int role) const {
    // Only display text is served; the row check keeps a stale index from reading past the end of
    // the list.
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= m_liste.Count())
        return QVariant();
    const TCPatientSmallItem& p = m_liste.Items(index.row());
    switch (index.column()) {
    case 0:
        return QString::number(p.code_patient);
    case 1:
        return p.nom;
    case 2:
        return p.prenom;
    case 3:
        return p.date_naissance.toString(QStringLiteral("dd/MM/yyyy"));
    // Column 4, and any other column number, gives the birth name.
    default:
        return p.nom_naissance;
    }
}

QVariant TModelePatients::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    static const QStringList titres = {QStringLiteral("Code"), QStringLiteral("Nom"),
                                       QStringLiteral("Prénom"), QStringLiteral("Né(e) le"),
                                       QStringLiteral("Nom Naissance")};
    // value returns an empty string for a section outside the five titles.
    return titres.value(section);
}

TfSelPatient::TfSelPatient(TCConnexion& connexion, QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fSelPatient"),
                      QStringLiteral("Sélection du patient")),
      m_connexion(connexion), m_liste(connexion) {
    auto* haut = new QHBoxLayout;
    haut->addWidget(new QLabel(QStringLiteral("Nom ou Numéro : "), this));
    zFind = new QLineEdit(this);
    zFind->setObjectName(QStringLiteral("zFind"));
    // The filter sends Enter in this field to bFindClick (see eventFilter).
    zFind->installEventFilter(this);
    haut->addWidget(zFind, 1);
    bFind = new QPushButton(QStringLiteral("Rechercher"), this);
    bFind->setObjectName(QStringLiteral("bFind"));
    // Not auto-default, so it does not become the button that Enter presses while it has focus.
    bFind->setAutoDefault(false);
    haut->addWidget(bFind);
    lvPat = new QTreeView(this);
    lvPat->setObjectName(QStringLiteral("lvPat"));
    lvPat->setRootIsDecorated(false);
    lvPat->setUniformRowHeights(true);
    lvPat->setAllColumnsShowFocus(true);
    lvPat->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPat->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_modele = new TModelePatients(m_liste, this);
    lvPat->setModel(m_modele);
    lvPat->header()->resizeSection(0, 70);
    lvPat->header()->resizeSection(1, 170);
    lvPat->header()->resizeSection(2, 140);
    lvPat->header()->resizeSection(3, 90);
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addWidget(lvPat, 1);
    tout->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                                  QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
    // Ok is neither default nor auto-default, so Enter alone never presses it; a click or a
    // double-click on a row does.
    bOk->setAutoDefault(false);
    bOk->setDefault(false);
    connect(bFind, &QPushButton::clicked, this, &TfSelPatient::bFindClick);
    // A double-click goes through Ok's click, and so through the same accept check as the button.
    connect(lvPat, &QTreeView::doubleClicked, bOk, &QPushButton::click);
    resize(640, 420);
    zFind->setFocus();
}

const TCPatientSmallItem* TfSelPatient::Selection() const {
    const QModelIndex i = lvPat->currentIndex();
    // A current index can exist with no selected row; both are needed, and the row must still lie
    // inside the list.
    if (!i.isValid() || !lvPat->selectionModel()->isRowSelected(i.row(), QModelIndex()) ||
        i.row() >= m_liste.Count())
        return nullptr;
    return &m_liste.Items(i.row());
}

// Enter in the search field searches, and does not reach the dialog's default button.
bool TfSelPatient::eventFilter(QObject* objet, QEvent* evenement) {
    if (objet == zFind && evenement->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(evenement)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            bFindClick();
            return true;
        }
    }
    // Every other event goes to the base class filter.
    return TfPetitDialogue::eventFilter(objet, evenement);
}

void TfSelPatient::bFindClick() {
    // simplified trims the text and collapses its inner spaces, so "  du  pont " searches "du
    // pont", and blank text does nothing.
    const QString texte = zFind->text().simplified();
    if (texte.isEmpty())
        return;
    // Short text is refused unless it is a patient code: "Du" is refused and "Dup" is searched,
    // while text that EstCodePatient accepts passes at any length.
    if (!EstCodePatient(texte) && texte.size() <= 2) {
        MessageApp(this,
                   QStringLiteral("Cette recherche retournerais trop de résultat. Soyez plus "
                                  "prècis !"),
                   TitreApp, MsgFlag::Ok);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // debut and fin bracket the emptying and the reload, so the view never reads rows while the
    // list changes.
    m_modele->debut();
    m_liste.Vider();
    // The list reports its own errors, under its own location.
    m_liste.Charger(texte, true);
    m_modele->fin();
    QApplication::restoreOverrideCursor();
}

bool TfSelPatient::Accepter() {
    // True only with a selected row; otherwise the user is told and false is returned.
    if (Selection())
        return true;
    MessageApp(this, QStringLiteral("Vous devez sélectionner un dossier ou annuler"), TitreApp,
               MsgFlag::Ok);
    return false;
}
