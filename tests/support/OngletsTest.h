#pragma once

#include <QTabWidget>
#include <QWidget>

// A control on a tab that is not shown: its tab (and the tabs holding it) are brought forward,
// as a user would. Header only: the support library does not link the widgets.
inline void MontrerOnglet(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* onglets = qobject_cast<QTabWidget*>(
                p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr);
            onglets && onglets->indexOf(p) >= 0)
            onglets->setCurrentWidget(p);
}
