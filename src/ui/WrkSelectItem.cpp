/*
 * A dialog for picking one item from a list. The caller adds labels with AjouterElement and, after
 * a result of 1, reads IndexSelectionne, which is the position of the selected row in the order
 * the labels were added. A second, multi-selection list starts hidden; when a caller shows it,
 * each show selects all of its rows. Accepter insists on a selection only while the single-choice
 * list is visible.
 */
#include "ui/WrkSelectItem.h"

#include "core/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfWrkSelectItem::TfWrkSelectItem(QWidget* parent)
    : TfPetitDialogue(parent, QStringLiteral("fWrkSelectItem"), QStringLiteral("Sélection")) {
    construire();
    resize(360, 380);
}

void TfWrkSelectItem::construire() {
    memoLaius = new QPlainTextEdit(QStringLiteral("Sélectionnez un élément de la liste"), this);
    memoLaius->setObjectName(QStringLiteral("memoLaius"));
    memoLaius->setReadOnly(true);
    memoLaius->setFrameShape(QFrame::NoFrame);
    memoLaius->setFocusPolicy(Qt::NoFocus);
    memoLaius->setBackgroundRole(QPalette::Window);
    memoLaius->setMaximumHeight(50);

    lvList = new QTreeWidget(this);
    lvList->setObjectName(QStringLiteral("lvList"));
    lvList->setColumnCount(1);
    lvList->setHeaderLabels({QStringLiteral("libellé")});
    lvList->setRootIsDecorated(false);
    // Single selection, so IndexSelectionne only ever has at most one row to look at.
    lvList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvList->setAllColumnsShowFocus(true);

    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    ListBox->setSelectionMode(QAbstractItemView::MultiSelection);
    // Hidden unless a caller shows it; while hidden it takes no space and none of its rows are
    // selected on show.
    ListBox->hide();

    auto* l = new QVBoxLayout(this);
    l->addWidget(memoLaius);
    l->addWidget(lvList, 1);
    l->addWidget(ListBox, 1);
    l->addLayout(RangeeBoutons(QStringLiteral("&Ok"), QStringLiteral("bOk"),
                               QStringLiteral("&Annuler"), QStringLiteral("bCancel")));
}

void TfWrkSelectItem::AjouterElement(const QString& libelle) {
    // Each label becomes a top-level row owned by the tree, so its index is the order in which it
    // was added.
    new QTreeWidgetItem(lvList, QStringList{libelle});
}

int TfWrkSelectItem::IndexSelectionne() const {
    const QList<QTreeWidgetItem*> choisis = lvList->selectedItems();
    // For example, with three labels added and the second one selected, the result is 1; with no
    // selection it is -1.
    return choisis.isEmpty() ? -1 : lvList->indexOfTopLevelItem(choisis.first());
}

void TfWrkSelectItem::showEvent(QShowEvent* evenement) {
    // isVisibleTo checks visibility relative to the dialog, so this works before the dialog itself
    // is on screen.
    if (ListBox->isVisibleTo(this))
        ListBox->selectAll();
    TfPetitDialogue::showEvent(evenement);
}

bool TfWrkSelectItem::Accepter() {
    // While the single-choice list is hidden, nothing is checked and Ok always closes the dialog.
    if (!lvList->isVisibleTo(this) || !lvList->selectedItems().isEmpty())
        return true;
    MessageApp(this, QStringLiteral("Vous devez sélectionnez un élément."), TitreApp, MsgFlag::Ok);
    return false;
}
