#pragma once

#include <QStringList>
#include <QTreeWidget>

// What a list shows, as the tests compare it.

// The texts of one column, row after row.
inline QStringList TextesColonne(const QTreeWidget* liste, int colonne = 0) {
    QStringList r;
    for (int i = 0; i < liste->topLevelItemCount(); ++i)
        r.append(liste->topLevelItem(i)->text(colonne));
    return r;
}

// The texts of one row, column after column.
inline QStringList LigneVue(const QTreeWidget* liste, int ligne) {
    QStringList r;
    for (int c = 0; c < liste->columnCount(); ++c)
        r.append(liste->topLevelItem(ligne)->text(c));
    return r;
}
