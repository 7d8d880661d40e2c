#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;
class TContexte;

// The group a group-level page works on: locked to the logged-in user's group until the
// supervisor password is given (once per run, shared with the main window's guard).
class TccGroupeSelect : public QWidget {
    Q_OBJECT
public:
    explicit TccGroupeSelect(TContexte& contexte, QWidget* parent = nullptr);

    // The groups of the reference data in their order, without the "système" group unless
    // avecSysteme; the user's group selected; the list locked.
    void Initialiser(bool avecSysteme);
    // The code of the selected group, 0 (after an error message) without one.
    int GetGroupe();

    QLabel* lGroupe;
    QComboBox* cbGroupe;
    QToolButton* bUnLock;

    void bUnLockClick();

Q_SIGNALS:
    // The list was unlocked: the hosting page may let the user pick another group.
    void OnDeverrouiller();

private:
    void remplir(bool avecSysteme);
    void selectionnerGroupeUtilisateur();

    TContexte& m_contexte;
};
