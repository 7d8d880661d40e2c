/*
 * Implements a selection dialog with a read-only prompt, a single-selection one-column tree and a
 * hidden multi-selection list box, above Ok and Annuler buttons. Items reach the tree through
 * AjouterElement. Each showing resets the result to 2. Ok sets it to 1 and accepts only when the
 * tree is hidden or has a selected row. IndexSelectionne gives that row's position among the
 * top-level items.
 */
#include "app/WrkSelectItem.h"

#include "app/Boutons.h"

#include "core/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfWrkSelectItem::TfWrkSelectItem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fWrkSelectItem"));
    setWindowTitle(QStringLiteral("Sélection"));
    construire();
    resize(360, 380);
}

void TfWrkSelectItem::construire() {
    memoLaius = new QPlainTextEdit(QStringLiteral("Sélectionnez un élément de la liste"), this);
    memoLaius->setObjectName(QStringLiteral("memoLaius"));
    memoLaius->setReadOnly(true);
    memoLaius->setFrameShape(QFrame::NoFrame);
    memoLaius->setFocusPolicy(Qt::NoFocus);
    // With the window's colour the prompt reads as a label, not as an editable field.
    memoLaius->setBackgroundRole(QPalette::Window);
    memoLaius->setMaximumHeight(50);

    lvList = new QTreeWidget(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setColumnCount(1);
    lvList->setHeaderLabels({QStringLiteral("libellé")});
    lvList->setRootIsDecorated(false);
    lvList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setAllColumnsShowFocus(true);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox->hide();

    auto* boutons = RangeeBoutons(this, bOk, QStringLiteral("&Ok"), QStringLiteral("bOk"), bCancel,
                                  QStringLiteral("&Annuler"), QStringLiteral("bCancel"));
    connect(bOk, &QPushButton::clicked, this, &TfWrkSelectItem::valider);
    connect(bCancel, &QPushButton::clicked, this, &TfWrkSelectItem::reject);

    auto* l = new QVBoxLayout(this);
    l->addWidget(memoLaius);
    l->addWidget(lvList, 1);
    l->addWidget(ListBox, 1);
    l->addLayout(boutons);
}

void TfWrkSelectItem::AjouterElement(const QString& libelle) {
    // The tree takes ownership of the item and appends it as the last top-level row.
    new QTreeWidgetItem(lvList, QStringList{libelle});
}

int TfWrkSelectItem::IndexSelectionne() const {
    const QList<QTreeWidgetItem*> choisis = lvList->selectedItems();
    return choisis.isEmpty() ? -1 : lvList->indexOfTopLevelItem(choisis.first());
}

void TfWrkSelectItem::showEvent(QShowEvent* evenement) {
    // Reset on every show, so a dialog reused after Ok reports 2 again until Ok is accepted anew.
    m_resultat = 2;
    // When a caller has made the list box visible, all its entries start selected.
    if (ListBox->isVisibleTo(this))
        ListBox->selectAll();
    QDialog::showEvent(evenement);
}

void TfWrkSelectItem::valider() {
    // Only the tree demands a choice; with the tree hidden, Ok accepts as it is.
    if (lvList->isVisibleTo(this) && lvList->selectedItems().isEmpty()) {
        MessageApp(this, QStringLiteral("Vous devez sélectionnez un élément."),
                   QStringLiteral("*APP*"), MsgFlag::Ok);
        return;
    }
    m_resultat = 1;
    accept();
}
