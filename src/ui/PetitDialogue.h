#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;

// Places a dialog at the centre of the window it belongs to: its parent's window when shown,
// else the main window when shown, else the screen.
void CentrerFenetre(QWidget* fenetre);
// Centres a window (a message box, a dialog of Qt's) each time it is shown, once it has its size.
void CentrerALAffichage(QWidget* fenetre);

// The base of the program's small dialogs (input, choice, passwords, selection, warnings):
// two buttons at the bottom right, the first the default one; a result, 1 once the first button
// was accepted, else 2; F1 opening the help at the dialog's context; the dialog centred on the
// main window, with only a close button on its frame.
class TfPetitDialogue : public QDialog {
    Q_OBJECT
public:
    TfPetitDialogue(QWidget* parent, const QString& nom, const QString& titre);

    int Resultat() const { return m_resultat; }

    // Without cancel, Escape and the close cross do nothing: only the first button closes.
    void SetAvecAnnuler(bool avecAnnuler);
    bool AvecAnnuler() const { return m_avecAnnuler; }
    // Help context opened by F1 (0: F1 does nothing).
    void SetContexteAide(int contexte) { m_contexteAide = contexte; }

    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;

    // While the dialog is open, what it writes is recorded under its caption.
    int exec() override;

public Q_SLOTS:
    void reject() override;

protected:
    // The row of the two buttons, to place in the dialog's layout.
    QHBoxLayout* RangeeBoutons(const QString& texteOk, const QString& nomOk,
                               const QString& texteAnnuler, const QString& nomAnnuler);
    // The first button was pressed: true closes the dialog with result 1. A dialog that checks
    // what was entered says why it refuses.
    virtual bool Accepter() { return true; }

    void showEvent(QShowEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    void valider();

    int m_resultat = 2;
    bool m_avecAnnuler = true;
    int m_contexteAide = 0;
};
